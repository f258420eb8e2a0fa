// Draws the toolkit's colours, fonts and picture helpers onto one sheet, to look at them:
//   paint-sampler out.png
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/ColorRGBValues.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"

#include "kit/foundation/Device.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Logical size of the sheet; main multiplies it by the device scale to get pixels.
constexpr double kWidth = 520;
constexpr double kHeight = 760;

// A small landscape with hard edges and saturated colours, so blurs and saturation show.
QImage samplePicture()
{
    QImage picture(240, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(38, 112, 207));
    sky.setColorAt(1, QColor(253, 242, 63));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(240, 171, 69));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(170, 50), 26, 26);
    // The outline runs from the bottom left over two curves to the bottom right; filling closes it
    // along the bottom edge.
    QPainterPath hills;
    hills.moveTo(0, 160);
    hills.lineTo(0, 110);
    hills.cubicTo(60, 70, 100, 140, 150, 100);
    hills.cubicTo(190, 70, 220, 110, 240, 95);
    hills.lineTo(240, 160);
    painter.setBrush(QColor(57, 194, 80));
    painter.drawPath(hills);
    // The pen was switched off for the shapes, and text drawn without a pen does not appear.
    painter.setPen(Qt::white);
    painter.setFont(KVXUtilities::fontWithStyle(1, 28));
    painter.drawText(QRectF(0, 100, 240, 50), Qt::AlignCenter, QStringLiteral("Zentra"));
    return picture;
}

// The point is the left end of the text's baseline. The pen and font stay set in the painter
// afterwards, so later text must set its own.
void caption(QPainter &painter, const QPointF &at, const QString &text)
{
    painter.setPen(QColor(60, 60, 60));
    painter.setFont(KVXUtilities::regularFontWithSize(11));
    painter.drawText(at, text);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is built, so this has to come first. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the constructor, which removes Qt's own options such as -platform from argc
    // and argv, so that argv[1] is the output path.
    if (argc < 2) {
        std::fprintf(stderr, "usage: paint-sampler out.png\n");
        return 2;
    }
    const double scale = kit::Device::scale();
    QImage sheet(int(kWidth * scale), int(kHeight * scale), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // From here on positions are in logical units: at a scale of 2 the sheet has 1040 x 1520
    // pixels, yet the layout still works in 520 x 760.
    painter.scale(scale, scale);

    // Palette: each swatch with its lighter and darker variants beside it.
    const std::pair<const char *, QColor (*)()> palette[] = {
        {"Yellow", KVXUtilities::getYellowColor},        {"Orange", KVXUtilities::getOrangeColor},
        {"Blue", KVXUtilities::getBlueColor},            {"LightBlue", KVXUtilities::getLightBlueColor},
        {"VeryLightBlue", KVXUtilities::getVeryLightBlueColor}, {"Green", KVXUtilities::getGreenColor},
        {"DarkGreen", KVXUtilities::getDarkGreenColor},  {"VeryDarkGreen", KVXUtilities::getVeryDarkGreenColor},
        {"Red", KVXUtilities::getRedColor},              {"DarkRed", KVXUtilities::getDarkRedColor},
        {"VeryDarkRed", KVXUtilities::getVeryDarkRedColor}, {"Cyan", KVXUtilities::getCyanColor},
        {"DarkCyan", KVXUtilities::getDarkCyanColor},
    };
    caption(painter, QPointF(12, 18), QStringLiteral("Palette (swatch, lighter, darker)"));
    int index = 0;
    for (const auto &[name, colour] : palette) {
        // Two columns 250 apart, filled row by row: index 3 lands at x = 262, y = 52. The 13
        // colours take seven rows and end at 202, above the next heading at 224.
        const double x = 12 + (index % 2) * 250;
        const double y = 26 + (index / 2) * 26;
        const kit::Image swatch = IOUtilities::getImageWithSize(colour(), QSizeF(40, 20));
        painter.drawImage(QRectF(x, y, 40, 20), swatch.pixels());
        painter.fillRect(QRectF(x + 42, y, 16, 20), RGBValues::lighterColor(colour()));
        painter.fillRect(QRectF(x + 60, y, 16, 20), RGBValues::darkerColor(colour()));
        caption(painter, QPointF(x + 82, y + 14), QString::fromLatin1(name));
        ++index;
    }

    // Fonts by style.
    double y = 224;
    caption(painter, QPointF(12, y), QStringLiteral("Fonts by style"));
    // Fourteen styles in two columns put the last baseline at 378, clear of the pictures that
    // begin at 420. Another row or two still fits; more would run into them.
    for (int style = 0; style <= 13; ++style) {
        const double x = 12 + (style % 2) * 250;
        const double row = y + 22 + (style / 2) * 22;
        painter.setPen(Qt::black);
        painter.setFont(KVXUtilities::fontWithStyle(style, 16));
        painter.drawText(QPointF(x, row), QStringLiteral("%1 Zentra%2").arg(style).arg(KVXUtilities::getFontStyleNameFor(style)));
    }

    // Pictures: the original, both blurs and the round copy.
    y = 420;
    const kit::Image picture(samplePicture(), 1);
    const kit::Image effects =
        KVXUtilities::blurredImageWithRadius(picture, 8, IOUtilities::whiteColorWithAlpha(0.3), 1.8);
    QImage maskPixels(240, 160, QImage::Format_ARGB32_Premultiplied);
    maskPixels.fill(Qt::transparent);
    // Makes the left 120 of 240 columns opaque. The temporary painter ends with this statement, so
    // the mask is finished before it is wrapped below.
    QPainter(&maskPixels).fillRect(0, 0, 120, 160, Qt::black);
    const kit::Image maskedEffects =
        KVXUtilities::blurredImageWithRadius(picture, 8, QColor(), 0, kit::Image(maskPixels, 1));
    const kit::Image repeated = KVXUtilities::blurredImageWithRadius(picture, 4, 3, KVXUtilities::getCyanColor());
    // The picture is 3:2, so it is brought to a square before it is rounded.
    const kit::Image round = KVXUtilities::getRoundedImage(IOUtilities::getImageScaledToSize(picture, QSizeF(150, 150)));
    const std::pair<const char *, kit::Image> pictures[] = {
        {"original", picture},
        {"effects blur r8, white 0.3 tint, saturation 1.8", effects},
        {"effects blur r8, saturation 0, left-half mask", maskedEffects},
        {"repeated box blur r4 x3, cyan wash", repeated},
    };
    index = 0;
    for (const auto &[name, image] : pictures) {
        const double x = 12 + (index % 2) * 250;
        // Rows are 150 apart: index 3 has its caption at 570 and its picture from 576 to 696, just
        // above the round copies at 700. The 180 x 120 target keeps the 3:2 shape of the source.
        const double top = y + (index / 2) * 150;
        caption(painter, QPointF(x, top), QString::fromLatin1(name));
        painter.drawImage(QRectF(x, top + 6, 180, 120), image.pixels());
        ++index;
    }
    caption(painter, QPointF(12, 728), QStringLiteral("round copy of the aspect-filled square, faded copy 0.4"));
    painter.drawImage(QRectF(340, 700, 54, 54), round.pixels());
    painter.drawImage(QRectF(420, 700, 54, 54), IOUtilities::getImageWithAlpha(round, 0.4).pixels());
    // The painter is still in scope here, so it is ended by hand to finish the drawing before the
    // sheet is saved.
    painter.end();

    // Qt takes the file format from the suffix of the path, so this also fails for a suffix it
    // cannot write.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
