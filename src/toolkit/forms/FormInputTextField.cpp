/*
 * Sets up a text field for one of three input types, judges its content and passes editing events
 * on. The field is its own kit delegate: typing, a new text and the end of editing go through
 * checkInput(), which stores the verdict in isValid_, and formDelegate_ hears of focus, changes,
 * loss of focus and return. Showing the verdict is separate: drawWrong() and drawCorrect() fade a
 * red border in and out, and no method here calls them. The border and the mask that rounds the
 * bottom corners share one path and are rebuilt when the size changes.
 */
#include "toolkit/forms/FormInputTextField.h"

#include "kit/animation/BasicAnimation.h"
#include "store/MultiLang.h"
#include "toolkit/labels/AttributedStringKVXUtilities.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/forms/FormInputTextFieldDelegate.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr double kFieldCornerRadius = 4;
constexpr double kSideInset = 10;
constexpr double kBorderDuration = 0.3;

// Matched against the whole text: a trailing line break is not an address either.
const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "^[-a-z0-9~!$%^&*_=+}{'?]+(\\.[-a-z0-9~!$%^&*_=+}{'?]+)*@([a-z0-9_][-a-z0-9_]*(\\.[-a-z0-9_]+)*\\."
            "(aero|arpa|biz|com|coop|edu|gov|info|int|mil|museum|name|net|org|pro|travel|mobi|[a-z][a-z])|"
            "([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}))(:[0-9]{1,5})?$")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The bounds with the two bottom corners rounded and the top ones square: the feedback tab sits
// on the top edge.
QPainterPath bottomRoundedPath(const QRectF &r)
{
    // Limits the radius to half the shorter side, so a field without a size yet gives k = 0 and no
    // overlapping arcs.
    const double k = std::min({kFieldCornerRadius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - k);
    // From the right side (angle 0) a quarter turn clockwise down to the bottom edge; the second
    // arc goes on from the bottom (-90) to the left side.
    path.arcTo(QRectF(r.right() - 2 * k, r.bottom() - 2 * k, 2 * k, 2 * k), 0, -90);
    path.lineTo(r.left() + k, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * k, 2 * k, 2 * k), -90, -90);
    path.closeSubpath();
    return path;
}

} // namespace

FormInputTextField::FormInputTextField(const QRectF &frame, int type, FormInputView *inView) : kit::TextField(frame)
{
    // The owner has to be stored first, since fieldWithType() reads its colours.
    parent_ = inView;
    fieldWithType(type);
}

FormInputTextField::~FormInputTextField()
{
    // The base class may still end editing while it goes; nothing of this class is left to hear it.
    kit::TextField::setDelegate(nullptr);
    formDelegate_ = nullptr;
}

FormInputView *FormInputTextField::parentFormInputView() const { return parent_; }
void FormInputTextField::setParentFormInputView(FormInputView *view) { parent_ = view; }

QFont FormInputTextField::fieldFont() { return KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)); }

bool FormInputTextField::isValidEmail(const QString &text) { return emailPattern().match(text).hasMatch(); }

// At least six characters, spaces included: "abcde" fails and "abcdef" passes.
bool FormInputTextField::isValidPassword(const QString &text) { return text.size() > 5; }

// White space alone does not count as text, so "   " is as invalid as an empty field.
bool FormInputTextField::isValidText(const QString &text) { return !text.trimmed().isEmpty(); }

