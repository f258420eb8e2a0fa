/*
 * Sets label fonts, lets text shrink to fit, changes text in a transition and makes a label grow
 * briefly and return. The font setters meet in the setFontWithStyle that takes a size, which also
 * turns autoshrink on. The growth in pop is two chained animations: the second starts when the
 * first completes, and its own completion puts the anchor and frame back.
 */
#include "kit/text/Font.h"
#include "store/MultiLang.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include <QPointer>
#include <QTransform>

namespace IOUtilities {

void enableAutoshrink(kit::Label *label) { enableAutoshrinkWithScaleFactor(label, kDefaultMinimumScaleFactor); }

void enableAutoshrinkWithScaleFactor(kit::Label *label, double factor)
{
    label->setMinimumScaleFactor(factor);
    label->setAdjustsFontSizeToFitWidth(true);
}

QSizeF getTextSize(const kit::Label *label)
{
    if (label->text().isEmpty())
        return {};
    return getSizeForFont(label->text(), label->font());
}

void transitionWithText(kit::Label *label, const QString &text)
{
    transitionWithAnimations(label, [label, text] { label->setText(text); });
}

void pop(kit::Label *label)
{
    kit::Layer *layer = label->layer();
    const double width = label->bounds().width();
    // While an earlier pop is running the anchor is still moved, so another call is dropped; a
    // width of 0 would also break the divisions below.
    if (layer->hasAnimations() || width <= 0)
        return;
    const QRectF frame = label->frame();
    const double halfText = getTextSize(label).width() / 2;
    // A text 80 wide in a label of 200 has its middle at 40 / 200 = 0.2 when left-aligned, and at
    // 160 / 200 = 0.8 when right-aligned.
    double anchorX = halfText / width;
    switch (label->textAlignment()) {
    case kit::TextAlignment::Right:
        anchorX = (width - halfText) / width;
        break;
    case kit::TextAlignment::Center:
        anchorX = 0.5;
        break;
    case kit::TextAlignment::Left:
    case kit::TextAlignment::Justified:
    case kit::TextAlignment::Natural:
        break;
    }
    // Scaling about the middle of the text keeps it in place while it grows; moving the anchor
    // would move the label, so its frame is set again.
    layer->removeAllAnimations();
    layer->setAnchorPoint(QPointF(anchorX, 0.5));
    label->setFrame(frame);

    // Dividing by the width makes the growth a fixed number of points: 40 on a label of 200 gives
    // 1.2, so 240.
    const double scale = 1 + IOUtilitiesGlobals::getValueByDeviceForPhone(40) / width;
    // The label may be destroyed before a completion runs; the guard is then null and the rest is
    // skipped.
    QPointer<kit::Label> guard(label);
    animateWithAnimations([label, scale] { label->setTransform(QTransform::fromScale(scale, scale)); },
                          [guard, frame](bool) {
                              if (!guard)
                                  return;
                              animateWithAnimations([guard] { guard->setTransform(QTransform()); },
                                                    [guard, frame](bool) {
                                                        if (!guard)
                                                            return;
                                                        // Anchor first, then frame, as above, and only once
                                                        // the transform is back to identity.
                                                        guard->layer()->setAnchorPoint(QPointF(0.5, 0.5));
                                                        guard->setFrame(frame);
                                                    });
                          });
}

} // namespace IOUtilities

namespace KVXUtilities {

void setFontWithStyle(kit::Label *label, int style, double size)
{
    label->setFont(fontWithStyle(style, size));
    IOUtilities::enableAutoshrink(label);
}

void setFontWithStyle(kit::Label *label, int style) { setFontWithStyle(label, style, kit::Font::size(label->font())); }

void setRegularFont(kit::Label *label) { setFontWithStyle(label, 0); }

void setLightFont(kit::Label *label) { setFontWithStyle(label, 6); }

void transitionWithLocalizedText(kit::Label *label, const QString &key)
{
    IOUtilities::transitionWithText(label, MultiLang::localizedStringForKey(key));
}

} // namespace KVXUtilities
