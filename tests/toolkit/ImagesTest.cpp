/*
 * Checks the picture helpers of KVXUtilities and IOUtilities by feeding them small bitmaps built
 * in memory and reading sizes, scales and pixels back. Two blurs share the name
 * blurredImageWithRadius: a colour as third argument picks the one with saturation and mask, a
 * pass count there picks the one that repeats a box. Tables drive the box sizes, the minimum-size
 * scaling and the cropping, and single tests pin the rest. Several results come out at
 * kit::Device::scale(), which the expected pixel numbers take to be 2. The last test stores a
 * blurred picture in a temporary folder.
 */
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel tells where it came from: red = x, green = y (both below 256).
QImage coordinatePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Columns and rows wrap at 256, so a pixel names its source without doubt while both sides
    // stay at or below 256. The cropping test relies on that with its 250 by 250 picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    return image;
}

// Black with one white column in the middle: a blur spreads it exactly as wide as its boxes reach
// (a single dot would fade below one step of 255 before reaching the box's edge).
QImage line(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // The column runs the full height, so blurring vertically changes nothing in the middle rows
    // and the spread can be read along one row. For size 80 the column is x = 40.
    for (int y = 0; y < size; ++y)
        image.setPixel(size / 2, y, qRgb(255, 255, 255));
    return image;
}

// Counts the pixels of one row whose red is above zero. It does not check that they are adjacent,
// so it gives the width of a spread only for a picture with a single line, such as the one from
// line().
int litColumns(const QImage &image, int row)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qRed(image.pixel(x, row)) > 0 ? 1 : 0;
    return count;
}

struct BoxRow
{
    // Becomes the suffix of the generated test's name, so it must be unique in its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char *name;
    // Both box rules have this signature, which lets one test body serve the two of them.
    int (*rule)(double, double);
    double radius;
    double scale;
    int box;
};

// Empty on purpose: it names the suite and binds it to its row type, and GetParam() then returns a
// BoxRow.
class BlurBoxes : public ::testing::TestWithParam<BoxRow>
{
};

TEST_P(BlurBoxes, AreOddAndFollowTheRadius)
{
    EXPECT_EQ(GetParam().rule(GetParam().radius, GetParam().scale), GetParam().box);
}

