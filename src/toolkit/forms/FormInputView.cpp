/*
 * Builds a form input from a text field and a feedback tab, then keeps the empty and valid flags
 * in step with the text. Edits and focus changes arrive through the text field's delegate calls;
 * each one refreshes the flags from the field and may run the pair rules, and is then passed on to
 * this view's own delegate. The field judges its own kind's rule, while this view adds the
 * comparison with another password. Kind, height and colours have to be set before awakeFromNib(),
 * because the children are created from them there.
 */
#include "toolkit/forms/FormInputView.h"

#include "store/MultiLang.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputViewDelegate.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace {

// The message key of the feedback tab for a kind; null for a kind without a rule.
QString messageKeyForType(int type)
{
    // The null string from the default branch lets commonInit() skip the translation lookup and
    // leave the tab's text empty.
    switch (type) {
    case FormInputTypeEmail: return QStringLiteral("LOGIN_POPUP_EMAIL_VALID");
    case FormInputTypePassword: return QStringLiteral("CHANGE_PASSWORD_POPUP_MINIMUM");
    case FormInputTypePlainText: return QStringLiteral("LOGIN_POPUP_BLANK");
    default: return QString();
    }
}

} // namespace

FormInputView::FormInputView(const QRectF &frame) : kit::View(frame), textFieldHeight_(defaultTextFieldHeight()) {}

FormInputView::~FormInputView()
{
    // The text field outlives this part of the object while the view tree is torn down.
    if (textField_)
        textField_->setFormInputTextFieldDelegate(nullptr);
}

double FormInputView::defaultTextFieldHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(60, 44, 40); }

void FormInputView::awakeFromNib()
{
    // A second build would add another tab and text field on top of the first pair.
    if (built_)
        return;
    built_ = true;
    commonInit();
}

void FormInputView::commonInit()
{
    setBackgroundColor(Qt::transparent);
    shouldDraw_ = true;
    isEmpty_ = true;
    isValid_ = false;

    // The kind is read here once for the message; changing it after the build leaves the tab's
    // text as it was.
    const QString key = messageKeyForType(textFieldType_);
    labelFeedbackText_ = key.isNull() ? QString() : MultiLang::localizedStringForKey(key);

    labelFeedback_ = new FormInputFeedbackLabel(labelFeedbackText_, this);
    addSubview(labelFeedback_);

    const QSizeF size = bounds().size();
    // The field sits on the bottom edge: in a view 100 high with a field height of 44 it starts at
    // y = 56, which leaves the space above for the tab.
    textField_ = new FormInputTextField(QRectF(0, size.height() - textFieldHeight_, size.width(), textFieldHeight_), textFieldType_, this);
    textField_->setAutoresizingMask(FlexibleWidth);
    addSubview(textField_);
    // Connected only after construction, so nothing the field does while it is being built is
    // reported to this half-built view.
    textField_->setFormInputTextFieldDelegate(this);

    // Hidden through its alpha, which animateFeedbackLabelAppear() later moves between 0 and 1.
    labelFeedback_->setAlpha(0);
}

void FormInputView::layoutSubviews()
{
    // The tab stays right-aligned and as wide as its text when the view changes width.
    if (labelFeedback_)
        labelFeedback_->updateWidth();
}

void FormInputView::setText(const QString &text)
{
    if (!textField_)
        return;
    textField_->setText(text);
    isEmpty_ = text.isEmpty();
    // The field has checked the new text inside setText(), so its result must be read after that
    // call; read earlier, it would belong to the previous text.
    isValid_ = textField_->isValid();
    validateInput(false);
}

bool FormInputView::isMatchingPasswords(const QString &text) const
{
    // Two empty fields do not count as a match.
    return textField_ && !textField_->text().isEmpty() && textField_->text() == text;
}

