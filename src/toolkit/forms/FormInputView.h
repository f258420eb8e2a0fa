#pragma once

#include "kit/views/View.h"
#include "toolkit/forms/FormInputTextFieldDelegate.h"

#include <QColor>
#include <QPointer>
#include <optional>

class FormInputFeedbackLabel;
class FormInputTextField;
class FormInputViewDelegate;

// One field of the account forms: a styled text field of a kind (e-mail, password, plain text)
// with a red feedback tab above its right end. It checks the text against the kind's rule while
// the learner types, keeps the flags screens read before sending anything, shows the error when
// the learner leaves a field that breaks its rule and hides it as soon as they type again. A
// password field may have to repeat another one or equal a known current password.
//
// Made like a view loaded from a layout: the owner gives the frame, sets the kind, the text
// field's height and any colours, then calls awakeFromNib() to build it. Main thread only.
class FormInputView : public kit::View, public FormInputTextFieldDelegate
{
    Q_OBJECT
public:
    explicit FormInputView(const QRectF &frame = QRectF());
    ~FormInputView() override;

    // The text field's height used when the owner sets none: 60 points on pads, 44 on phones and
    // 40 on the 3.5-inch phone.
    static double defaultTextFieldHeight();

    // Builds the view from the properties set so far (once; later calls do nothing).
    void awakeFromNib();
    void commonInit();

    bool shouldDraw() const { return shouldDraw_; }
    void setShouldDraw(bool shouldDraw) { shouldDraw_ = shouldDraw; }
    bool isEmpty() const { return isEmpty_; }
    void setIsEmpty(bool empty) { isEmpty_ = empty; }
    bool isValid() const { return isValid_; }
    void setIsValid(bool valid) { isValid_ = valid; }
    // Not owned; the screen clears it (or outlives the view).
    FormInputViewDelegate *delegate() const { return delegate_; }
    void setDelegate(FormInputViewDelegate *delegate) { delegate_ = delegate; }
    // Both exist once the view is built.
    FormInputFeedbackLabel *labelFeedback() const { return labelFeedback_; }
    FormInputTextField *textField() const { return textField_; }

    int textFieldType() const { return textFieldType_; }
    void setTextFieldType(int type) { textFieldType_ = type; }
    double textFieldHeight() const { return textFieldHeight_; }
    void setTextFieldHeight(double height) { textFieldHeight_ = height; }
    // No value: black at alpha 0.2.
    std::optional<QColor> textFieldBackgroundColor() const { return backgroundColour_; }
    void setTextFieldBackgroundColor(const std::optional<QColor> &colour) { backgroundColour_ = colour; }
    // No value: white.
    std::optional<QColor> textFieldTextColor() const { return textColour_; }
    void setTextFieldTextColor(const std::optional<QColor> &colour) { textColour_ = colour; }
    // Of the e-mail placeholder; no value: white at alpha 0.5.
    std::optional<QColor> textFieldPlaceholderTextColor() const { return placeholderColour_; }
    void setTextFieldPlaceholderTextColor(const std::optional<QColor> &colour) { placeholderColour_ = colour; }
    // The kind's message, localised when the view is built.
    QString labelFeedbackText() const { return labelFeedbackText_; }
    void setLabelFeedbackText(const QString &text) { labelFeedbackText_ = text; }
    // For a repeat field: the password field it must repeat (not owned).
    FormInputView *passwordView() const { return passwordView_; }
    void setPasswordView(FormInputView *view) { passwordView_ = view; }
    // For a current-password field: the password it must equal (null: none).
    QString currentPassword() const { return currentPassword_; }
    void setCurrentPassword(const QString &password) { currentPassword_ = password; }

    // Sets the text field's text (which checks its rule) and the flags, then the pair rules
    // without drawing.
    void setText(const QString &text);
    // The password-pair rules; `draw` shows a broken pair.
    void validateInput(bool draw);
    // The field is not empty and its text equals `text`.
    bool isMatchingPasswords(const QString &text) const;
    void drawWrong();
    void drawCorrect();
    // Fades the feedback tab in or out over 0.3 s.
    void animateFeedbackLabelAppear(bool appear);
    // Placeholders again in the current mother language.
    void updateTexts();
    // The tab's frame again for its current text.
    void updateFeedbackLabelWidth();

    bool becomeFirstResponder() override;
    // Resigns the view and the text field; the text field's answer.
    bool resignFirstResponder() override;

    // --- From the text field.
    void formInputTextField(FormInputTextField &field, bool updated) override;
    void formInputTextFieldDidLostFocus(FormInputTextField &field) override;
    void formInputTextFieldDidFocus(FormInputTextField &field) override;
    void formInputTextFieldShouldReturn() override;

    void layoutSubviews() override;

private:
    bool built_ = false;
    bool shouldDraw_ = true;
    bool isEmpty_ = true;
    bool isValid_ = false;
    FormInputViewDelegate *delegate_ = nullptr;
    FormInputFeedbackLabel *labelFeedback_ = nullptr;
    FormInputTextField *textField_ = nullptr;
    int textFieldType_ = 0;
    double textFieldHeight_;
    std::optional<QColor> backgroundColour_;
    std::optional<QColor> textColour_;
    std::optional<QColor> placeholderColour_;
    QString labelFeedbackText_;
    QPointer<FormInputView> passwordView_;
    QString currentPassword_;
};
