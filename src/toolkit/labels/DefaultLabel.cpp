/*
 * Aligns the label once while it is built and again on each setRTL.
 */
#include "toolkit/labels/DefaultLabel.h"

#include "store/MultiLang.h"

DefaultLabel::DefaultLabel(const QRectF &frame) : kit::Label(frame) { setRTL(); }

void DefaultLabel::setRTL()
{
    setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
}