void FormInputView::validateInput(bool draw)
{
    if (!textField_)
        return;
    // Only passwords have a pair rule. E-mail and plain text take the field's own result, and an
    // unknown kind leaves the flag untouched.
    switch (textFieldType_) {
    case FormInputTypeEmail:
    case FormInputTypePlainText:
        isValid_ = textField_->isValid();
        return;
    case FormInputTypePassword:
        break;
    default:
        return;
    }
    // A field to repeat takes precedence over a known current password. With "abcdef" in the other
    // field, "abcdef" here is valid and "abcdeg" is not.
    if (passwordView_) {
        const FormInputTextField *other = passwordView_->textField();
        if (isMatchingPasswords(other ? other->text() : QString())) {
            isValid_ = true;
            return;
        }
        isValid_ = false;
        // Once a pair failed to match, that is what the tab says from then on.
        labelFeedback_->setText(MultiLang::localizedStringForKey(QStringLiteral("CHANGE_PASSWORD_POPUP_MATCH")));
        if (draw)
            drawWrong();
    } else if (!currentPassword_.isNull()) {
        if (isMatchingPasswords(currentPassword_)) {
            isValid_ = true;
            return;
        }
        isValid_ = false;
        if (draw)
            drawWrong();
    }
}

void FormInputView::drawWrong()
{
    // With drawing switched off the flags are still kept; only the border and the tab stay
    // unchanged.
    if (!shouldDraw_ || !textField_)
        return;
    textField_->drawWrong();
    animateFeedbackLabelAppear(true);
}

void FormInputView::drawCorrect()
{
    if (!shouldDraw_ || !textField_)
        return;
    textField_->drawCorrect();
    animateFeedbackLabelAppear(false);
}

void FormInputView::animateFeedbackLabelAppear(bool appear)
{
    if (!labelFeedback_)
        return;
    kit::View::animateWithDuration(IOUtilities::kStandardDuration, [label = labelFeedback_, appear] { label->setAlpha(appear ? 1 : 0); });
}

void FormInputView::updateTexts()
{
    if (textField_)
        textField_->updateTexts();
}

void FormInputView::updateFeedbackLabelWidth()
{
    if (labelFeedback_)
        labelFeedback_->updateWidth();
}

bool FormInputView::becomeFirstResponder() { return textField_ && textField_->becomeFirstResponder(); }

bool FormInputView::resignFirstResponder()
{
    kit::View::resignFirstResponder();
    return !textField_ || textField_->resignFirstResponder();
}

void FormInputView::formInputTextFieldDidFocus(FormInputTextField &field)
{
    isEmpty_ = field.text().isEmpty();
    validateInput(false);
    isValid_ = field.isValid();
    if (delegate_)
        delegate_->formInputViewDidFocus(*this);
}

void FormInputView::formInputTextField(FormInputTextField &field, bool)
{
    // The old error is cleared first, so that the drawWrong() below for an emptied plain text
    // field has the last word.
    drawCorrect();
    isEmpty_ = field.text().isEmpty();
    isValid_ = field.isValid();
    validateInput(false);
    if (textFieldType_ == FormInputTypePlainText && isEmpty_)
        drawWrong();
    // Only a repeat field keeps the result of its pair rule while the learner types.
    if (!passwordView_)
        isValid_ = field.isValid();
    if (delegate_)
        delegate_->formInputView(*this, textFieldType_, true);
}

void FormInputView::formInputTextFieldShouldReturn()
{
    if (delegate_)
        delegate_->formInputViewShouldReturn(*this);
}

void FormInputView::formInputTextFieldDidLostFocus(FormInputTextField &field)
{
    isEmpty_ = field.text().isEmpty();
    isValid_ = field.isValid();
    // The pair rule is tried only on text that passes the field's own rule. In a password field
    // "abc" is too short and shows the error at once, "abcdef" goes on to the comparison, and an
    // empty field draws no error.
    if (isValid_)
        validateInput(true);
    else if (!isEmpty_)
        drawWrong();
    if (delegate_)
        delegate_->formInputViewDidLostFocus(*this);
}
