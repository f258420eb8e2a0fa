// The image picker: the library through the test's handler in the file dialog's place, real
// picture files decoded, an unreadable one reported, and no camera.

#include "kit/screens/ImagePicker.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using kit::ImagePicker;

struct Picked
{
    kit::Image image;
    QString error;
};

class ImagePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(picture.save(path("face.png"), "PNG"));
        ASSERT_TRUE(picture.save(path("face.jpg"), "JPEG", 95));
        QFile corrupt(path("broken.jpg"));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("\xff\xd8\xff\xe0 not really a picture");
    }
    void TearDown() override { ImagePicker::shared().setHandler(nullptr); }

    QString path(const char *name) const { return folder_.filePath(QLatin1String(name)); }

    // Presents the picker and lets the main queue run; the answer, if any came.
    std::optional<Picked> pick(ImagePicker::SourceType source)
    {
        std::optional<Picked> picked;
        int answers = 0;
        ImagePicker::shared().present(source, nullptr, [&](const kit::Image &image, const QString &error) {
            picked = Picked{image, error};
            ++answers;
        });
        EXPECT_FALSE(picked) << "never inside the call";
        clock_.advance(0);
        clock_.advance(0);
        EXPECT_LE(answers, 1);
        return picked;
    }

    kit::testing::VirtualClock clock_;
    QTemporaryDir folder_;
};

TEST_F(ImagePickerTest, TheLibraryGivesThePictureOfTheFilePickedOrSaysWhyNot)
{
    struct Case
    {
        const char *name;
        QString file; // empty: the learner cancels
        bool picture;
        bool error;
    };
    const Case cases[] = {
        {"png", path("face.png"), true, false},
        {"jpeg", path("face.jpg"), true, false},
        {"unreadable", path("broken.jpg"), false, true},
        {"missing", path("gone.png"), false, true},
        {"cancelled", QString(), false, false},
    };
    for (const Case &c : cases) {
        QList<ImagePicker::SourceType> asked;
        ImagePicker::shared().setHandler([&](ImagePicker::SourceType source) {
            asked << source;
            return c.file;
        });
        const std::optional<Picked> picked = pick(ImagePicker::SourceType::PhotoLibrary);
        ASSERT_TRUE(picked) << c.name;
        EXPECT_EQ(asked, QList<ImagePicker::SourceType>{ImagePicker::SourceType::PhotoLibrary}) << c.name;
        EXPECT_EQ(!picked->image.isNull(), c.picture) << c.name;
        EXPECT_EQ(!picked->error.isEmpty(), c.error) << c.name << ": " << qPrintable(picked->error);
        if (c.picture) {
            EXPECT_EQ(picked->image.pixels().size(), QSize(40, 30)) << c.name;
            const QColor colour = picked->image.pixels().pixelColor(20, 15);
            EXPECT_NEAR(colour.red(), 200, 8) << c.name;
            EXPECT_NEAR(colour.green(), 40, 8) << c.name;
        }
    }
}

TEST_F(ImagePickerTest, TheCameraIsNeverAvailableAndEndsAsACancelWithTheReason)
{
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
    bool handlerAsked = false;
    ImagePicker::shared().setHandler([&](ImagePicker::SourceType) {
        handlerAsked = true;
        return path("face.png");
    });
    ImagePicker::shared().clearRecord();
    const std::optional<Picked> picked = pick(ImagePicker::SourceType::Camera);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->image.isNull());
    EXPECT_TRUE(picked->error.contains(QLatin1String("camera"))) << qPrintable(picked->error);
    EXPECT_FALSE(handlerAsked);
    ASSERT_EQ(ImagePicker::shared().calls().size(), 1);
    EXPECT_EQ(ImagePicker::shared().calls().first().arguments, QVariantList{QStringLiteral("camera")});
}

TEST_F(ImagePickerTest, WithoutADisplayOrHandlerTheLibraryEndsWithTheReason)
{
    const std::optional<Picked> picked = pick(ImagePicker::SourceType::PhotoLibrary);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->image.isNull());
    EXPECT_FALSE(picked->error.isEmpty());
}

} // namespace
