#pragma once

#include <QStringList>
#include <QVariant>

// The app's own array checks.
namespace KVXUtilities {

// Whether today's date, as "yyyy-MM-dd" in the device's time zone, is among the texts.
bool containsTodayDate(const QStringList &array);
bool containsTodayDate(const QVariantList &array);

} // namespace KVXUtilities