// The shared look comes first, then what the type adds, then the border shapes. The colours have
// to be set before initializeWrongBorderShape(), which takes the red from colorWrong_.
void FormInputTextField::fieldWithType(int type)
{
    setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);

    colorWrong_ = IOUtilities::easyColorWithRed(231, 76, 60);
    colorCorrect_ = Qt::transparent;

    const FormInputView *owner = parent_;
    // An owner may leave a colour unset; that case and a missing owner both end in the default,
    // here black at 0.2 alpha.
    const auto background = owner ? owner->textFieldBackgroundColor() : std::nullopt;
    setBackgroundColor(background.value_or(IOUtilities::blackColorWithAlpha(0.2)));
    setFont(fieldFont());
    const auto textColour = owner ? owner->textFieldTextColor() : std::nullopt;
    setTextColor(textColour.value_or(QColor(Qt::white)));

    layer()->setBorderWidth(1);
    // The border of a correct field is transparent, so its width of 1 does not show.
    layer()->setBorderColor(colorCorrect_);
    layer()->setCornerRadius(kFieldCornerRadius);

    setAutocorrectionType(kit::TextInputTraits::AutocorrectionType::No);
    // Empty side views keep the text 10 points away from both ends.
    setLeftView(new kit::View(QRectF(0, 0, kSideInset, kSideInset)));
    setLeftViewMode(ViewMode::Always);
    setRightView(new kit::View(QRectF(0, 0, kSideInset, kSideInset)));
    setRightViewMode(ViewMode::Always);

    // Calls the base class's setter by name: this slot is for the field itself, while the form's
    // listener is kept apart in formDelegate_.
    kit::TextField::setDelegate(this);
    // Stored before the switch because updateTexts(), called from the email and password cases,
    // picks the placeholder by type_.
    type_ = type;
    switch (type) {
    case FormInputTypeEmail: textFieldOfTypeEmail(); break;
    case FormInputTypePassword: textFieldOfTypePassword(); break;
    case FormInputTypePlainText: textFieldOfTypePlainText(); break;
    // An unknown type keeps the shared look but gets no change handler, so typing in it is not
    // checked.
    default: break;
    }
    initializeWrongBorderShape();
}

void FormInputTextField::textFieldOfTypeEmail()
{
    setAutocapitalizationType(kit::TextInputTraits::AutocapitalizationType::None);
    setKeyboardType(kit::TextInputTraits::KeyboardType::EmailAddress);
    // Typing reaches textFieldDidChanged() through this action, which is how the verdict stays
    // current during editing.
    addTarget(this, [this](kit::Control *) { textFieldDidChanged(); }, EditingChanged);
    updateTexts();
}

void FormInputTextField::textFieldOfTypePassword()
{
    setSecureTextEntry(true);
    addTarget(this, [this](kit::Control *) { textFieldDidChanged(); }, EditingChanged);
    updateTexts();
}

void FormInputTextField::textFieldOfTypePlainText()
{
    // There is no call to updateTexts() here, because that method has no placeholder for plain
    // text.
    addTarget(this, [this](kit::Control *) { textFieldDidChanged(); }, EditingChanged);
    setAutocapitalizationType(kit::TextInputTraits::AutocapitalizationType::Sentences);
}

QPainterPath FormInputTextField::wrongBorderPath() const { return bottomRoundedPath(QRectF(QPointF(), bounds().size())); }

// Creates each shape once and afterwards only refits its frame and path, so it can run again at
// each new size without stacking layers or losing the border's current opacity.
void FormInputTextField::initializeWrongBorderShape()
{
    if (!maskShape_) {
        maskShape_ = new kit::ShapeLayer;
        maskShape_->setFillColor(Qt::black);
        layer()->setMask(maskShape_);
    }
    maskShape_->setFrame(QRectF(QPointF(), bounds().size()));
    maskShape_->setPath(wrongBorderPath());

    if (!wrongBorderShape_) {
        wrongBorderShape_ = new kit::ShapeLayer;
        wrongBorderShape_->setFillColor(QColor());
        wrongBorderShape_->setStrokeColor(colorWrong_);
        wrongBorderShape_->setLineWidth(2);
        // Starts hidden. The opacity also serves as the record of the state: 0 means not marked
        // wrong, 1 means marked.
        wrongBorderShape_->setOpacity(0);
        layer()->addSublayer(wrongBorderShape_);
    }
    wrongBorderShape_->setFrame(QRectF(QPointF(), bounds().size()));
    wrongBorderShape_->setPath(wrongBorderPath());
}

void FormInputTextField::layoutSubviews()
{
    kit::TextField::layoutSubviews();
    // The field stretches with its form input; the mask and the red border follow its size.
    if (wrongBorderShape_ && wrongBorderShape_->frame().size() != bounds().size())
        initializeWrongBorderShape();
}

