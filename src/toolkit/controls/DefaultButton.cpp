/*
 * Aligns the button's content once at construction and again on each later setRTL call, reading
 * MultiLang each time.
 */
#include "toolkit/controls/DefaultButton.h"

#include "store/MultiLang.h"

DefaultButton::DefaultButton(const QRectF &frame) : kit::Button(frame) { setRTL(); }

void DefaultButton::setRTL()
{
    setContentHorizontalAlignment(MultiLang::isMotherRTL() ? ContentHorizontalAlignment::Right
                                                           : ContentHorizontalAlignment::Left);
}
