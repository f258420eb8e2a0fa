#pragma once

#include "kit/text/TextField.h"

// The chatbot's typing field: rounded, with its own clear button, its text inset from both sides.
class InputTextField : public kit::TextField
{
    Q_OBJECT
public:
    explicit InputTextField(const QRectF &frame = QRectF());
};
