#pragma once

#include "kit/text/Label.h"

// A label that follows the reading direction of the mother language: right-aligned while it is
// written right to left, left-aligned otherwise. It reads the direction when made; screens call
// updateRTL when the mother language changes.
class DefaultLabel : public kit::Label
{
    Q_OBJECT
public:
    explicit DefaultLabel(const QRectF &frame = QRectF());

    void setRTL();
    void updateRTL() { setRTL(); }
};
