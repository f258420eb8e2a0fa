#pragma once

class FormInputView;

// What a form input tells the screen that shows it. Every operation is optional: the default does
// nothing.
class FormInputViewDelegate
{
public:
    virtual ~FormInputViewDelegate() = default;
    // The learner changed the text of a field of kind `type` (`updated` is always true).
    virtual void formInputView(FormInputView &view, int type, bool updated) { (void)view, (void)type, (void)updated; }
    // Editing ended.
    virtual void formInputViewDidLostFocus(FormInputView &view) { (void)view; }
    // Editing is about to begin.
    virtual void formInputViewDidFocus(FormInputView &view) { (void)view; }
    // The return key was pressed.
    virtual void formInputViewShouldReturn(FormInputView &view) { (void)view; }
};
