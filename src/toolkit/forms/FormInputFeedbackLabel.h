#pragma once

#include "kit/text/Label.h"

#include <QPointer>

class FormInputView;

// The red feedback tab of a form input: as wide as its text (never wider than the form input),
// right-aligned directly on top of the text field, its top corners rounded. Main thread only.
class FormInputFeedbackLabel : public kit::Label
{
    Q_OBJECT
public:
    // The owner's bounds and text field height place the tab.
    FormInputFeedbackLabel(const QString &text, FormInputView *inView);

    // Font size and tab height of every feedback tab, set at each tab's set-up: 22 and 32 points
    // on pads, 14 and 22 on phones.
    static double fontSize();
    static double tabHeight();

    // Sets the text, then the frame for it.
    void setText(const QString &text);
    void commnonInit();
    // The tab's frame for its text: as wide as the text and 10 points each side (at most as wide as
    // the owner), right-aligned directly on top of the owner's text field.
    void calculateWidth();
    // The frame again for the current text and the owner's size.
    void updateWidth();

    FormInputView *parentFormInputView() const;
    void setParentFormInputView(FormInputView *view);

    // The text sits 10 points in from each side.
    QRectF textRectForBounds(const QRectF &bounds, int numberOfLines) const override;
    void layoutSubviews() override;

private:
    void updateMask();

    QPointer<FormInputView> parent_;
    static double fontSize_;
    static double tabHeight_;
};
