// Named images with device and scale variants, the memory cache, templates, encoding, and the
// image view's content and frame-by-frame animation on the clock.
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A resource folder holding the variants a designer exports; each file has its own colour.
class ImageVariants : public ::testing::Test
{
protected:
    // The resource directories and the image cache are shared by the whole process. Each test
    // therefore swaps in its own folder and empties the cache, or a picture loaded by an earlier
    // test could answer for a file here.
    void SetUp() override
    {
        // Must be read before the next line replaces the list, because TearDown() puts this value
        // back.
        saved = kit::AppPaths::resourceDirectories();
        kit::AppPaths::setResourceDirectories({folder.path()});
        kit::Image::clearCache();
        // Side and colour both identify a file: a test can tell from either the size or one pixel
        // which variant was loaded.
        write("flag.png", 10, Qt::red);
        write("flag@2x.png", 20, Qt::green);
        write("flag_ipad.png", 30, Qt::blue);
        write("flag_ipad@2x.png", 60, Qt::yellow);
        write("plain.png", 12, Qt::cyan);
        write("sharp@2x.png", 24, Qt::magenta);
        write("padonly_ipad.png", 8, Qt::darkRed);
        write("padonly.png", 4, Qt::darkGreen);
        write("photo.jpg", 16, Qt::gray);
    }
    void TearDown() override
    {
        kit::AppPaths::setResourceDirectories(saved);
        // One test lowers the limit, and it would otherwise stay low for the tests that run after
        // it.
        kit::Image::setCacheLimit(kit::Image::kDefaultCacheLimit);
        kit::Image::clearCache();
    }
    // Writing a name again replaces the file, which is how tests change a picture behind the
    // cache. The assertion leaves only this helper, not the test that called it.
    void write(const char *name, int side, const QColor &colour)
    {
        // Four bytes per pixel, the figure the cache limit test counts with.
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder.filePath(QString::fromLatin1(name))));
    }

    // Removed from disk with the fixture, and gtest builds a new fixture for each test, so files
    // rewritten by one test never reach another.
    QTemporaryDir folder;
    QStringList saved;
};

struct VariantCase
{
    const char *name;
    kit::Device::Class device;
    const char *asked;
    // Empty when no picture may be found. The scale and points of such a row are not looked at.
    const char *file;
    double scale;
    double points;
};

class NamedVariant : public ImageVariants, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(NamedVariant, PicksTheDeviceAndScaleVariant)
{
    const VariantCase &row = GetParam();
    // Set before the lookup, because the variant chosen depends on the current device.
    kit::Device::setCurrent(row.device);
    const kit::Image image = kit::Image::named(QString::fromLatin1(row.asked));
    if (!*row.file) {
        EXPECT_TRUE(image.isNull());
        return;
    }
    // Compares the file name alone, since the folder has a different path in each run.
    EXPECT_EQ(QFileInfo(kit::Image::pathForNamed(QString::fromLatin1(row.asked))).fileName(), QString::fromLatin1(row.file));
    ASSERT_FALSE(image.isNull());
    EXPECT_DOUBLE_EQ(image.scale(), row.scale);
    EXPECT_EQ(image.size(), QSizeF(row.points, row.points));
}

