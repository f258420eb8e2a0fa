#include "chatbot/InputTextField.h"

InputTextField::InputTextField(const QRectF &frame) : kit::TextField(frame) {}
