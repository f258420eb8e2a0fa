#pragma once

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

// Buttons in the app's manner: made in one call with the title auto-shrinking, titles and images
// per state, cross-faded changes. Main thread only.
namespace IOUtilities {

// Auto-shrink on the title label.
void enableAutoshrink(kit::Button *button);
void enableAutoshrinkWithScaleFactor(kit::Button *button, double factor);

// --- Constructors: a plain (custom) button of the class asked for (kit::Button unless said;
// DefaultButton gets its alignment) with the text as its normal title and auto-shrink on.
template <class B = kit::Button>
B *buttonWithText(const QString &text, const QRectF &frame)
{
    B *button = viewWithFrame<B>(frame);
    if (!text.isNull())
        button->setTitle(text, kit::Control::Normal);
    enableAutoshrink(button);
    return button;
}
template <class B = kit::Button>
B *buttonWithText(const QString &text, const QSizeF &size)
{
    return buttonWithText<B>(text, QRectF(QPointF(), size));
}
template <class B = kit::Button>
B *buttonWithText(const QString &text)
{
    return buttonWithText<B>(text, QRectF());
}
template <class B = kit::Button>
B *button()
{
    return buttonWithText<B>(QString(), QRectF());
}
template <class B = kit::Button>
B *buttonWithSize(const QSizeF &size)
{
    return buttonWithText<B>(QString(), QRectF(QPointF(), size));
}
template <class B = kit::Button>
B *buttonWithFrame(const QRectF &frame)
{
    return buttonWithText<B>(QString(), frame);
}

void setNormalText(kit::Button *button, const QString &text);
void setSelectedText(kit::Button *button, const QString &text);
void setDisabledText(kit::Button *button, const QString &text);
void setNormalImage(kit::Button *button, const kit::Image &image);
void setSelectedImage(kit::Button *button, const kit::Image &image);
void setDisabledImage(kit::Button *button, const kit::Image &image);

// The size of the title label's text in its font (unshrunk, one line); zero without a title.
QSizeF getCurrentSize(const kit::Button *button);
// Sets the normal title, or the normal image, inside the standard cross dissolve of the button.
void transitionWithText(kit::Button *button, const QString &text);
// The button's normal title gives way to a large white activity indicator, spinning at its centre,
// while what it started runs.
void showActivityIndicatorInsteadOfTitle(kit::Button *button);
void transitionWithImage(kit::Button *button, const kit::Image &image);

} // namespace IOUtilities
