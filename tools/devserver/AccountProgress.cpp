// The progress half of AccountBook: profiles, learning-unit logs, completions and time spent, as
// the app's payloads bring them and as the account replies give them back.

#include "devserver/AccountBook.h"
#include "devserver/RowValues.h"
#include "devserver/Leaderboards.h"

#include <QDate>
#include <QMap>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <unordered_map>

namespace devserver {

namespace {

// Fixed-width digits make text order the same as day order. kProfileUpdate relies on this when it
// compares streak_date values as plain strings.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The store's SQLite predates upserts: each merge is an insert that is ignored when the row
// exists, then an update of that row. Both take the same numbered values (?1 ...).
const QString kProfileInsert = QStringLiteral(
    "INSERT OR IGNORE INTO profile (account_id, target_language_id, difficulty, score, level, streak_date, streak_count, "
    "streak_record, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
// How a stored profile takes in another copy of itself: the difficulty of the later-updated copy,
// the streak of the later streak day, the larger record and level, the first creation and the last
// update. %1 is how the points combine.
const QString kProfileUpdate = QStringLiteral(
    "UPDATE profile SET "
    "difficulty = CASE WHEN ?3 IS NOT NULL AND (difficulty IS NULL OR coalesce(?10, 0) >= coalesce(updated_at, 0)) THEN ?3 "
    "ELSE difficulty END, score = %1, level = max(level, ?5), "
    "streak_count = CASE WHEN ?6 IS NOT NULL AND (streak_date IS NULL OR ?6 >= streak_date) THEN ?7 ELSE streak_count END, "
    "streak_date = CASE WHEN ?6 IS NOT NULL AND (streak_date IS NULL OR ?6 >= streak_date) THEN ?6 ELSE streak_date END, "
    "streak_record = max(streak_record, ?8, ?7), "
    "created_at = coalesce(min(created_at, ?9), created_at, ?9), updated_at = coalesce(max(updated_at, ?10), ?10, updated_at) "
    "WHERE account_id = ?1 AND target_language_id = ?2");

// Being ignored for an existing row depends on the table holding (account_id, target_language_id,
// kind, unit_id) unique, the four columns the update's WHERE names. Lessons and vocabularies share
// this table and are told apart by kind alone.
const QString kUnitInsert = QStringLiteral(
    "INSERT OR IGNORE INTO unit_completed (account_id, target_language_id, kind, unit_id, started_count, finished_count, "
    "stars_beginner, stars_intermediate, stars_advanced) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
// Each column takes its own maximum, so a repeated or older payload changes nothing: started 3,
// finished 2 stored against 2 and 2 arriving stays 3 and 2. SQLite's two-argument max() yields
// NULL when either side is NULL, so callers bind 0 for an absent count.
const QString kUnitUpdate = QStringLiteral(
    "UPDATE unit_completed SET started_count = max(started_count, ?5), finished_count = max(finished_count, ?6), "
    "stars_beginner = max(stars_beginner, ?7), stars_intermediate = max(stars_intermediate, ?8), "
    "stars_advanced = max(stars_advanced, ?9) WHERE account_id = ?1 AND target_language_id = ?2 AND kind = ?3 AND unit_id = ?4");
// The date is stored as a text key exactly as it is bound. Two spellings of one day would make two
// rows.
const QString kPeriodicInsert = QStringLiteral(
    "INSERT OR IGNORE INTO periodic_completed (account_id, target_language_id, kind, date, finished_count) VALUES (?1, ?2, ?3, ?4, ?5)");
// The count is a running total, not an increment; adding it instead would inflate it each time the
// same payload came in.
const QString kPeriodicUpdate = QStringLiteral(
    "UPDATE periodic_completed SET finished_count = max(finished_count, ?5) "
    "WHERE account_id = ?1 AND target_language_id = ?2 AND kind = ?3 AND date = ?4");
// One row per language, category and difficulty. Values ?5 to ?7 are the running totals that the
// update compares.
const QString kTimeSpentInsert = QStringLiteral(
    "INSERT OR IGNORE INTO time_spent (account_id, target_language_id, category_id, difficulty, lessons, conversations, "
    "vocabularies) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
// The three totals grow independently, so the merged row can hold lessons from one copy and
// conversations from another.
const QString kTimeSpentUpdate = QStringLiteral(
    "UPDATE time_spent SET lessons = max(lessons, ?5), conversations = max(conversations, ?6), vocabularies = max(vocabularies, ?7) "
    "WHERE account_id = ?1 AND target_language_id = ?2 AND category_id = ?3 AND difficulty = ?4");

// The first five values identify an attempt: account, language, unit type, unit id and start time.
// The same unit begun at another time is a new row, while the same start time leads to kLogUpdate.
// received_at is this server's clock, the other times come from the payload.
const QString kLogInsert = QStringLiteral(
    "INSERT OR IGNORE INTO learning_unit_log (account_id, target_language_id, unit_type, unit_id, created_at, updated_at, stars, "
    "score, time_spent, quiz_index, difficulty, rating, done, failed, duplicated, timezone, received_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
// A later copy of an attempt replaces the earlier one; an older copy that arrives late (a sync
// that was under way while the finished log went up by itself) does not.
const QString kLogUpdate = QStringLiteral(
    "UPDATE learning_unit_log SET updated_at = ?6, stars = ?7, score = ?8, time_spent = ?9, quiz_index = ?10, difficulty = ?11, "
    "rating = ?12, done = ?13, failed = ?14, duplicated = ?15, timezone = ?16, received_at = ?17 "
    "WHERE account_id = ?1 AND target_language_id = ?2 AND unit_type = ?3 AND unit_id = ?4 AND created_at = ?5 "
    "AND coalesce(?6, ?5) >= coalesce(updated_at, created_at)");
// The same attempt under two accounts: where(the other copy) names it.
const QString kSameAttempt = QStringLiteral(
    "other.target_language_id = learning_unit_log.target_language_id AND other.unit_type = learning_unit_log.unit_type AND "
    "other.unit_id = learning_unit_log.unit_id AND other.created_at = learning_unit_log.created_at");

// Learning-unit type codes of the logs.
enum UnitType { Lesson = 0, DailyLesson = 1, WeeklyLesson = 2, Vocabulary = 4 };

// The order is shared by UnitCounts::stars, the result of starsIndexOf and parameters ?7 to ?9 of
// the unit statements. Reordering the names here without the others would store stars under the
// wrong difficulty.
const std::array<QString, 3> kStarColumns{QStringLiteral("stars_beginner"), QStringLiteral("stars_intermediate"),
                                          QStringLiteral("stars_advanced")};

// The stars column of a difficulty (0 and 1 beginner, 2 intermediate, 3 advanced); -1 for others.
int starsIndexOf(qint64 difficulty) { return difficulty >= 0 && difficulty <= 3 ? int(qMax<qint64>(difficulty, 1) - 1) : -1; }

// The counts of one lesson or vocabulary, whichever map holds it. The zero defaults matter: a
// map's operator[] creates an entry that keepLarger can then fill as if it were an insert.
struct UnitCounts
{
    qint64 started = 0;
    qint64 finished = 0;
    // Best stars by difficulty, in the order of kStarColumns.
    std::array<qint64, 3> stars{};

    // Merges field by field, so the order of merging does not matter and merging the same counts
    // twice has no effect. For example 3 started, 2 finished, stars {2,0,0} with 2 started, 2
    // finished, stars {1,3,0} gives 3, 2 and {2,3,0}.
    void keepLarger(const UnitCounts &other)
    {
        started = qMax(started, other.started);
        finished = qMax(finished, other.finished);
        for (size_t i = 0; i < stars.size(); ++i)
            stars[i] = qMax(stars[i], other.stars[i]);
    }
};

// The completed progress of one language.
struct LanguageProgress
{
    // Keyed by unit id. QMap keeps its keys sorted, which gives the reply lists a stable order.
    QMap<qint64, UnitCounts> lessons;
    QMap<qint64, UnitCounts> vocabularies;
    // Day, written without leading zeros, to finished count. The keys sort as text, so "2024-10-1"
    // comes before "2024-9-30" in the reply.
    QMap<QString, qint64> daily;
    // Keyed by the weekly lesson's id just as the log or completion record spells it; no date is
    // parsed.
    QMap<QString, qint64> weekly;
    // Filled from conversation_item_recorded alone, since the logs add nothing to it.
    QMap<qint64, QList<qint64>> conversations; // dialogue id -> sentence ids
};

// Turns a zone name from a payload or the database into a usable zone. An empty name and one Qt
// does not know both give the fallback, so callers get a valid zone as long as the fallback is
// valid.
QTimeZone zoneNamed(const QString &name, const QTimeZone &fallback)
{
    if (name.isEmpty())
        return fallback;
    const QTimeZone zone(name.toUtf8());
    return zone.isValid() ? zone : fallback;
}

// A daily lesson's log names its day "yyyy-MM-dd"; its completion record "y-M-d".
QString dailyKeyOfLogUnit(const QString &unitId)
{
    // Rewrites "2024-03-05" as "2024-3-5", the spelling under which the completion records are
    // keyed; with the zeros kept, one day would appear twice in the merged progress. Text that is
    // not such a day gives an empty string, which logSumsOf skips.
    const QDate day = QDate::fromString(unitId, kDayFormat);
    return day.isValid() ? QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()) : QString();
}

// The account's logs summed in one pass over them, the reply of a sync that stored thousands of
// them reads them once: the completions they show (by language), the points of the recent ones by
// language and day (each on the day of its own time zone, the account's when it sent none: the day
// the app added them on), and all their points by language.
struct LogSums
{
    // Counted from the logs alone. progressOf later merges them with the stored completion
    // records.
    QMap<qint64, LanguageProgress> completions;
    // Language, then local day, then points. It can hold a day or two more than the seven that
    // profilesForm shows, because the reading window is wider.
    QMap<qint64, QMap<QDate, qint64>> recentPoints;
    // Includes logs of unit types that have no completions, and attempts that were not finished.
    QMap<qint64, qint64> points;
};

// Reads the account's logs row by row and fills the three sums as it goes. Only the recent points
// need a second step, in which the quarter-hour totals are assigned to local days.
LogSums logSumsOf(Store &store, qint64 account, const QTimeZone &accountZone)
{
    LogSums sums;
    // Nine days are enough for the seven days of the reply in any pair of zones. With the account
    // at UTC-12 at the very end of its day and a log zone at UTC+14, the oldest day shown began 8
    // days and 2 hours ago. A narrower window would cut points off that day.
    const double since = nowSeconds() - 9 * 86400.0;
    // The recent points are summed by the quarter hour first: every time zone's offset is a whole
    // number of quarter hours, so each quarter hour lies on one local day.
    constexpr qint64 kQuarterHour = 900;
    // The key of one bucket of points. The zone stays the name as sent (empty when there was
    // none), so that the costlier QTimeZone is built once per bucket and not once per log.
    struct Quarter
    {
        qint64 language;
        QString zone;
        qint64 quarter;
        // Compares the same three fields that the hash below combines, which the map needs to find
        // an existing bucket.
        bool operator==(const Quarter &other) const = default;
    };
    struct QuarterHash
    {
        // std::unordered_map calls this with the key alone, so the seed keeps its default of 0.
        size_t operator()(const Quarter &key, size_t seed = 0) const { return qHashMulti(seed, key.language, key.zone, key.quarter); }
    };
    std::unordered_map<Quarter, qint64, QuarterHash> quarters;
    QHash<QString, QString> dailyKeys; // a daily lesson's day, read once per day
    store.forEachRow(
        QStringLiteral("SELECT target_language_id, unit_type, unit_id, difficulty, done, stars, score, timezone, "
                       "coalesce(updated_at, created_at) FROM learning_unit_log WHERE account_id = ?"),
        {account}, [&](const sqlite::Row &row) {
            // The numbers passed to row are positions in the SELECT list above; a column added or
            // moved there must be followed here.
            const qint64 language = row.integer(0);
            const qint64 unitType = row.integer(1);
            const QString unitId = row.text(2).value_or(QString());
            const bool done = row.integer(4) != 0;
            // The score is counted before the unit type is looked at, so points of other kinds of
            // unit still reach the totals and the recent days. An attempt falls into a bucket by
            // its last update, or by its start when it has none: 1700000500 divided by 900 gives
            // bucket 1888889.
            const qint64 score = row.integer(6);
            sums.points[language] += score;
            if (const double at = row.real(8); at >= since)
                quarters[Quarter{language, row.text(7).value_or(QString()), qint64(at / double(kQuarterHour))}] += score;
            if (unitType != Lesson && unitType != DailyLesson && unitType != WeeklyLesson && unitType != Vocabulary)
                return true;
            // Fetched after the type filter, so that a language with nothing but other unit types
            // gets points but no completions entry.
            LanguageProgress &progress = sums.completions[language];
            switch (unitType) {
            case Lesson:
            case Vocabulary: {
                // The conversion reports failure through this flag; the returned 0 alone could not
                // be told from a real id 0.
                bool numeric = false;
                const qint64 id = unitId.toLongLong(&numeric);
                if (!numeric) // the first-run tutorial ("tutorial") has no completion record
                    break;
                // Each log is one start, a done one is also a finish, and stars count only when
                // done. Two logs of lesson 12 at difficulty 2, one abandoned with 3 stars and one
                // done with 2, give started 2, finished 1 and stars[1] = 2. A difficulty outside 0
                // to 3 still counts as a start or finish but sets no stars.
                UnitCounts &counts = (unitType == Lesson ? progress.lessons : progress.vocabularies)[id];
                ++counts.started;
                counts.finished += done ? 1 : 0;
                // A NULL difficulty counts as 0 (beginner).
                if (const int stars = starsIndexOf(row.integer(3)); stars >= 0)
                    counts.stars[size_t(stars)] = qMax(counts.stars[size_t(stars)], done ? row.integer(5) : 0);
                break;
            }
            case DailyLesson: {
                // The cache also keeps the empty result of an id that is not a day, so a malformed
                // id is parsed once as well.
                auto key = dailyKeys.constFind(unitId);
                if (key == dailyKeys.constEnd())
                    key = dailyKeys.insert(unitId, dailyKeyOfLogUnit(unitId));
                // Unlike lessons, a daily lesson has no started count, so an unfinished attempt
                // leaves no trace here.
                if (!key->isEmpty() && done)
                    ++progress.daily[*key];
                break;
            }
            case WeeklyLesson:
                // The unit id itself is the key, and so has to match the date text of the weekly
                // completion records for the two to merge.
                if (done)
                    ++progress.weekly[unitId];
                break;
            }
            return true;
        });
    // A bucket's day is the local date of its first second. Bucket 1888889 starts at 1700000100,
    // which is 22:15 UTC: it counts for that day in UTC but for the next one in a zone two hours
    // ahead. The map's arbitrary order does no harm because the buckets are only added up.
    for (const auto &[key, points] : quarters) {
        const QTimeZone zone = zoneNamed(key.zone, accountZone);
        sums.recentPoints[key.language][QDateTime::fromSecsSinceEpoch(key.quarter * kQuarterHour, zone).date()] += points;
    }
    return sums;
}

// The completions of an account: those the payloads carried, each count and star raised to what
// the account's logs show (`fromLogs`). The app sends its completion records only now and then
// (with a new guest, once after an update) but every attempt as a log; without the logs an account
// reply would put back older counts and stars over the app's newer ones.
QMap<qint64, LanguageProgress> progressOf(Store &store, qint64 account, const QMap<qint64, LanguageProgress> &fromLogs)
{
    // Starts from the three stored tables and merges the logs in at the end. Since the merges of
    // counts take the larger value, the sources could be read in another order with the same
    // counts.
    QMap<qint64, LanguageProgress> progress;
    for (const SQLRow &row : store.query(QStringLiteral("SELECT * FROM unit_completed WHERE account_id = ?"), {account})) {
        LanguageProgress &language = progress[row.value(QStringLiteral("target_language_id")).toLongLong()];
        // Every kind other than "lesson" is taken as vocabulary, so a new kind of unit would need
        // its own branch here. storeCompleted writes the matching words.
        auto &units = row.value(QStringLiteral("kind")) == QLatin1String("lesson") ? language.lessons : language.vocabularies;
        UnitCounts counts;
        counts.started = row.value(QStringLiteral("started_count")).toLongLong();
        counts.finished = row.value(QStringLiteral("finished_count")).toLongLong();
        for (size_t i = 0; i < kStarColumns.size(); ++i)
            counts.stars[i] = row.value(kStarColumns[i]).toLongLong();
        // operator[] makes a zeroed entry for a unit seen for the first time, and keepLarger then
        // raises it to the stored counts.
        units[row.value(QStringLiteral("unit_id")).toLongLong()].keepLarger(counts);
    }
    for (const SQLRow &row : store.query(QStringLiteral("SELECT * FROM periodic_completed WHERE account_id = ?"), {account})) {
        LanguageProgress &language = progress[row.value(QStringLiteral("target_language_id")).toLongLong()];
        // The reference points into the daily or weekly map and creates the day at 0 if it is new.
        // Any kind other than "daily" goes to weekly.
        qint64 &count = (row.value(QStringLiteral("kind")) == QLatin1String("daily") ? language.daily
                                                                                   : language.weekly)[row.value(QStringLiteral("date"))];
        count = qMax(count, row.value(QStringLiteral("finished_count")).toLongLong());
    }
    // The ordering decides the order of the sentence ids in the reply, since they are appended to
    // a list as they come.
    for (const SQLRow &row : store.query(QStringLiteral("SELECT * FROM conversation_item_recorded WHERE account_id = ? "
                                                        "ORDER BY dialogue_id, item_id"),
                                         {account}))
        progress[row.value(QStringLiteral("target_language_id")).toLongLong()]
            .conversations[row.value(QStringLiteral("dialogue_id")).toLongLong()]
            .append(row.value(QStringLiteral("item_id")).toLongLong());

    // The larger count is kept and not the sum, because an attempt can be in both the records and
    // the logs. A record of 5 finishes against 3 logged stays 5, against 7 logged becomes 7. Units
    // or languages known from one source alone are kept as they are.
    for (auto it = fromLogs.constBegin(); it != fromLogs.constEnd(); ++it) {
        LanguageProgress &language = progress[it.key()];
        for (auto unit = it->lessons.constBegin(); unit != it->lessons.constEnd(); ++unit)
            language.lessons[unit.key()].keepLarger(unit.value());
        for (auto unit = it->vocabularies.constBegin(); unit != it->vocabularies.constEnd(); ++unit)
            language.vocabularies[unit.key()].keepLarger(unit.value());
        for (auto day = it->daily.constBegin(); day != it->daily.constEnd(); ++day)
            language.daily[day.key()] = qMax(language.daily.value(day.key()), day.value());
        for (auto week = it->weekly.constBegin(); week != it->weekly.constEnd(); ++week)
            language.weekly[week.key()] = qMax(language.weekly.value(week.key()), week.value());
    }
    return progress;
}

// Lessons and vocabularies differ here only in the name of their id field. The field names are
// those storeCompleted reads, so a reply sent back as a payload merges without changing anything.
QJsonArray unitsForm(const QMap<qint64, UnitCounts> &units, qint64 language, const QString &idKey)
{
    QJsonArray list;
    for (auto it = units.constBegin(); it != units.constEnd(); ++it) {
        QJsonObject entry{{QStringLiteral("target_language_id"), language},
                          {idKey, it.key()},
                          {QStringLiteral("started_count"), it->started},
                          {QStringLiteral("finished_count"), it->finished}};
        // Writes one field per difficulty, zeros included, so an entry has the three star fields
        // even when no stars were earned.
        for (size_t i = 0; i < kStarColumns.size(); ++i)
            entry.insert(kStarColumns[i], it->stars[i]);
        list.append(entry);
    }
    return list;
}

// The key goes out as "date" unchanged, for daily and weekly lessons alike, and storeCompleted
// takes it back under the same name.
QJsonArray periodicForm(const QMap<QString, qint64> &lessons, qint64 language)
{
    QJsonArray list;
    for (auto it = lessons.constBegin(); it != lessons.constEnd(); ++it)
        list.append(QJsonObject{{QStringLiteral("target_language_id"), language},
                                {QStringLiteral("date"), it.key()},
                                {QStringLiteral("finished_count"), it.value()}});
    return list;
}

// Builds the progress object of one profile. The five lists are present even when empty, as for a
// language without any progress. There is no learning_unit_logs key, so storeProfile treats such
// an object as completions when it comes back.
QJsonObject progressForm(const LanguageProgress &progress, qint64 language)
{
    QJsonArray conversations;
    for (auto it = progress.conversations.constBegin(); it != progress.conversations.constEnd(); ++it) {
        QJsonArray items;
        for (qint64 item : it.value())
            items.append(item);
        conversations.append(QJsonObject{{QStringLiteral("target_language_id"), language},
                                         {QStringLiteral("dialogue_id"), it.key()},
                                         {QStringLiteral("items"), items}});
    }
    return QJsonObject{
        {QStringLiteral("lessons_completed"), unitsForm(progress.lessons, language, QStringLiteral("lesson_id"))},
        {QStringLiteral("vocabularies_completed"), unitsForm(progress.vocabularies, language, QStringLiteral("vocabulary_id"))},
        {QStringLiteral("daily_lessons_completed"), periodicForm(progress.daily, language)},
        {QStringLiteral("weekly_lessons_completed"), periodicForm(progress.weekly, language)},
        {QStringLiteral("conversation_items_recorded"), conversations},
    };
}

} // namespace

// Merges one profile of a payload into the account, then the time spent and progress nested in it.
// The fields are read before the check for a language, so that reading also checks the rest of a
// profile that cannot be stored.
void AccountBook::storeProfile(qint64 account, const Fields &profile, const QString &timeZone)
{
    const std::optional<qint64> language = profile.integer(QStringLiteral("target_language_id"), true);
    const std::optional<qint64> difficulty = profile.integer(QStringLiteral("difficulty"));
    // An absent score, count or record is bound as 0 and an absent level as 1. NULL would make
    // SQLite's max() return NULL and wipe the stored value, while these defaults simply lose the
    // comparison.
    const std::optional<qint64> score = profile.integer(QStringLiteral("score"));
    const std::optional<qint64> level = profile.integer(QStringLiteral("level"));
    // The streak count is taken over only together with its day. A count of 1 on a later day
    // replaces a stored 4, because the streak was broken, while streak_record keeps the 4. The
    // count can also raise the record by itself, since both enter the same max().
    const std::optional<qint64> streakCount = profile.integer(QStringLiteral("streak_count"));
    const std::optional<qint64> streakRecord = profile.integer(QStringLiteral("streak_record"));
    // Times stay NULL when absent. In the update min() and max() then give NULL and coalesce falls
    // back to the side that has a value: stored 100 against a missing created_at remains 100.
    const std::optional<double> createdAt = profile.number(QStringLiteral("created_at"));
    const std::optional<double> updatedAt = profile.number(QStringLiteral("updated_at"));
    std::optional<QString> streakDate = profile.text(QStringLiteral("streak_date"));
    // A day in another format would spoil the text comparison in kProfileUpdate. It is reported
    // and then treated as absent, which leaves the stored streak day and count alone without
    // losing the rest of the profile.
    if (streakDate && !QDate::fromString(*streakDate, kDayFormat).isValid()) {
        profile.problems().add(profile.pathOf(QStringLiteral("streak_date")), QStringLiteral("not a yyyy-MM-dd day"));
        streakDate.reset();
    }
    profile.array(QStringLiteral("streak_days")); // only checked: the account's days come from its logs
    // The language is part of the key of every row written below, and the nested entries fall back
    // on it.
    if (!language)
        return;
    // The points only grow: a device that has not yet heard of points earned elsewhere sends fewer.
    merge(kProfileInsert, kProfileUpdate.arg(QStringLiteral("max(score, ?4)")),
          {account, *language, orNull(difficulty), score.value_or(0), level.value_or(1), orNull(streakDate), streakCount.value_or(0),
         streakRecord.value_or(0), orNull(createdAt), orNull(updatedAt)});

    // These entries are merged whether or not the payload carries a progress object.
    for (const Fields &entry : profile.objects(QStringLiteral("time_spent")))
        storeTimeSpent(account, *language, entry);
    // Logs and completion lists are alternatives: once the learning_unit_logs key is there,
    // completion lists beside it are not read. The replies still show those completions, because
    // progressOf derives counts from the logs.
    if (const std::optional<Fields> progress = profile.object(QStringLiteral("progress"))) {
        if (progress->has(QStringLiteral("learning_unit_logs"))) {
            for (const Fields &log : progress->objects(QStringLiteral("learning_unit_logs")))
                storeLog(account, log, language, timeZone);
        } else {
            storeCompleted(account, *language, *progress);
        }
    }
}

// Merges one entry of time spent. Category and difficulty are required because they are part of
// the row's key.
void AccountBook::storeTimeSpent(qint64 account, qint64 language, const Fields &entry)
{
    const std::optional<qint64> category = entry.integer(QStringLiteral("category_id"), true);
    const std::optional<qint64> difficulty = entry.integer(QStringLiteral("difficulty"), true);
    // An entry may name its own language; the profile's language applies only when it does not.
    const qint64 entryLanguage = entry.integer(QStringLiteral("target_language_id")).value_or(language);
    // A missing total becomes 0, which can never lower the stored one.
    const double lessons = entry.number(QStringLiteral("lessons")).value_or(0);
    const double conversations = entry.number(QStringLiteral("conversations")).value_or(0);
    const double vocabularies = entry.number(QStringLiteral("vocabularies")).value_or(0);
    if (!category || !difficulty)
        return;
    merge(kTimeSpentInsert, kTimeSpentUpdate, {account, entryLanguage, *category, *difficulty, lessons, conversations, vocabularies});
}

// Stores the five completion lists of a progress object. Each entry stands alone: one without its
// id is passed over and the following ones are still stored.
void AccountBook::storeCompleted(qint64 account, qint64 language, const Fields &progress)
{
    // Serves lessons and vocabularies, which share a table. The list is built in the order of ?1
    // to ?9 in kUnitInsert, the three star values last.
    const auto storeUnits = [&](const QString &listKey, const QString &kind, const QString &idKey) {
        for (const Fields &entry : progress.objects(listKey)) {
            // The values are read even when the id is missing, so the entry's other fields are
            // checked too. The NULL put in its place never reaches the database, as the merge runs
            // only with an id.
            const std::optional<qint64> unit = entry.integer(idKey, true);
            QVariantList values{account, entry.integer(QStringLiteral("target_language_id")).value_or(language), kind, orNull(unit),
                                entry.integer(QStringLiteral("started_count")).value_or(0),
                                entry.integer(QStringLiteral("finished_count")).value_or(0)};
            for (const QString &stars : kStarColumns)
                values << entry.integer(stars).value_or(0);
            if (unit)
                merge(kUnitInsert, kUnitUpdate, values);
        }
    };
    const auto storePeriodic = [&](const QString &listKey, const QString &kind) {
        for (const Fields &entry : progress.objects(listKey)) {
            // Taken as an identifier and not parsed as a day, since weekly lessons use the same
            // field. A daily date has to be spelled like the result of dailyKeyOfLogUnit to merge
            // with the logs.
            const std::optional<QString> date = entry.identifier(QStringLiteral("date"), true);
            const qint64 finished = entry.integer(QStringLiteral("finished_count")).value_or(0);
            const qint64 entryLanguage = entry.integer(QStringLiteral("target_language_id")).value_or(language);
            if (date)
                merge(kPeriodicInsert, kPeriodicUpdate, {account, entryLanguage, kind, *date, finished});
        }
    };
    // The kind words are stored in the rows and compared again in progressOf; changing one here
    // would move existing rows into the wrong list.
    storeUnits(QStringLiteral("lessons_completed"), QStringLiteral("lesson"), QStringLiteral("lesson_id"));
    storeUnits(QStringLiteral("vocabularies_completed"), QStringLiteral("vocabulary"), QStringLiteral("vocabulary_id"));
    storePeriodic(QStringLiteral("daily_lessons_completed"), QStringLiteral("daily"));
    storePeriodic(QStringLiteral("weekly_lessons_completed"), QStringLiteral("weekly"));
    for (const Fields &entry : progress.objects(QStringLiteral("conversation_items_recorded"))) {
        const std::optional<qint64> dialogue = entry.integer(QStringLiteral("dialogue_id"), true);
        const qint64 entryLanguage = entry.integer(QStringLiteral("target_language_id")).value_or(language);
        // Read before the dialogue check, so that a malformed item list is examined even when the
        // dialogue id is missing.
        const QList<qint64> items = entry.integers(QStringLiteral("items"));
        if (!dialogue)
            continue;
        // A recorded sentence is a plain fact with no count, so inserting and ignoring duplicates
        // is the whole merge. Items missing from a later payload are not removed.
        for (qint64 item : items)
            run(QStringLiteral("INSERT OR IGNORE INTO conversation_item_recorded (account_id, target_language_id, dialogue_id, item_id) "
                               "VALUES (?, ?, ?, ?)"),
                {account, entryLanguage, *dialogue, item});
    }
}

// Stores one attempt. The caller gives the language of the surrounding profile if there is one; a
// log's own language takes precedence. The time zone applies to the attempt as a whole and decides
// later on which day its points fall.
void AccountBook::storeLog(qint64 account, const Fields &log, std::optional<qint64> language, const QString &timeZone)
{
    std::optional<qint64> logLanguage = log.integer(QStringLiteral("target_language_id"));
    if (!logLanguage)
        logLanguage = language;
    // The first read did not require the field, because the caller's language may stand in for it.
    // The problem is therefore recorded here, once neither source has one.
    if (!logLanguage)
        log.problems().add(log.pathOf(QStringLiteral("target_language_id")), QStringLiteral("missing"));
    const std::optional<qint64> unitType = log.integer(QStringLiteral("unit_type"), true);
    const std::optional<QString> unitId = log.identifier(QStringLiteral("unit_id"), true);
    // The start time is part of the attempt's key and is bound as a double without rounding, so
    // the equality test in kLogUpdate finds the row again when the same value is sent twice.
    const std::optional<double> createdAt = log.number(QStringLiteral("created_at"), true);
    // Decides which copy wins, with the start time standing in when absent. With 1060 stored, a
    // copy updated at 1030 changes nothing, and one at 1060 or later overwrites the row. The
    // overwrite is complete: a field missing from the later copy becomes 0 or NULL.
    const std::optional<double> updatedAt = log.number(QStringLiteral("updated_at"));
    const qint64 stars = log.integer(QStringLiteral("stars")).value_or(0);
    const qint64 score = log.integer(QStringLiteral("score")).value_or(0);
    const double timeSpent = log.number(QStringLiteral("time_spent")).value_or(0);
    const std::optional<qint64> quizIndex = log.integer(QStringLiteral("quiz_index"));
    const std::optional<qint64> difficulty = log.integer(QStringLiteral("difficulty"));
    const std::optional<double> rating = log.number(QStringLiteral("rating"));
    const qint64 done = log.integer(QStringLiteral("done")).value_or(0);
    const qint64 failed = log.integer(QStringLiteral("failed")).value_or(0);
    const qint64 duplicated = log.integer(QStringLiteral("duplicated")).value_or(0);
    // Together with the account these four are the row's key, so nothing can be stored without
    // them.
    if (!logLanguage || !unitType || !unitId || !createdAt)
        return;
    const double receivedAt = nowSeconds();
    // Bound straight from the body: a sync stores thousands of logs through these two statements.
    merge(kLogInsert, kLogUpdate, [&](sqlite3_stmt *stmt) {
        // The length is in bytes, so three UTF-16 units are passed as 6. SQLITE_STATIC tells
        // SQLite not to copy the text: unitId and timeZone must stay alive and unchanged until the
        // statement has run, which holds because both outlive the merge call.
        const auto text = [stmt](int index, const QString &value) {
            return sqlite3_bind_text16(stmt, index, value.constData(), int(value.size() * sizeof(QChar)), SQLITE_STATIC);
        };
        // Takes plain integers as well, through their conversion to optional. An empty optional
        // becomes NULL, which keeps an unsent quiz index or difficulty apart from 0.
        const auto integer = [stmt](int index, const std::optional<qint64> &value) {
            return value ? sqlite3_bind_int64(stmt, index, *value) : sqlite3_bind_null(stmt, index);
        };
        const auto real = [stmt](int index, const std::optional<double> &value) {
            return value ? sqlite3_bind_double(stmt, index, *value) : sqlite3_bind_null(stmt, index);
        };
        // The binds run in the order listed, and a failure does not stop the following ones. An
        // empty time zone is bound as NULL; logSumsOf then uses the account's zone for this
        // attempt.
        const int codes[] = {
            integer(1, account),
            integer(2, logLanguage),
            integer(3, unitType),
            text(4, *unitId),
            real(5, createdAt),
            real(6, updatedAt),
            integer(7, stars),
            integer(8, score),
            real(9, timeSpent),
            integer(10, quizIndex),
            integer(11, difficulty),
            real(12, rating),
            integer(13, done),
            integer(14, failed),
            integer(15, duplicated),
            timeZone.isEmpty() ? sqlite3_bind_null(stmt, 16) : text(16, timeZone),
            real(17, receivedAt),
        };
        // One failed bind makes the whole binding report failure. merge may call this function a
        // second time for the update, which works because it only reads the captured values.
        return std::all_of(std::begin(codes), std::end(codes), [](int code) { return code == SQLITE_OK; });
    });
}

// Gives the account a starting profile for a language: no points, level 1 and a streak of one day.
// An existing profile is left untouched, its difficulty included.
void AccountBook::ensureProfile(qint64 account, qint64 language, qint64 difficulty)
{
    // The streak starts on the user's local day. At 23:30 UTC that is already the next day in a
    // zone two hours ahead. Without a usable zone the day is the UTC one.
    const QTimeZone zone = zoneNamed(timeZoneOf(account), QTimeZone::utc());
    // Read once, so that created_at and updated_at of a new profile are equal.
    const double now = nowSeconds();
    run(QStringLiteral("INSERT OR IGNORE INTO profile (account_id, target_language_id, difficulty, score, level, streak_date, "
                       "streak_count, streak_record, created_at, updated_at) VALUES (?, ?, ?, 0, 1, ?, 1, 1, ?, ?)"),
        {account, language, difficulty, QDateTime::currentDateTimeUtc().toTimeZone(zone).date().toString(kDayFormat), now, now});
}

// Tries the insert and updates only if it succeeded without adding a row, which means the key was
// already there. changes() speaks of the latest statement, so nothing may run between the two. One
// list serves both statements because they use the same parameter numbers; a failed insert is not
// followed by an update.
void AccountBook::merge(const QString &insert, const QString &update, const QVariantList &values)
{
    if (run(insert, values) && store_.changes() == 0)
        run(update, values);
}

// The same steps for values bound directly to the statement. The binding may be applied twice,
// once for each statement, so it must not use up what it binds.
void AccountBook::merge(const QString &insert, const QString &update, const Binding &bind)
{
    if (runBound(insert, bind) && store_.changes() == 0)
        runBound(update, bind);
}

// Moves everything a guest has earned into an account, then removes the guest's rows. That last
// step also keeps the points right: with 120 and 50 the account gets 170, and a second call finds
// no guest profile to add again.
void AccountBook::moveProgress(qint64 guest, qint64 account)
{
    // Row by row through the same merges as a payload arriving twice, except for the points: the
    // guest earned them apart from the account, so they add up.
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM profile WHERE account_id = ?"), {guest}))
        merge(kProfileInsert, kProfileUpdate.arg(QStringLiteral("score + ?4")),
              {account, integerOf(row, QStringLiteral("target_language_id")), integerOf(row, QStringLiteral("difficulty")),
               integerOf(row, QStringLiteral("score")), integerOf(row, QStringLiteral("level")), jsonText(row, QStringLiteral("streak_date")).toVariant(),
               integerOf(row, QStringLiteral("streak_count")), integerOf(row, QStringLiteral("streak_record")),
               realOf(row, QStringLiteral("created_at")), realOf(row, QStringLiteral("updated_at"))});
    // Counts take the larger value, so 2 finishes of the guest and 3 of the account stay 3 here.
    // Once the logs have moved as well, progressOf can raise that to the number of distinct
    // attempts logged.
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM unit_completed WHERE account_id = ?"), {guest})) {
        QVariantList values{account, integerOf(row, QStringLiteral("target_language_id")), row.value(QStringLiteral("kind")),
                            integerOf(row, QStringLiteral("unit_id")), integerOf(row, QStringLiteral("started_count")),
                            integerOf(row, QStringLiteral("finished_count"))};
        // Appended in the order of kStarColumns, which matches ?7 to ?9 of the unit statements.
        for (const QString &stars : kStarColumns)
            values << integerOf(row, stars);
        merge(kUnitInsert, kUnitUpdate, values);
    }
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM periodic_completed WHERE account_id = ?"), {guest}))
        merge(kPeriodicInsert, kPeriodicUpdate,
              {account, integerOf(row, QStringLiteral("target_language_id")), row.value(QStringLiteral("kind")), row.value(QStringLiteral("date")),
               integerOf(row, QStringLiteral("finished_count"))});
    // Time spent is not added up either: the larger of the two totals stays for each category and
    // difficulty.
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM time_spent WHERE account_id = ?"), {guest}))
        merge(kTimeSpentInsert, kTimeSpentUpdate,
              {account, integerOf(row, QStringLiteral("target_language_id")), integerOf(row, QStringLiteral("category_id")),
               integerOf(row, QStringLiteral("difficulty")), realOf(row, QStringLiteral("lessons")), realOf(row, QStringLiteral("conversations")),
               realOf(row, QStringLiteral("vocabularies"))});
    // Copies the recorded sentences in one statement, and those the account already has are
    // ignored. The guest's own rows remain until the deletion at the end.
    run(QStringLiteral("INSERT OR IGNORE INTO conversation_item_recorded (account_id, target_language_id, dialogue_id, item_id) "
                       "SELECT ?, target_language_id, dialogue_id, item_id FROM conversation_item_recorded WHERE account_id = ?"),
        {account, guest});
    // The logs move in SQL: their start times are the attempts' keys and must stay exact. Of an
    // attempt both accounts hold, the later copy stays.
    run(QStringLiteral("DELETE FROM learning_unit_log WHERE account_id = ?1 AND EXISTS (SELECT 1 FROM learning_unit_log AS other "
                       "WHERE other.account_id = ?2 AND %1 AND coalesce(other.updated_at, other.created_at) >= "
                       "coalesce(learning_unit_log.updated_at, learning_unit_log.created_at))")
            .arg(kSameAttempt),
        {account, guest});
    // The accounts are swapped here. The statement before removed the account's copy wherever the
    // guest's was as late or later, so an attempt still held by both is one where the account's
    // copy is newer, and the guest's goes. Run first, this one would drop every shared guest copy
    // without comparing times.
    run(QStringLiteral("DELETE FROM learning_unit_log WHERE account_id = ?1 AND EXISTS (SELECT 1 FROM learning_unit_log AS other "
                       "WHERE other.account_id = ?2 AND %1)")
            .arg(kSameAttempt),
        {guest, account});
    // No attempt is left under both accounts at this point, so changing the owner cannot collide
    // with an existing key. The other columns, received_at among them, keep their values.
    run(QStringLiteral("UPDATE learning_unit_log SET account_id = ? WHERE account_id = ?"), {account, guest});
    // Has to come last, since the merges above read these tables. learning_unit_log is not listed
    // because the update has just moved the guest's remaining logs away.
    for (const QString &table : {QStringLiteral("profile"), QStringLiteral("unit_completed"), QStringLiteral("periodic_completed"),
                                 QStringLiteral("conversation_item_recorded"), QStringLiteral("time_spent")})
        run(QStringLiteral("DELETE FROM %1 WHERE account_id = ?").arg(table), {guest});
}

// Builds the profiles of an account reply, one for each row in profile. A language known only from
// logs is not listed. The stored rows are combined with sums from the logs, which are read once
// for all languages.
QJsonArray AccountBook::profilesForm(qint64 account)
{
    const QTimeZone zone = zoneNamed(timeZoneOf(account), QTimeZone::utc());
    // Today by the account's zone sets the seven streak days. The points inside them were assigned
    // by each log's own zone.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
    const LogSums logSums = logSumsOf(store_, account, zone);
    // Needs the completions counted by logSumsOf, so the logs must be summed first.
    const QMap<qint64, LanguageProgress> progress = progressOf(store_, account, logSums.completions);
    const QMap<qint64, QMap<QDate, qint64>> &recentPoints = logSums.recentPoints;
    const QMap<qint64, qint64> &logPoints = logSums.points;
    // Grouped up front, so the loop over the profiles below needs no query per language. The
    // ordering of the query becomes the order inside each list.
    QMap<qint64, QJsonArray> timeSpent;
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM time_spent WHERE account_id = ? "
                                                         "ORDER BY target_language_id, category_id, difficulty"),
                                          {account})) {
        const qint64 language = row.value(QStringLiteral("target_language_id")).toLongLong();
        timeSpent[language].append(QJsonObject{{QStringLiteral("target_language_id"), language},
                                               {QStringLiteral("category_id"), jsonInteger(row, QStringLiteral("category_id"))},
                                               {QStringLiteral("difficulty"), jsonInteger(row, QStringLiteral("difficulty"))},
                                               {QStringLiteral("lessons"), jsonNumber(row, QStringLiteral("lessons"))},
                                               {QStringLiteral("conversations"), jsonNumber(row, QStringLiteral("conversations"))},
                                               {QStringLiteral("vocabularies"), jsonNumber(row, QStringLiteral("vocabularies"))}});
    }

