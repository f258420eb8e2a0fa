/*
 * Keeps a text field's text, editing area and clear button left of a strip as wide as the field is
 * high. The constructor stores that height in a static shared by the whole class, and the
 * rectangle overrides read it on each call, so they follow the last field built.
 */
#include "chatbot/InputTextField.h"

#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

InputTextField::InputTextField(const QRectF &frame) : kit::TextField(frame)
{
    typingFieldHeight_ = frame.height();
    build();
}

double InputTextField::margin() { return IOUtilitiesGlobals::getValueByDeviceForPhone(10); }

void InputTextField::build()
{
    layer()->setCornerRadius(10);
    auto *clear = kit::Button::withType(kit::Button::Type::Custom);
    clear->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("search_close"))), kit::Control::Normal);
    clear->setFrame(kit::TextField::clearButtonRectForBounds(bounds()));
    // The guarded pointer turns null once the field is destroyed, so a late tap does nothing.
    QPointer<InputTextField> self(this);
    clear->addTarget(this, [self](kit::Control *) {
        if (self)
            self->setText(QStringLiteral(""));
    }, kit::Control::TouchUpInside);
    setRightView(clear);
    setRightViewMode(ViewMode::WhileEditing);
}

QRectF InputTextField::textRectForBounds(const QRectF &bounds) const
{
    const QRectF r = kit::TextField::textRectForBounds(bounds);
    // With margin() at 10 and a height of 40, a base rectangle 300 wide at x 0 becomes 250 wide at
    // x 10.
    return QRectF(r.x() + margin(), r.y(), r.width() - margin() - typingFieldHeight_, r.height());
}

// The platform's editing rectangle is its text rectangle, so both are inset once.
QRectF InputTextField::editingRectForBounds(const QRectF &bounds) const { return textRectForBounds(bounds); }

QRectF InputTextField::rightViewRectForBounds(const QRectF &bounds) const
{
    return kit::TextField::rightViewRectForBounds(bounds).translated(-typingFieldHeight_, 0);
}
