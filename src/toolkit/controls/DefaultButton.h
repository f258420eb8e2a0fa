#pragma once

#include "kit/controls/Button.h"

// A button whose content follows the reading direction of the mother language: at the right
// while it is written right to left, at the left otherwise. Screens call updateRTL when the
// mother language changes.
class DefaultButton : public kit::Button
{
    Q_OBJECT
public:
    explicit DefaultButton(const QRectF &frame = QRectF());

    void setRTL();
    void updateRTL() { setRTL(); }
};