// The device suffix is tried before the generic file: on a pad "padonly" gives the 8 pixel file,
// on a phone the 4 pixel one. A lone 2x file is still found under its plain name, so "sharp"
// measures 24 / 2 = 12 points.
INSTANTIATE_TEST_SUITE_P(Variants, NamedVariant, ::testing::Values(
    VariantCase{"phone_prefers_2x", kit::Device::Class::Phone, "flag", "flag@2x.png", 2, 10},
    VariantCase{"phone_with_extension", kit::Device::Class::Phone, "flag.png", "flag@2x.png", 2, 10},
    VariantCase{"phone4_same_as_phone", kit::Device::Class::Phone4, "flag", "flag@2x.png", 2, 10},
    VariantCase{"pad_prefers_ipad_2x", kit::Device::Class::Pad, "flag", "flag_ipad@2x.png", 2, 30},
    VariantCase{"pad_ipad_1x_over_generic", kit::Device::Class::Pad, "padonly", "padonly_ipad.png", 1, 8},
    VariantCase{"phone_ignores_ipad", kit::Device::Class::Phone, "padonly", "padonly.png", 1, 4},
    VariantCase{"pad_falls_back_to_generic", kit::Device::Class::Pad, "plain", "plain.png", 1, 12},
    VariantCase{"only_2x_exists", kit::Device::Class::Phone, "sharp", "sharp@2x.png", 2, 12},
    VariantCase{"jpeg_by_extension", kit::Device::Class::Phone, "photo.jpg", "photo.jpg", 1, 16},
    VariantCase{"missing", kit::Device::Class::Phone, "nothing", "", 1, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ImageVariants, CachesPerDeviceAndForgetsOnClear)
{
    kit::Device::setCurrent(kit::Device::Class::Phone);
    const kit::Image first = kit::Image::named(QStringLiteral("flag"));
    // The file changing on disk does not matter once cached.
    write("flag@2x.png", 20, Qt::black);
    // The file is black by now, so an equal picture can only have come from the cache.
    EXPECT_EQ(kit::Image::named(QStringLiteral("flag")), first);
    EXPECT_EQ(kit::Image::cacheCount(), 1);
    kit::Device::setCurrent(kit::Device::Class::Pad);
    EXPECT_EQ(kit::Image::named(QStringLiteral("flag")).pixels().pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(kit::Image::cacheCount(), 2);
    kit::Image::clearCache();
    kit::Device::setCurrent(kit::Device::Class::Phone);
    // Black proves that clearing made the cache read the rewritten file.
    EXPECT_EQ(kit::Image::named(QStringLiteral("flag")).pixels().pixelColor(0, 0), QColor(Qt::black));
}

// Beyond the limit the cache lets go of the least recently asked pictures nobody holds; a picture
// a view still shows stays however far over the limit that leaves it.
TEST_F(ImageVariants, BeyondItsLimitTheCacheDropsOnlyPicturesNobodyHolds)
{
    kit::Device::setCurrent(kit::Device::Class::Phone);
    // In bytes: flag 1600, plain 576, sharp 2304 and photo 1024.
    const qint64 flagBytes = 20 * 20 * 4, plainBytes = 12 * 12 * 4, sharpBytes = 24 * 24 * 4, photoBytes = 16 * 16 * 4;
    // 1600 + 1152 = 2752 bytes: room for flag and plain together, but not for flag and sharp.
    kit::Image::setCacheLimit(flagBytes + sharpBytes / 2);
    // Held to the end of the test, which is what keeps flag in the cache although it is the least
    // recently asked.
    const kit::Image shown = kit::Image::named(QStringLiteral("flag"));
    (void)kit::Image::named(QStringLiteral("plain"));
    // 2176 bytes are within the limit, so plain stays although nobody holds it: being unheld is
    // not enough to be dropped.
    EXPECT_EQ(kit::Image::cacheBytes(), flagBytes + plainBytes);
    // Over the limit: "plain" goes; "sharp" is still in the caller's hands as it is stored.
    (void)kit::Image::named(QStringLiteral("sharp"));
    // Dropping plain leaves 3904 bytes, still above 2752, because neither remaining picture can go
    // at this moment.
    EXPECT_EQ(kit::Image::cacheBytes(), flagBytes + sharpBytes);
    (void)kit::Image::named(QStringLiteral("photo.jpg"));
    // With photo added there would be 4928 bytes. Sharp is no longer held and goes, leaving 2624,
    // which fits.
    EXPECT_EQ(kit::Image::cacheBytes(), flagBytes + photoBytes);
    EXPECT_EQ(kit::Image::cacheCount(), 2);

    // What was dropped comes from disk again; what is held is the same picture.
    write("sharp@2x.png", 24, Qt::black);
    write("flag@2x.png", 20, Qt::black);
    EXPECT_EQ(kit::Image::named(QStringLiteral("sharp")).pixels().pixelColor(0, 0), QColor(Qt::black));
    // Equal cache keys mean the same pixel data, not merely the same colours. The file on disk is
    // black by now, so a reload would be noticed.
    EXPECT_EQ(kit::Image::named(QStringLiteral("flag")).pixels().cacheKey(), shown.pixels().cacheKey());
}

TEST(Image, TemplateTintKeepsTheShape)
{
    QImage mask(4, 1, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    mask.setPixelColor(1, 0, QColor(0, 0, 0, 255));
    // Grey and half transparent: the tint must replace the grey and keep the alpha of 128.
    mask.setPixelColor(2, 0, QColor(50, 50, 50, 128));
    const kit::Image tinted = kit::Image(mask, 2).tinted(QColor(255, 0, 0));
    const QImage out = tinted.pixels().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(1, 0), QColor(255, 0, 0));
    // The tolerances here and below leave room for rounding when colours are stored multiplied by
    // their alpha.
    EXPECT_NEAR(out.pixelColor(2, 0).alpha(), 128, 1);
    EXPECT_NEAR(out.pixelColor(2, 0).red(), 255, 2);
    EXPECT_DOUBLE_EQ(tinted.scale(), 2);
}

TEST(Image, EncodesPngExactlyAndJpegByQuality)
{
    // A busy pattern gives the JPEG encoder detail to throw away, so low and high quality differ
    // clearly in size.
    QImage noisy(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 90) % 256));
    const kit::Image image(noisy);
    const kit::Image png = kit::Image::fromData(image.pngData());
    // Brought to one format first, because the PNG reader may choose another and the comparison is
    // meant for the pixels.
    EXPECT_EQ(png.pixels().convertToFormat(QImage::Format_ARGB32), noisy);
    const QByteArray low = image.jpegData(0.1);
    const QByteArray high = image.jpegData(0.95);
    // The two bytes that open every JPEG stream.
    EXPECT_TRUE(low.startsWith("\xff\xd8"));
    EXPECT_LT(low.size(), high.size());
    // Only the size is compared, since JPEG does not keep exact pixels.
    EXPECT_EQ(kit::Image::fromData(high).size(), QSizeF(64, 64));
    // Bad input ends in null data or a null image, so callers have to test isNull().
    EXPECT_TRUE(kit::Image().jpegData(0.5).isNull());
    EXPECT_TRUE(kit::Image::fromData(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(kit::Image::fromFile(QStringLiteral("/no/such/file.png")).isNull());
}

kit::Image solid(const QColor &colour, int side = 4)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return kit::Image(image);
}

TEST(ImageView, ContentModesPlaceTheImage)
{
    // A point the image must cover and one it must leave free. A negative outside point means
    // there is none, as when the image fills the view. Aspect fit doubles the image to 80x40 and
    // puts it at y 20 to 60, so (40, 40) is covered and (40, 5) is free.
    struct Row { kit::View::ContentMode mode; QPointF inside; QPointF outside; };
    // A 40x20 image in an 80x80 view.
    for (const Row row : {Row{kit::View::ContentMode::ScaleToFill, {2, 2}, {-1, -1}},
                          Row{kit::View::ContentMode::ScaleAspectFit, {40, 40}, {40, 5}},
                          Row{kit::View::ContentMode::Center, {40, 40}, {10, 40}},
                          Row{kit::View::ContentMode::Top, {40, 5}, {40, 40}},
                          Row{kit::View::ContentMode::BottomRight, {75, 75}, {5, 5}}}) {
        QImage wide(40, 20, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        kit::ImageView view(QRectF(0, 0, 80, 80));
        view.setContentMode(row.mode);
        view.setImage(kit::Image(wide));
        // At scale 1 a point is one pixel, so the row's points can be used as pixel positions.
        const QImage out = view.renderImage(1);
        EXPECT_EQ(out.pixelColor(row.inside.toPoint()), QColor(Qt::red)) << int(row.mode);
        if (row.outside.x() >= 0) {
            EXPECT_NE(out.pixelColor(row.outside.toPoint()), QColor(Qt::red)) << int(row.mode);
        }
    }
}

TEST(ImageView, HighlightedImageAndTemplateTint)
{
    kit::ImageView view(QRectF(0, 0, 4, 4));
    // The picture is black, so green in the next check can only come from the tint.
    view.setImage(solid(Qt::black).withRenderingMode(kit::Image::RenderingMode::AlwaysTemplate));
    view.setTintColor(Qt::green);
    EXPECT_EQ(view.renderImage(1).pixelColor(1, 1), QColor(Qt::green));
    view.setHighlightedImage(solid(Qt::blue));
    view.setHighlighted(true);
    // The highlighted image is no template, so it keeps its own blue although the tint is still
    // set.
    EXPECT_EQ(view.renderImage(1).pixelColor(1, 1), QColor(Qt::blue));
    view.setHighlighted(false);
    EXPECT_EQ(view.renderImage(1).pixelColor(1, 1), QColor(Qt::green));
    // The answer is the size of the image, here asked with an invalid size as the proposal.
    EXPECT_EQ(view.sizeThatFits(QSizeF()), QSizeF(4, 4));
}

TEST(ImageView, AnimationImagesStepOnTheClock)
{
    kit::testing::VirtualClock clock;
    kit::ImageView view(QRectF(0, 0, 4, 4));
    view.setImage(solid(Qt::white));
    view.setAnimationImages({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
    // The duration is for one pass: 0.3 seconds over three pictures shows each for 0.1.
    view.setAnimationDuration(0.3);
    view.setAnimationRepeatCount(2);
    view.startAnimating();
    // The first step stops in the middle of a picture, so later checks stay clear of the changes:
    // 0.05 red, 0.15 green, 0.25 blue, 0.35 red in the second pass and 0.55 blue. Two passes end
    // at 0.6.
    const std::vector<std::pair<double, QColor>> steps{{0.05, Qt::red}, {0.1, Qt::green}, {0.1, Qt::blue}, {0.1, Qt::red},
                                                       {0.2, Qt::blue}};
    for (const auto &[advance, colour] : steps) {
        clock.advance(advance);
        EXPECT_EQ(view.renderImage(1).pixelColor(1, 1), colour) << clock.now();
    }
    clock.advance(0.1); // two passes done: back to the still image
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.renderImage(1).pixelColor(1, 1), QColor(Qt::white));
}

} // namespace