// The tiny radius shows the lower end of the first rule: r = 0.02 gives 0.04 + 0.5, the floor is
// 0, and making it odd gives 1, a box that changes nothing. Infinity must end at the odd bound
// 16777215 instead of overflowing the int. In the second rule 4.5 * 2 = 9 is already odd and
// stays, 2.7 is cut to 2 and becomes 3, and a negative radius also ends at 1.
INSTANTIATE_TEST_SUITE_P(Images, BlurBoxes,
    ::testing::Values(
        // floor(r * 3 * sqrt(2 pi) / 4 + 0.5) with r = radius * scale, then made odd.
        BoxRow{"effects_radius_1_at_2x", KVXUtilities::effectsBlurBoxSize, 1, 2, 5},       // 3.76 -> 4 -> 5
        BoxRow{"effects_radius_5_at_2x", KVXUtilities::effectsBlurBoxSize, 5, 2, 19},      // 18.8 -> 19
        BoxRow{"effects_radius_20_at_2x", KVXUtilities::effectsBlurBoxSize, 20, 2, 75},    // 75.7 -> 75
        BoxRow{"effects_radius_3_at_1x", KVXUtilities::effectsBlurBoxSize, 3, 1, 7},       // 6.14 -> 6 -> 7
        BoxRow{"effects_tiny_radius_is_identity", KVXUtilities::effectsBlurBoxSize, 0.01, 2, 1},
        BoxRow{"effects_infinite_radius_stays_bounded", KVXUtilities::effectsBlurBoxSize, INFINITY, 2, (1 << 24) - 1},
        // radius * scale cut to an integer, then made odd.
        BoxRow{"repeated_radius_4_at_1x", KVXUtilities::repeatedBlurBoxSize, 4, 1, 5},
        BoxRow{"repeated_radius_4_5_at_2x", KVXUtilities::repeatedBlurBoxSize, 4.5, 2, 9},
        BoxRow{"repeated_radius_2_7_at_1x_cuts", KVXUtilities::repeatedBlurBoxSize, 2.7, 1, 3},
        BoxRow{"repeated_zero_radius", KVXUtilities::repeatedBlurBoxSize, 0, 2, 1},
        BoxRow{"repeated_negative_radius", KVXUtilities::repeatedBlurBoxSize, -6, 1, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(EffectsBlur, ThreeBoxPassesSpreadALineByThreeBoxWidths)
{
    // 40 points at the screen's scale 2: radius 1 gives boxes of 5 pixels; three passes spread one
    // column over 3 * (5 - 1) + 1 = 13, shaped as three 5-wide boxes convolved: (1..19..1) / 125.
    const kit::Image blurred = KVXUtilities::blurredImageWithRadius(kit::Image(line(80), 2), 1, QColor(), 1);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_EQ(blurred.scale(), kit::Device::scale());
    EXPECT_EQ(blurred.pixels().size(), QSize(80, 80));
    // The 13 lit columns are 34 to 46, centred on 40. The outermost has weight 1, which is 255 /
    // 125 = 2.04, so it still counts as lit after rounding to whole steps.
    EXPECT_EQ(litColumns(blurred.pixels(), 40), 13);
    // The weights add up to 125, so the light of the column is spread and not lost. The middle one
    // gives 255 * 19 / 125 = 38.8, and the tolerance of 1.5 leaves room for rounding to whole
    // channel values.
    const int weights[] = {1, 3, 6, 10, 15, 18, 19, 18, 15, 10, 6, 3, 1};
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(qRed(blurred.pixels().pixel(34 + i, 40)), 255.0 * weights[i] / 125, 1.5) << i;
}

TEST(EffectsBlur, SaturationZeroGivesGreysByLuminance)
{
    QImage red(20, 20, QImage::Format_ARGB32_Premultiplied);
    // Radius 0 and no tint leave the saturation as the one effect at work, and a flat colour makes
    // the choice of the pixel read below unimportant.
    red.fill(QColor(200, 0, 0));
    const kit::Image grey = KVXUtilities::blurredImageWithRadius(kit::Image(red, 1), 0, QColor(), 0);
    ASSERT_FALSE(grey.isNull());
    const QColor pixel = grey.pixels().pixelColor(10, 10);
    // 0.2126 * 256 rounds to 54: 54 * 200 / 256 = 42 on every channel.
    EXPECT_EQ(pixel, QColor(42, 42, 42));
}

TEST(EffectsBlur, NothingWantedGivesThePictureRedrawnAtScreenScale)
{
    const kit::Image plain = KVXUtilities::blurredImageWithRadius(kit::Image(coordinatePicture(30, 20), 1), 0, QColor(), 1);
    ASSERT_FALSE(plain.isNull());
    // 30 by 20 pixels at scale 1 are 30 by 20 points, which take 60 by 40 pixels at scale 2.
    EXPECT_EQ(plain.pixels().size(), QSize(60, 40));
    EXPECT_EQ(plain.pixels().pixelColor(0, 0), QColor(0, 0, 0));
}

TEST(EffectsBlur, MaskKeepsTheEffectWhereItIsOpaqueAndTintCoversAll)
{
    QImage mask(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the half that is not painted has to be cleared
    // first.
    mask.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the mask is used.
    QPainter(&mask).fillRect(0, 0, 5, 10, Qt::black); // left half
    QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 0, 0));
    const kit::Image masked = KVXUtilities::blurredImageWithRadius(kit::Image(red, 1), 0, QColor(), 0, kit::Image(mask, 1));
    // At scale 2 the mask's opaque half covers x = 0 to 9 of the 20 pixel columns. Column 2
    // therefore shows the grey of saturation 0, and column 17 keeps the original red.
    EXPECT_EQ(masked.pixels().pixelColor(2, 10), QColor(42, 42, 42));
    EXPECT_EQ(masked.pixels().pixelColor(17, 10), QColor(200, 0, 0));

    // An opaque tint hides the red completely. No mask is given here, so the tint is expected over
    // the whole picture.
    const kit::Image tinted = KVXUtilities::blurredImageWithRadius(kit::Image(red, 1), 0, QColor(0, 0, 255), 1);
    EXPECT_EQ(tinted.pixels().pixelColor(5, 5), QColor(0, 0, 255));
}

TEST(EffectsBlur, RefusesPicturesItCannotBlurAndSaysWhy)
{
    // One pixel at scale 2 is half a point wide, less than one whole point.
    EXPECT_TRUE(KVXUtilities::blurredImageWithRadius(kit::Image(QImage(1, 10, QImage::Format_ARGB32), 2), 3, QColor(), 1).isNull());
    EXPECT_TRUE(KVXUtilities::blurredImageWithRadius(kit::Image(), 3, QColor(), 1).isNull());
    // A null mask passed explicitly makes the call fail, whereas leaving the argument out, as the
    // tests above do, means no mask.
    EXPECT_TRUE(KVXUtilities::blurredImageWithRadius(kit::Image(line(10), 1), 3, QColor(), 1, kit::Image()).isNull());
}

TEST(RepeatedBlur, EachPassWidensByOneBox)
{
    // Box 5 at scale 1: n passes spread a line over n * 4 + 1 pixels.
    for (unsigned passes : {0u, 1u, 2u, 3u}) {
        // The centre column of 41 is 20, and three passes light 14 to 26, well inside the picture,
        // so no edge cuts the spread. Zero passes must leave the single column as it was.
        const kit::Image blurred = KVXUtilities::blurredImageWithRadius(kit::Image(line(41), 1), 4, passes, QColor());
        EXPECT_EQ(litColumns(blurred.pixels(), 20), int(passes * 4 + 1)) << passes;
        // This blur keeps the scale of the picture it is given, unlike the one above, which
        // redraws at the screen's scale.
        EXPECT_EQ(blurred.scale(), 1.0);
    }
}

TEST(RepeatedBlur, KeepsTheScaleAndEndsOnAWrappedCount)
{
    // A count wrapped from -1 must not keep the app busy: the picture settles and the loop stops.
    const kit::Image blurred = KVXUtilities::blurredImageWithRadius(kit::Image(line(20), 2), 2, unsigned(-1), QColor());
    EXPECT_EQ(blurred.scale(), 2.0);
    EXPECT_EQ(blurred.pixels().size(), QSize(20, 20));
}

TEST(RepeatedBlur, TintIsAQuarterWashAddedOnTop)
{
    QImage grey(8, 8, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(100, 100, 100));
    const kit::Image washed = KVXUtilities::blurredImageWithRadius(kit::Image(grey, 1), 0, 1, QColor(255, 0, 0));
    const QColor pixel = washed.pixels().pixelColor(4, 4);
    // A quarter of 255 is about 64, added to the red. Green staying at exactly 100 is what tells
    // adding from blending: a quarter blend towards pure red would lower it to 75.
    EXPECT_NEAR(pixel.red(), 100 + 64, 1);
    EXPECT_EQ(pixel.green(), 100);
    // A tint with alpha 0 counts as no tint, even though its red channel is full.
    const kit::Image untinted = KVXUtilities::blurredImageWithRadius(kit::Image(grey, 1), 0, 1, QColor(255, 0, 0, 0));
    EXPECT_EQ(untinted.pixels().pixelColor(4, 4), QColor(100, 100, 100));
}

TEST(RepeatedBlur, ZeroSizedPictureComesBackUnchanged)
{
    // The pixel is left undefined, which does no harm because the result is compared with the same
    // picture. Neither the three passes nor the red tint may touch it.
    const kit::Image tiny(QImage(1, 1, QImage::Format_ARGB32), 2); // half a point: rounds down to 0
    EXPECT_EQ(KVXUtilities::blurredImageWithRadius(tiny, 4, 3, QColor(Qt::red)), tiny);
}

TEST(RoundCopy, IsTransparentOutsideTheCircleAtScreenScale)
{
    QImage square(50, 50, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::blue);
    const kit::Image round = KVXUtilities::getRoundedImage(kit::Image(square, 1));
    ASSERT_EQ(round.pixels().size(), QSize(100, 100));
    EXPECT_EQ(round.scale(), kit::Device::scale());
    // The circle has its centre at (50, 50) and a radius of 50 pixels. The corner pixel lies about
    // 69 away and must be clear, while (50, 1) lies about 49 away, just inside the top edge.
    EXPECT_EQ(qAlpha(round.pixels().pixel(1, 1)), 0);
    EXPECT_EQ(round.pixels().pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(round.pixels().pixelColor(50, 1), QColor(Qt::blue));
    EXPECT_TRUE(KVXUtilities::getRoundedImage(kit::Image()).isNull());
}

TEST(FadedCopy, KeepsTheSizeAtScreenScaleWithTheAlpha)
{
    QImage green(30, 10, QImage::Format_ARGB32_Premultiplied);
    green.fill(QColor(0, 255, 0));
    const kit::Image faded = IOUtilities::getImageWithAlpha(kit::Image(green, 1), 0.5);
    EXPECT_EQ(faded.size(), QSizeF(30, 10));
    EXPECT_EQ(faded.scale(), kit::Device::scale());
    // Half of 255 cannot be stored exactly in eight bits, hence the tolerance. pixelColor()
    // divides the alpha out again, so the green still reads 255.
    EXPECT_NEAR(faded.pixels().pixelColor(10, 10).alphaF(), 0.5, 0.01);
    EXPECT_EQ(faded.pixels().pixelColor(10, 10).green(), 255);
}

// The given size is in pixels and the minimum in points, so the scale decides how the two compare.
// The result is in pixels again.
struct MinimumRow
{
    const char *name;
    QSize pixels;
    double scale;
    double minimum;
    QSize result;
    double resultScale;
};

class MinimumSize : public ::testing::TestWithParam<MinimumRow>
{
};

TEST_P(MinimumSize, ScalesTheSmallerSideToTheMinimum)
{
    const MinimumRow &row = GetParam();
    const kit::Image scaled =
        IOUtilities::getImageScaledToMinimumSize(kit::Image(coordinatePicture(row.pixels.width(), row.pixels.height()), row.scale), row.minimum);
    EXPECT_EQ(scaled.pixels().size(), row.result);
    EXPECT_EQ(scaled.scale(), row.resultScale);
}

// In points_not_pixels_and_scale_one, 200 by 100 pixels at scale 2 are 100 by 50 points; a minimum
// of 25 halves them to 50 by 25, stored at scale 1. In fractions_round_up the factor is 50 / 100,
// and 333 * 0.5 = 166.5 becomes 167. When one side already equals the minimum, or the minimum is
// negative, the pixel size stays.
INSTANTIATE_TEST_SUITE_P(Images, MinimumSize,
    ::testing::Values(MinimumRow{"halves", QSize(200, 100), 1, 50, QSize(100, 50), 1},
                      MinimumRow{"height_already_fits_plain_copy", QSize(200, 100), 1, 100, QSize(200, 100), 1},
                      MinimumRow{"width_already_fits_plain_copy", QSize(60, 300), 1, 60, QSize(60, 300), 1},
                      MinimumRow{"grows", QSize(20, 40), 1, 30, QSize(30, 60), 1},
                      MinimumRow{"points_not_pixels_and_scale_one", QSize(200, 100), 2, 25, QSize(50, 25), 1},
                      MinimumRow{"fractions_round_up", QSize(333, 100), 1, 50, QSize(167, 50), 1},
                      MinimumRow{"negative_minimum_plain_copy", QSize(20, 10), 1, -5, QSize(20, 10), 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ScaledToSize, FillsAndCutsTheOverflowEquallyOnBothSides)
{
    // Quarters: red | green green | blue. Into a square, only the green middle stays.
    QImage bands(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bands);
    painter.fillRect(0, 0, 50, 100, Qt::red);
    painter.fillRect(50, 0, 100, 100, Qt::green);
    painter.fillRect(150, 0, 50, 100, Qt::blue);
    // A named painter would otherwise stay active on the bitmap until the test ends, so it is
    // closed before the bitmap is wrapped and read.
    painter.end();
    // The height already fits, so the factor is 1 and 100 of the 200 columns are too many. Cutting
    // 50 on each side leaves columns 50 to 149, exactly the green ones; an uneven cut would show
    // red or blue at one of the two edges read below.
    const kit::Image square = IOUtilities::getImageScaledToSize(kit::Image(bands, 1), QSizeF(100, 100));
    EXPECT_EQ(square.size(), QSizeF(100, 100));
    EXPECT_EQ(square.scale(), kit::Device::scale());
    EXPECT_EQ(square.pixels().pixelColor(1, 100), QColor(Qt::green));
    EXPECT_EQ(square.pixels().pixelColor(198, 100), QColor(Qt::green));

    // For 50 by 100 the factor is again 1, and 75 columns go on each side.
    const kit::Image tall = IOUtilities::getImageScaledToSize(kit::Image(bands, 1), QSizeF(50, 100));
    EXPECT_EQ(tall.pixels().pixelColor(1, 1), QColor(Qt::green));
}

TEST(ScaledToSize, EmptySizesGiveNoImage)
{
    // One side of zero is enough to refuse the size.
    EXPECT_TRUE(IOUtilities::getImageScaledToSize(kit::Image(line(10), 1), QSizeF(0, 10)).isNull());
    EXPECT_TRUE(IOUtilities::getImageScaledToSize(kit::Image(), QSizeF(10, 10)).isNull());
}

struct CropRow
{
    const char *name;
    QRectF frame;
    QRect bitmap; // empty: no image
};

class Cropping : public ::testing::TestWithParam<CropRow>
{
};

TEST_P(Cropping, TakesTheFrameAtFourPixelsPerPoint)
{
    // Scale 2 on purpose: the factor stays 4 whatever the picture's scale.
    const kit::Image cropped = IOUtilities::getImageCroppedToFrame(kit::Image(coordinatePicture(250, 250), 2), GetParam().frame);
    const QRect expected = GetParam().bitmap;
    // A default QRect is empty, and rows use it to say that no image may come back.
    if (expected.isEmpty()) {
        EXPECT_TRUE(cropped.isNull());
        return;
    }
    ASSERT_FALSE(cropped.isNull());
    EXPECT_EQ(cropped.scale(), 1.0);
    EXPECT_EQ(cropped.pixels().size(), expected.size());
    // The first pixel of the crop names the source pixel it was taken from, so this checks the
    // position of the cut as well as its size.
    EXPECT_EQ(cropped.pixels().pixel(0, 0), qRgb(expected.x(), expected.y(), 0));
}

INSTANTIATE_TEST_SUITE_P(Images, Cropping,
    ::testing::Values(CropRow{"times_four", QRectF(10, 20, 30, 40), QRect(40, 80, 120, 160)},
                      CropRow{"fractions_widen_to_whole_pixels", QRectF(0.1, 0.3, 2.5, 1), QRect(0, 1, 11, 5)},
                      CropRow{"cut_to_the_bitmap", QRectF(50, 50, 40, 40), QRect(200, 200, 50, 50)},
                      CropRow{"outside_gives_nothing", QRectF(100, 0, 10, 10), QRect()},
                      CropRow{"empty_frame_gives_nothing", QRectF(5, 5, 0, 10), QRect()}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

// A blurred picture that meets a full disk is not kept: the next call would read a cut one back
// as the whole picture. With room again it is written whole.
TEST(BlurredPictureCache, AFullDiskLeavesNoCutPictureBehind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("blurred.jpg"));
    const auto sharp = [] { return kit::Image(coordinatePicture(200, 150), 1); };
    kit::Image blurred;
    {
        // The disk is full only inside this block; the braces end it so that the second call has
        // room.
        FullDisk full(1024);
        blurred = KVXUtilities::blurredImageCachedAt(path, 1, sharp, 2, QColor(), 1);
    }
    EXPECT_FALSE(blurred.isNull());
    // Hidden files are listed too, so a leftover temporary file with a dot in front would fail the
    // test as well.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    (void)KVXUtilities::blurredImageCachedAt(path, 1, sharp, 2, QColor(), 1);
    // If the whole picture fitted into 1024 bytes, the first call would not have met a full disk
    // and the checks above would prove nothing.
    ASSERT_GT(QFileInfo(path).size(), 1024) << "the picture must not fit in the full disk's room";
    QImageReader reader(path);
    const QImage stored = reader.read();
    EXPECT_EQ(stored.size(), blurred.pixels().size()) << qPrintable(reader.errorString());
}
