/*
 * Reads kit's clock afresh on each call and looks for the day as whole, exactly matching text in
 * the list.
 */
#include "toolkit/foundation/ArrayKVXUtilities.h"

#include "kit/foundation/Clock.h"

namespace {
QString today() { return kit::Clock::shared().currentDateTime().date().toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

namespace KVXUtilities {

bool containsTodayDate(const QStringList &array) { return array.contains(today()); }

bool containsTodayDate(const QVariantList &array) { return array.contains(QVariant(today())); }

} // namespace KVXUtilities
