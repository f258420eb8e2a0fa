#pragma once

#include "kit/text/Label.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

// Labels in the app's manner: made in one call with auto-shrink on, measured, cross-faded to a
// new text and popped. Main thread only.
namespace IOUtilities {

// The smallest share of its font size an auto-shrinking label's text may shrink to.
inline constexpr double kDefaultMinimumScaleFactor = 0.5;

void enableAutoshrink(kit::Label *label);
// Lets the text shrink to fit the label's width, down to `factor` of its font size.
void enableAutoshrinkWithScaleFactor(kit::Label *label, double factor);

// --- Constructors: a label of the class asked for (kit::Label unless said; DefaultLabel gets its
// alignment), with the text and auto-shrink on. The caller adds it to a superview.
template <class L = kit::Label>
L *labelWithText(const QString &text, const QRectF &frame)
{
    L *label = viewWithFrame<L>(frame);
    label->setText(text);
    enableAutoshrink(label);
    return label;
}
template <class L = kit::Label>
L *labelWithText(const QString &text, const QSizeF &size)
{
    return labelWithText<L>(text, QRectF(QPointF(), size));
}
template <class L = kit::Label>
L *labelWithText(const QString &text)
{
    return labelWithText<L>(text, QRectF());
}
template <class L = kit::Label>
L *label()
{
    return labelWithText<L>(QString(), QRectF());
}
template <class L = kit::Label>
L *labelWithSize(const QSizeF &size)
{
    return labelWithText<L>(QString(), QRectF(QPointF(), size));
}
template <class L = kit::Label>
L *labelWithFrame(const QRectF &frame)
{
    return labelWithText<L>(QString(), frame);
}

// The size of the label's text in its font (unshrunk, one line); a zero size without text.
QSizeF getTextSize(const kit::Label *label);
// Sets the text inside the standard cross dissolve of the label.
void transitionWithText(kit::Label *label, const QString &text);
// Grows the text by 40 points (80 on a pad) around the middle of the text itself and back, over
// 0.3 s each way. Does nothing while any animation of the label runs, or for a label of no width.
void pop(kit::Label *label);

} // namespace IOUtilities
