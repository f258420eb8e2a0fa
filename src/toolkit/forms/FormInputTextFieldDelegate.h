#pragma once

class FormInputTextField;

// What a form text field tells the form input that owns it. Every operation is optional: the
// default does nothing.
class FormInputTextFieldDelegate
{
public:
    virtual ~FormInputTextFieldDelegate() = default;
    // The learner changed the text (`updated` is always true).
    virtual void formInputTextField(FormInputTextField &field, bool updated) { (void)field, (void)updated; }
    virtual void formInputTextFieldDidLostFocus(FormInputTextField &field) { (void)field; }
    // Editing is about to begin.
    virtual void formInputTextFieldDidFocus(FormInputTextField &field) { (void)field; }
    virtual void formInputTextFieldShouldReturn() {}
};
