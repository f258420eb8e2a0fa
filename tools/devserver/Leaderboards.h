#pragma once

#include "devserver/Http.h"

#include <QDate>
#include <QHash>

namespace devserver {

class Store;

namespace leaderboards {

// The time a board covers: all time, or one calendar month (UTC).
struct Period
{
    bool allTime = true;
    int monthsAgo = 0; // 0: the current month
    qint64 from = 0;   // seconds since 1970, inclusive
    qint64 until = 0;  // seconds since 1970, exclusive

    static Period month(const QDate &firstDay, const QDate &today);
};

// What a board counts: a target language (0: all) over a period.
struct Counting
{
    int language = 0;
    Period period;
    QDate today; // the current UTC day; seeded months are counted back from it
};

// Points per account: the scores of finished ("done") learning-unit logs plus seeded monthly totals.
// onlyAccount, when set, limits the work to that account.
QHash<qint64, qint64> points(Store &store, const Counting &counting, qint64 onlyAccount = 0);
// The longest run of consecutive UTC days with a finished log, per account; for a seeded player the
// longer of that and the seeded months' runs.
QHash<qint64, qint64> streaks(Store &store, const Counting &counting, qint64 onlyAccount = 0);

Reply users(Store &store, const Request &request);
Reply countries(Store &store, const Request &request);

} // namespace leaderboards
} // namespace devserver
