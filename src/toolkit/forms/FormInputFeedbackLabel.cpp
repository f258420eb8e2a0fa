/*
 * Sizes and places a message tab from its text and its owner. Each change of text measures the
 * text in the current font, sets the frame against the owner's right edge and rebuilds the mask
 * that rounds the top corners. The owner is held weakly, and without one the frame stays as it is.
 * The layout pass renews the mask as well, so it follows size changes made elsewhere.
 */
#include "toolkit/forms/FormInputFeedbackLabel.h"

#include "kit/layers/ShapeLayer.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include <algorithm>

namespace {

constexpr double kTextInset = 10;
constexpr double kCornerRadius = 4;

// The bounds with the two top corners rounded: the tab stands on the text field.
QPainterPath topRoundedPath(const QRectF &r)
{
    // The radius never exceeds half a side, so the arcs cannot overlap: a tab 6 points wide gets
    // 3, an empty one 0.
    const double k = std::min({kCornerRadius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + k);
    // Qt counts angles anticlockwise from the right, so 180 with a sweep of -90 runs from the left
    // side up to the top.
    path.arcTo(QRectF(r.left(), r.top(), 2 * k, 2 * k), 180, -90);
    path.lineTo(r.right() - k, r.top());
    path.arcTo(QRectF(r.right() - 2 * k, r.top(), 2 * k, 2 * k), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

double FormInputFeedbackLabel::fontSize_ = 14;
double FormInputFeedbackLabel::tabHeight_ = 22;

FormInputFeedbackLabel::FormInputFeedbackLabel(const QString &text, FormInputView *inView) : kit::Label(QRectF())
{
    // The order matters: setText() computes the frame, which needs the owner, and the font and tab
    // height that commnonInit() sets.
    parent_ = inView;
    commnonInit();
    setText(text);
}

FormInputView *FormInputFeedbackLabel::parentFormInputView() const { return parent_; }
void FormInputFeedbackLabel::setParentFormInputView(FormInputView *view) { parent_ = view; }

double FormInputFeedbackLabel::fontSize() { return fontSize_; }
double FormInputFeedbackLabel::tabHeight() { return tabHeight_; }

void FormInputFeedbackLabel::commnonInit()
{
    // Long messages in other languages may need two lines in a tab no wider than the field.
    IOUtilities::enableAutoshrinkWithScaleFactor(this, 0.2);
    // These two are static, so each new tab writes them again for all tabs.
    fontSize_ = IOUtilitiesGlobals::getValueByDeviceForPad(22, 14);
    tabHeight_ = IOUtilitiesGlobals::getValueByDeviceForPad(32, 22);
    setBackgroundColor(IOUtilities::easyColorWithRed(231, 76, 60));
    setFont(KVXUtilities::lightFontWithSize(fontSize_));
    setTextColor(Qt::white);
    setNumberOfLines(2);
}

void FormInputFeedbackLabel::setText(const QString &text)
{
    kit::Label::setText(text);
    calculateWidth();
}

void FormInputFeedbackLabel::calculateWidth()
{
    const FormInputView *owner = parent_;
    if (!owner)
        return;
    // Measured on the unwrapped text in the label's present font; a later change of font needs
    // updateWidth() to take effect here.
    const double textWidth = IOUtilities::getSizeForFont(text(), font()).width();
    const QSizeF size = owner->bounds().size();
    const double width = std::min(size.width(), textWidth + 2 * kTextInset);
    // With an owner of 300 by 70, a field 44 high, a tab of 22 and a text 80 wide, the width is
    // 100, x is 200 and y is 70 - 44 - 22 = 4.
    setFrame(QRectF(size.width() - width, size.height() - owner->textFieldHeight() - tabHeight_, width, tabHeight_));
    updateMask();
}

void FormInputFeedbackLabel::updateWidth() { calculateWidth(); }

void FormInputFeedbackLabel::updateMask()
{
    // The mask is made once and reused; a missing mask, or one that is not a shape layer, is
    // replaced.
    auto *mask = dynamic_cast<kit::ShapeLayer *>(layer()->mask());
    if (!mask) {
        mask = new kit::ShapeLayer;
        mask->setFillColor(Qt::black);
        layer()->setMask(mask);
    }
    // A mask works in the layer's own coordinates, so the rectangle starts at zero and not at the
    // tab's position.
    const QRectF rect(QPointF(), bounds().size());
    mask->setFrame(rect);
    mask->setPath(topRoundedPath(rect));
}

QRectF FormInputFeedbackLabel::textRectForBounds(const QRectF &bounds, int) const
{
    // Takes off the same 10 points a side that calculateWidth() adds, so an uncapped tab leaves
    // exactly the measured width for its text.
    return bounds.adjusted(kTextInset, 0, -kTextInset, 0);
}

void FormInputFeedbackLabel::layoutSubviews()
{
    // The mask is renewed after the base layout, from the size the label has by then.
    kit::Label::layoutSubviews();
    updateMask();
}