    QJsonArray profiles;
    for (const SQLRow &row : store_.query(QStringLiteral("SELECT * FROM profile WHERE account_id = ? ORDER BY target_language_id"), {account})) {
        const qint64 language = row.value(QStringLiteral("target_language_id")).toLongLong();
        // The current level is repeated on each streak day; no earlier levels are looked up.
        const qint64 level = row.value(QStringLiteral("level")).toLongLong();
        QJsonArray streakDays;
        // Counts down so that the oldest day comes first: if today is the 10th, the entries run
        // from the 4th to the 10th. A day without points is present with a score of 0.
        for (int back = 6; back >= 0; --back) {
            const QDate day = today.addDays(-back);
            streakDays.append(QJsonObject{{QStringLiteral("target_language_id"), language},
                                          {QStringLiteral("date"), day.toString(kDayFormat)},
                                          {QStringLiteral("score"), recentPoints.value(language).value(day)},
                                          {QStringLiteral("level"), level}});
        }
        // The score is the larger of the stored points and the sum of the logs, not both together,
        // as the same points can be in each: 300 stored and 340 logged give 340. A language
        // without time spent or progress gets empty lists.
        profiles.append(QJsonObject{
            {QStringLiteral("target_language_id"), language},
            {QStringLiteral("difficulty"), jsonInteger(row, QStringLiteral("difficulty"))},
            {QStringLiteral("score"), qMax(row.value(QStringLiteral("score")).toLongLong(), logPoints.value(language))},
            {QStringLiteral("level"), level},
            {QStringLiteral("streak_date"), jsonText(row, QStringLiteral("streak_date"))},
            {QStringLiteral("streak_count"), jsonInteger(row, QStringLiteral("streak_count"))},
            {QStringLiteral("streak_record"), jsonInteger(row, QStringLiteral("streak_record"))},
            {QStringLiteral("streak_days"), streakDays},
            {QStringLiteral("time_spent"), timeSpent.value(language)},
            {QStringLiteral("progress"), progressForm(progress.value(language), language)},
            {QStringLiteral("created_at"), jsonNumber(row, QStringLiteral("created_at"))},
            {QStringLiteral("updated_at"), jsonNumber(row, QStringLiteral("updated_at"))},
        });
    }
    return profiles;
}

