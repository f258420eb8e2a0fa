/*
 * Fills a tab bar item from a table that pairs each style's English title with a text key. The key
 * leads to the title on screen, while the English title also names the picture. setStyle does the
 * whole set-up; updateLocalization renews just the title from the stored style.
 */
#include "shell/TabBarButton.h"

#include "kit/images/Image.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ImageIOUtilities.h"

namespace {

struct StyleTexts
{
    const char *title;
    const char *key;
};

// The style number is the index, so the order is fixed. Changing a title also changes the picture
// asked for: style 3 gives "tab_bar_button_leaderboard".
constexpr StyleTexts kStyles[] = {
    {"Categories", "TAB_BAR_CATEGORIES"},
    {"Lessons", "TAB_BAR_LESSONS"},
    {"Statistics", "TAB_BAR_STATISTICS"},
    {"Leaderboard", "SLIDE_LEADERBOARD"},
};

const StyleTexts *textsForStyle(int style)
{
    if (style < 0 || style >= int(std::size(kStyles)))
        return nullptr;
    return &kStyles[style];
}


QImage pointSized(const kit::Image &image)
{
    QImage pixels = image.pixels();
    // Without the ratio, pixels would count as points; 50 pixels at scale 2 are 25 points.
    if (!pixels.isNull())
        pixels.setDevicePixelRatio(image.scale());
    return pixels;
}

} // namespace

QString TabBarButton::getTitleForStyle(int style)
{
    const StyleTexts *texts = textsForStyle(style);
    return texts ? QString::fromLatin1(texts->title) : QString();
}

QString TabBarButton::getLocalizedTitleForStyle(int style)
{
    const StyleTexts *texts = textsForStyle(style);
    return texts ? MultiLang::localizedStringForKey(QString::fromLatin1(texts->key)) : QString();
}

QString TabBarButton::getImageNameForStyle(int style)
{
    return QStringLiteral("tab_bar_button_%1").arg(getTitleForStyle(style).toLower());
}

void TabBarButton::setStyle(int style)
{
    // Stored first, because updateLocalization reads it below.
    buttonStyle_ = style;
    const kit::Image picture = kit::Image::named(Util::getImageByDevice(getImageNameForStyle(style)));
    setImage(pointSized(IOUtilities::getImageWithAlpha(picture, 0.5)), ImageRenderingMode::AlwaysOriginal);
    setSelectedImage(pointSized(picture), ImageRenderingMode::AlwaysOriginal);
    setTitlePositionAdjustment(QPointF(0, -IOUtilitiesGlobals::getValueByDeviceForPad(0, 4)));
    updateLocalization();
}

void TabBarButton::updateLocalization()
{
    setTitle(getLocalizedTitleForStyle(buttonStyle_));
}
