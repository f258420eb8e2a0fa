/*
 * Checks how a device name leads to a class and a picture size, where the app's folders lie, and
 * that stored defaults come back from disk. The device cases go from a name to a class, then to a
 * window whose rendered image is measured in pixels. The folder and defaults tests share one
 * current data folder, and the standard defaults follow it when it is changed. That makes order
 * matter: values must be synchronised before the folder is switched, and the first folder must be
 * set again before they are read back.
 */
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct DeviceCase
{
    const char *name;
    kit::Device::Class deviceClass;
    QSize pixels;
};

class DeviceScreenshot : public ::testing::TestWithParam<DeviceCase>
{
};

TEST_P(DeviceScreenshot, RendersTheScreenAtScaleTwo)
{
    const auto &row = GetParam();
    // A failed lookup stops the case here, since the rest would only measure the wrong device.
    ASSERT_EQ(kit::Device::fromName(row.name), row.deviceClass);
    kit::Window window(row.deviceClass);
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(10, 20, 30));
    window.setRootView(root);
    const QImage image = window.renderImage();
    EXPECT_EQ(image.size(), row.pixels);
    // The root is created without a frame, so its colour in the last pixel shows that the window
    // stretched it over the whole screen.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(10, 20, 30));
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceScreenshot,
    ::testing::Values(DeviceCase{"phone", kit::Device::Class::Phone, QSize(750, 1334)},
                      DeviceCase{"phone4", kit::Device::Class::Phone4, QSize(640, 960)},
                      DeviceCase{"pad", kit::Device::Class::Pad, QSize(1536, 2048)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Device, UnknownNameIsRejected)
{
    // The lookup returns an optional, so an unknown name, like an empty one, gives no value
    // instead of a default device.
    EXPECT_FALSE(kit::Device::fromName("watch").has_value());
    EXPECT_FALSE(kit::Device::fromName("").has_value());
}

TEST(AppPaths, EveryFolderLivesInTheDataFolder)
{
    const QString root = kit::AppPaths::dataDirectory();
    for (const QString &folder : {kit::AppPaths::documentsDirectory(), kit::AppPaths::libraryDirectory(),
                                  kit::AppPaths::cachesDirectory(), kit::AppPaths::temporaryDirectory()}) {
        // The prefix check alone would pass for a path that was only put together; the next check
        // requires the folder to be there on disk as well.
        EXPECT_TRUE(folder.startsWith(root)) << qPrintable(folder);
        EXPECT_TRUE(QDir(folder).exists()) << qPrintable(folder);
    }
}

TEST(UserDefaults, TypedValuesSurviveReopening)
{
    auto &defaults = kit::UserDefaults::standard();
    // These two checks need a data folder in which the keys have not been stored yet. A missing
    // string comes back null, not merely empty.
    EXPECT_FALSE(defaults.exists("piSE"));
    EXPECT_TRUE(defaults.stringForKey("name").isNull());
    defaults.setBool(true, "piSE");
    defaults.setInteger(42, "udSC");
    defaults.setObject(QStringLiteral("¿Dónde está? 日本語"), "name");
    defaults.setObject(QVariantList{1, "two"}, "list");
    ASSERT_TRUE(defaults.synchronize());

    // A second data folder and back: the first one's values are read from its file again.
    const QString first = kit::AppPaths::dataDirectory();
    QTemporaryDir other;
    kit::AppPaths::setDataDirectory(other.path());
    EXPECT_FALSE(kit::UserDefaults::standard().exists("piSE"));
    // Done while the temporary folder still exists: it is deleted at the end of the test, and the
    // data folder must not be left pointing to it.
    kit::AppPaths::setDataDirectory(first);

    // Fetched anew after the switch, so the test does not depend on the earlier reference still
    // being good.
    auto &again = kit::UserDefaults::standard();
    EXPECT_TRUE(again.boolForKey("piSE"));
    EXPECT_EQ(again.integerForKey("udSC"), 42);
    EXPECT_EQ(again.stringForKey("name"), QStringLiteral("¿Dónde está? 日本語"));
    EXPECT_EQ(again.arrayForKey("list"), (QVariantList{1, "two"}));
    again.removeObjectForKey("piSE");
    EXPECT_FALSE(again.exists("piSE"));
}