// Describes an account as another user sees it, for one language. viewer is the account that asks,
// with 0 for none. Returns nothing when no account has this muid or when it has been merged into
// another.
std::optional<QJsonObject> AccountBook::publicProfile(const QString &muid, std::optional<qint64> language, qint64 viewer)
{
    const SQLRows rows = store_.query(QStringLiteral("SELECT * FROM account WHERE muid = ? AND merged_into IS NULL"), {muid});
    if (rows.isEmpty())
        return std::nullopt;
    const SQLRow &row = rows.first();
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    // Without a requested language the account's own target language is shown. It need not have a
    // profile row, which the defaults below allow for.
    const qint64 shown = language.value_or(row.value(QStringLiteral("target_lang")).toLongLong());

    // The languages and points the leaderboards show for the same person: logs and, for a seeded
    // player, its seeded months.
    QJsonArray languages;
    // UNION removes duplicates, so a language with a profile, logs and seeded months is listed
    // once, in ascending order.
    for (const SQLRow &entry : store_.query(QStringLiteral("SELECT target_language_id FROM profile WHERE account_id = ?1 UNION "
                                                           "SELECT target_language_id FROM learning_unit_log WHERE account_id = ?1 UNION "
                                                           "SELECT target_language_id FROM seeded_month WHERE account_id = ?1 ORDER BY 1"),
                                            {id}))
        languages.append(entry.value(QStringLiteral("target_language_id")).toLongLong());
    // Here today is the UTC date and not the account's local day as in profilesForm. Leaderboards
    // compare many accounts, so the same date is used whatever the person's zone.
    leaderboards::Counting counting;
    counting.language = int(shown);
    counting.today = QDateTime::currentDateTimeUtc().date();
    // The result is looked up by account id, and an account without an entry gets 0 points.
    const qint64 points = leaderboards::points(store_, counting, id).value(id);
    const SQLRows profile = store_.query(QStringLiteral("SELECT score, level, streak_count FROM profile WHERE account_id = ? AND "
                                                        "target_language_id = ?"),
                                         {id, shown});
    // With viewer 0 the follow query is not run at all, and the answer is simply false.
    const bool following = viewer != 0
        && !store_.value(QStringLiteral("SELECT 1 FROM follow WHERE follower_id = ? AND followed_id = ?"), {viewer, id}).isEmpty();

    // An empty row stands in when the shown language has no profile. Its values then read as 0, so
    // with 75 leaderboard points the reply has score 75, streak 0 and level 1, the level being
    // raised to its minimum.
    const SQLRow stats = profile.isEmpty() ? SQLRow() : profile.first();
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("muid"), jsonText(row, QStringLiteral("muid"))},
        {QStringLiteral("facebook"), jsonText(row, QStringLiteral("facebook_id"))},
        {QStringLiteral("google"), jsonText(row, QStringLiteral("google_id"))},
        {QStringLiteral("country"), jsonText(row, QStringLiteral("country"))},
        {QStringLiteral("name"), jsonText(row, QStringLiteral("name"))},
        {QStringLiteral("picture"), flagOf(row, QStringLiteral("picture"))},
        {QStringLiteral("following"), following},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("score"), qMax(stats.value(QStringLiteral("score")).toLongLong(), points)},
        {QStringLiteral("level"), qMax<qint64>(stats.value(QStringLiteral("level")).toLongLong(), 1)},
        {QStringLiteral("streak"), stats.value(QStringLiteral("streak_count")).toLongLong()},
    };
}

} // namespace devserver
