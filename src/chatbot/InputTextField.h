#pragma once

#include "kit/text/TextField.h"

// The chatbot's typing field: rounded, with its own clear button, its text inset from both sides.
// The send button lies over the field's right end, a square as high as the field, so the text,
// the editing area and the clear button keep left of it.
class InputTextField : public kit::TextField
{
    Q_OBJECT
public:
    // Remembers its height as the typing field height, then builds itself.
    explicit InputTextField(const QRectF &frame = QRectF());

    // The height of the last field made; the screen and the rectangles below use it.
    static double typingFieldHeight() { return typingFieldHeight_; }

    QRectF textRectForBounds(const QRectF &bounds) const override;
    QRectF editingRectForBounds(const QRectF &bounds) const override;
    QRectF rightViewRectForBounds(const QRectF &bounds) const override;

private:
    void build();
    static double margin();

    static inline double typingFieldHeight_ = 0;
};
