#pragma once

#include "kit/layers/ShapeLayer.h"
#include "kit/text/TextField.h"

#include <QColor>
#include <QPointer>

class FormInputTextFieldDelegate;
class FormInputView;

// The kinds of form field (FormInputView::textFieldType, FormInputTextField::type). Any other
// value makes a field without a rule or a message of its own.
enum FormInputType : int {
    FormInputTypeEmail = 0,
    FormInputTypePassword = 1,
    FormInputTypePlainText = 2,
};

// The text field of a form input: styled by its kind, checks its text against the kind's rule and
// draws the red error border. It is its own text-field delegate and reports to the form input that
// owns it. Main thread only.
class FormInputTextField : public kit::TextField, public kit::TextFieldDelegate
{
    Q_OBJECT
public:
    // The owner is stored before the field is styled: the styling reads the owner's colours.
    FormInputTextField(const QRectF &frame, int type, FormInputView *inView);
    ~FormInputTextField() override;

    // --- The rules, on any text. Lengths are UTF-16 units.
    // The whole text is an address (local part, "@", a domain ending in a listed or a two-letter
    // name or four digit groups, an optional port), ignoring case.
    static bool isValidEmail(const QString &text);
    // At least 6 characters.
    static bool isValidPassword(const QString &text);
    // Something besides white space and line breaks.
    static bool isValidText(const QString &text);

    // --- Set-up.
    void fieldWithType(int type);
    void textFieldOfTypeEmail();
    void textFieldOfTypePassword();
    void textFieldOfTypePlainText();
    void initializeWrongBorderShape();
    // Placeholders in the current mother language (e-mail and password kinds).
    void updateTexts();

    // --- Rules on the field's own text.
    // Runs the rule of the field's kind and stores the result in isValid().
    void checkInput();
    bool isValidEmail() const { return isValidEmail(text()); }
    bool isValidPassword() const { return isValidPassword(text()); }
    bool isValidText() const { return isValidText(text()); }
    // Sets the text, then checks it. (Through a kit::TextField pointer the text is not checked.)
    void setText(const QString &text);

    // --- The error border.
    void drawWrong();
    void drawCorrect();
    // Border colour from what it is now to colorCorrect (true) or colorWrong (false), 0.3 s.
    void animateBorderToCorrect(bool correct);
    // The red border's opacity from 0 to 1 (true) or 1 to 0, 0.3 s.
    void fadeWrongBorderLayerIn(bool in);

    // --- As its own text-field delegate.
    bool textFieldShouldBeginEditing(kit::TextField &field) override;
    void textFieldDidEndEditing(kit::TextField &field) override;
    bool textFieldShouldReturn(kit::TextField &field) override;
    // Every edit of the learner.
    void textFieldDidChanged();

    bool isValid() const { return isValid_; }
    void setIsValid(bool valid) { isValid_ = valid; }
    // Not owned; the owner clears it before it goes.
    FormInputTextFieldDelegate *formInputTextFieldDelegate() const { return formDelegate_; }
    void setFormInputTextFieldDelegate(FormInputTextFieldDelegate *delegate) { formDelegate_ = delegate; }
    QColor colorWrong() const { return colorWrong_; }
    void setColorWrong(const QColor &colour) { colorWrong_ = colour; }
    QColor colorCorrect() const { return colorCorrect_; }
    void setColorCorrect(const QColor &colour) { colorCorrect_ = colour; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    FormInputView *parentFormInputView() const;
    void setParentFormInputView(FormInputView *view);
    kit::ShapeLayer *wrongBorderShape() const { return wrongBorderShape_; }

    void layoutSubviews() override;

    // The light font of the fields and their placeholders: 24 points on pads, 18 on phones.
    static QFont fieldFont();

private:
    // The field's bounds with the two bottom corners rounded.
    QPainterPath wrongBorderPath() const;

    bool isValid_ = false;
    FormInputTextFieldDelegate *formDelegate_ = nullptr;
    QColor colorWrong_;
    QColor colorCorrect_;
    int type_ = FormInputTypePlainText;
    QPointer<FormInputView> parent_;
    kit::ShapeLayer *wrongBorderShape_ = nullptr;
    kit::ShapeLayer *maskShape_ = nullptr;
};