// Looks the strings up again at each call and replaces the placeholder. The owner's placeholder
// colour is used for the email type only; the password passes none and takes the helper's own.
void FormInputTextField::updateTexts()
{
    std::optional<kit::AttributedString> placeholder;
    if (type_ == FormInputTypePassword) {
        placeholder = KVXUtilities::attributedStringWithText(MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_PASSWORD")));
    } else if (type_ == FormInputTypeEmail) {
        const FormInputView *owner = parent_;
        const auto colour = owner ? owner->textFieldPlaceholderTextColor() : std::nullopt;
        placeholder = KVXUtilities::attributedStringWithText(MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_EMAIL")),
                                                             colour.value_or(IOUtilities::whiteColorWithAlpha(0.5)));
    } else {
        return;
    }
    if (placeholder)
        setAttributedPlaceholder(*placeholder);
}

// Only stores the verdict, without drawing or telling the delegate. A type outside the three
// leaves isValid_ at its earlier value.
void FormInputTextField::checkInput()
{
    switch (type_) {
    case FormInputTypeEmail: isValid_ = isValidEmail(); break;
    case FormInputTypePassword: isValid_ = isValidPassword(); break;
    case FormInputTypePlainText: isValid_ = isValidText(); break;
    default: break;
    }
}

void FormInputTextField::setText(const QString &text)
{
    kit::TextField::setText(text);
    // A text set from code is judged at once, so isValid_ does not keep the verdict on the text it
    // replaced.
    checkInput();
}

void FormInputTextField::drawWrong()
{
    // The layer's own border and all-round corner radius give way to the red shape, whose top
    // corners are square.
    layer()->setBorderColor(Qt::transparent);
    layer()->setCornerRadius(0);
    // The opacity is set to its end value as soon as a fade starts, so a second call during the
    // fade does not start it again.
    if (wrongBorderShape_ && wrongBorderShape_->opacity() == 0)
        fadeWrongBorderLayerIn(true);
}

void FormInputTextField::drawCorrect()
{
    // Does nothing for a field that is not marked wrong. The exact comparison works because the
    // opacity is only ever set to 0 or 1 here.
    if (!wrongBorderShape_ || wrongBorderShape_->opacity() != 1)
        return;
    fadeWrongBorderLayerIn(false);
    animateBorderToCorrect(true);
    layer()->setCornerRadius(kFieldCornerRadius);
}

void FormInputTextField::fadeWrongBorderLayerIn(bool in)
{
    if (!wrongBorderShape_)
        return;
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    fade->setFromValue(in ? 0.0 : 1.0);
    fade->setToValue(in ? 1.0 : 0.0);
    fade->setDuration(kBorderDuration);
    wrongBorderShape_->addAnimation(fade, QStringLiteral("opacity"));
    // The animation covers just the 0.3 seconds; the layer's own value has to be the end value, or
    // the border would fall back to its old state afterwards.
    wrongBorderShape_->setOpacity(in ? 1 : 0);
}

void FormInputTextField::animateBorderToCorrect(bool correct)
{
    const QColor target = correct ? colorCorrect_ : colorWrong_;
    auto colour = kit::BasicAnimation::make(QStringLiteral("borderColor"));
    // The start colour is read before the new one is stored below; in the other order the
    // animation would run from the target to itself.
    colour->setFromValue(layer()->borderColor());
    colour->setToValue(target);
    colour->setDuration(kBorderDuration);
    layer()->addAnimation(colour, QStringLiteral("color"));
    layer()->setBorderColor(target);
}

bool FormInputTextField::textFieldShouldBeginEditing(kit::TextField &)
{
    // Focus is reported when editing is about to begin, so the delegate hears of it before the
    // field is being edited.
    if (formDelegate_)
        formDelegate_->formInputTextFieldDidFocus(*this);
    return true;
}

void FormInputTextField::textFieldDidEndEditing(kit::TextField &)
{
    // Checked before the delegate is told, so it finds the verdict for the final text in the
    // field.
    checkInput();
    if (formDelegate_)
        formDelegate_->formInputTextFieldDidLostFocus(*this);
}

bool FormInputTextField::textFieldShouldReturn(kit::TextField &)
{
    // The return key is only reported, without the field as an argument; what follows is up to the
    // delegate.
    if (formDelegate_)
        formDelegate_->formInputTextFieldShouldReturn();
    return true;
}

void FormInputTextField::textFieldDidChanged()
{
    // The verdict is renewed first, so a delegate that asks for it in the call below gets the one
    // for the text just typed.
    checkInput();
    if (formDelegate_)
        formDelegate_->formInputTextField(*this, true);
}
