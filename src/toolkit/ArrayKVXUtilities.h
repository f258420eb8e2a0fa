#pragma once

#include "toolkit/ArrayIOUtilities.h"

#include <QStringList>
#include <QVariant>

// The app's own array checks, and the app's setters applied to a group of labels and buttons
// (other elements are skipped; main thread only).
namespace KVXUtilities {

// Whether today's date, as "yyyy-MM-dd" in the device's time zone, is among the texts.
bool containsTodayDate(const QStringList &array);
bool containsTodayDate(const QVariantList &array);


// Every DefaultLabel and DefaultButton re-aligns itself to the mother language's direction.
void updateRTL(const QList<QObject *> &array);
// Every label and button (its title) gets the font change; auto-shrink comes on with it.
void setRegularFont(const QList<QObject *> &array);
void setLightFont(const QList<QObject *> &array);
void setFontWithStyle(const QList<QObject *> &array, int style);

template <IOUtilities::ObjectPointerRange R>
void updateRTL(const R &array)
{
    updateRTL(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setRegularFont(const R &array)
{
    setRegularFont(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setLightFont(const R &array)
{
    setLightFont(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setFontWithStyle(const R &array, int style)
{
    setFontWithStyle(IOUtilities::detail::objects(array), style);
}

} // namespace KVXUtilities
