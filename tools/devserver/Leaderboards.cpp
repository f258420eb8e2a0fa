/*
 * Builds two leaderboards as JSON, one of players and one of countries, from the learning-unit
 * logs and the seeded monthly figures in the store. The query parameters are parsed one after the
 * other, and the first bad one ends the request with a 400 reply; the accepted values form a
 * Counting. points() or streaks() turns that Counting into a score per account by merging both
 * tables. The handlers then decide who is listed, and rank() sorts, numbers and trims the entries.
 * No scores are kept between requests, so each reply reflects what the store holds at that moment.
 */
#include "devserver/RowValues.h"
#include "devserver/Leaderboards.h"

#include "devserver/Store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace devserver::leaderboards {

namespace {

// Rows beyond this many are left out of a reply; the learner's own row is added wherever it ranks.
constexpr int kMostRows = 100;

// The picture itself is not fetched, only whether there is one: NULL, an empty text and 0 all
// count as none. The country is put in upper case here so that it compares equal to the code from
// countryCode().
const QString kPlayerColumns = QStringLiteral(
    "id, muid, name, upper(country) AS country, facebook_id, google_id, "
    "CASE WHEN picture IS NULL OR picture = '' OR picture = 0 THEN 0 ELSE 1 END AS has_picture");

// Midnight UTC of the day, in seconds since 1970, the unit created_at is compared in.
qint64 dayStart(const QDate &day) { return QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch(); }

// The conditions of the learning-unit logs a counting takes, with their values.
void addLogConditions(const Counting &counting, qint64 onlyAccount, QString &sql, QVariantList &values)
{
    // Each condition starts with AND, so the SQL passed in must already have a WHERE clause.
    // Values are appended in the same order as their placeholders; moving one without the other
    // would bind the wrong value. Language 0 stands for all languages.
    if (counting.language != 0) {
        sql += QStringLiteral(" AND target_language_id = ?");
        values << counting.language;
    }
    if (!counting.period.allTime) {
        // The end is exclusive: a log written exactly at midnight on the first of the next month
        // belongs to that next month alone.
        sql += QStringLiteral(" AND created_at >= ? AND created_at < ?");
        values << counting.period.from << counting.period.until;
    }
    // Account 0 stands for no restriction, so the counting covers all accounts.
    if (onlyAccount != 0) {
        sql += QStringLiteral(" AND account_id = ?");
        values << onlyAccount;
    }
}

// The counterpart of addLogConditions() for seeded_month. Its rows carry no timestamps but an age
// in months, so a period is matched by monthsAgo instead of by from and until.
void addSeedConditions(const Counting &counting, qint64 onlyAccount, QString &sql, QVariantList &values)
{
    if (counting.language != 0) {
        sql += QStringLiteral(" AND target_language_id = ?");
        values << counting.language;
    }
    if (!counting.period.allTime) {
        sql += QStringLiteral(" AND months_ago = ?");
        values << counting.period.monthsAgo;
    }
    if (onlyAccount != 0) {
        sql += QStringLiteral(" AND account_id = ?");
        values << onlyAccount;
    }
}

// --- the request's parameters --------------------------------------------------------------------

struct BadRequest
{
    QString message;
};

// Returns 0 for "all" and a positive id otherwise. A missing parameter reads as an empty text,
// which is no number and is refused; a literal "0" is refused too, so only "all" can lift the
// language condition.
std::optional<int> targetLanguage(const Request &request, BadRequest &bad)
{
    const QString target = request.query.queryItemValue(QStringLiteral("target"), QUrl::FullyDecoded);
    if (target == QLatin1String("all"))
        return 0;
    bool isNumber = false;
    const int language = target.toInt(&isNumber);
    if (!isNumber || language <= 0) {
        bad.message = QStringLiteral("\"target\" must be a language id or \"all\"");
        return std::nullopt;
    }
    return language;
}

// Without "date" a default Period is returned; nullopt is kept for a malformed value, with the
// reason in bad.
std::optional<Period> period(const Request &request, const QDate &today, BadRequest &bad)
{
    if (!request.query.hasQueryItem(QStringLiteral("date")))
        return Period{};
    static const QRegularExpression monthForm(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch match = monthForm.match(request.query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded));
    // The pattern checks only the digits, QDate checks the month: "2024-13" matches the pattern
    // but gives an invalid date and is refused like any other malformed text.
    const QDate firstDay = match.hasMatch() ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), 1) : QDate();
    if (!firstDay.isValid()) {
        bad.message = QStringLiteral("\"date\" must be a month, yyyy-MM");
        return std::nullopt;
    }
    return Period::month(firstDay, today);
}

// The "country" parameter in upper case; empty when absent.
std::optional<QString> countryCode(const Request &request, BadRequest &bad)
{
    // An absent parameter gives an empty string, which callers replace with the learner's own
    // country. A parameter that is present but empty fails the two-letter pattern and is refused.
    if (!request.query.hasQueryItem(QStringLiteral("country")))
        return QString();
    static const QRegularExpression codeForm(QStringLiteral("^[A-Za-z]{2}$"));
    const QString code = request.query.queryItemValue(QStringLiteral("country"), QUrl::FullyDecoded);
    if (!codeForm.match(code).hasMatch()) {
        bad.message = QStringLiteral("\"country\" must be a two-letter country code");
        return std::nullopt;
    }
    return code.toUpper();
}

// Logs the path and the reason as well, so a refused request can be seen in the server's output.
Reply badRequest(const Request &request, const BadRequest &bad)
{
    qInfo("devserver: %s: %s", qPrintable(request.path), qPrintable(bad.message));
    return Reply::error(400, bad.message);
}

// The country stored for the account, in upper case to match the keys and codes it is compared
// with. Account 0 means there is no learner to look up and gives an empty string.
QString accountCountry(Store &store, qint64 accountId)
{
    if (accountId == 0)
        return QString();
    return store.value(QStringLiteral("SELECT upper(country) FROM account WHERE id = ?"), {accountId});
}

// --- ranking -------------------------------------------------------------------------------------

struct Ranked
{
    // One line of a board before it becomes JSON. For players the key is the account id and row
    // holds the account's columns; for countries the key is computed from the code and row stays
    // empty.
    qint64 score = 0;
    QString name; // ties are ordered by it, then by key
    qint64 key = 0;
    bool me = false;
    int rank = 0;
    SQLRow row;
};

// Orders by score, gives equal scores equal ranks ("1, 2, 2, 4") and keeps the first rows and the
// learner's own.
QList<Ranked> rank(QList<Ranked> entries)
{
    // The key is the last resort for equal scores and names. std::sort does not keep the order of
    // equal elements, so without it such entries could change places between replies.
    std::sort(entries.begin(), entries.end(), [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive); byName != 0)
            return byName < 0;
        return a.key < b.key;
    });
    QList<Ranked> kept;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Ranked &entry = entries[i];
        // The rank is the position counted from 1, unless the score equals the one before. With
        // scores 90, 70, 70, 40 the third entry copies rank 2 and the fourth gets 3 + 1 = 4. It
        // reads the previous entry from the full list, so ranks must be set in order and before
        // anything is dropped.
        entry.rank = (i > 0 && entries[i - 1].score == entry.score) ? entries[i - 1].rank : int(i) + 1;
        // The cut is by position, not by rank, so it can fall between tied entries. A learner
        // placed 250th follows the first 100 as an extra row and keeps the true rank.
        if (i < kMostRows || entry.me)
            kept << entry;
    }
    return kept;
}

// The languages of each account over all time, whatever period or language the board counts. UNION
// drops duplicates between the two tables, and the ordering makes each array ascend by language
// id. Unfinished units count here too, since done is not checked.
QHash<qint64, QJsonArray> languagesOfPlayers(Store &store)
{
    QHash<qint64, QJsonArray> languages;
    const SQLRows rows = store.query(QStringLiteral(
        "SELECT account_id, target_language_id FROM learning_unit_log WHERE target_language_id > 0 "
        "UNION SELECT account_id, target_language_id FROM seeded_month "
        "ORDER BY account_id, target_language_id"));
    for (const SQLRow &row : rows)
        languages[row.value(QStringLiteral("account_id")).toLongLong()].append(row.value(QStringLiteral("target_language_id")).toInt());
    return languages;
}

SQLRows playersInScope(Store &store, const QString &scope, const QString &country, qint64 me)
{
    // Friends are the accounts the learner follows; being followed back is not required. The
    // learner is included in every scope that filters.
    const QString select = QStringLiteral("SELECT %1 FROM account").arg(kPlayerColumns);
    if (scope == QLatin1String("friends"))
        return store.query(select + QStringLiteral(" WHERE id = ? OR id IN (SELECT followed_id FROM follow WHERE follower_id = ?)"), {me, me});
    // Must come before the general country case: an empty code there would match accounts whose
    // stored country is an empty text.
    if (scope == QLatin1String("country") && country.isEmpty())
        return store.query(select + QStringLiteral(" WHERE id = ?"), {me});
    // The learner is added even when the board of another country is asked for.
    if (scope == QLatin1String("country"))
        return store.query(select + QStringLiteral(" WHERE upper(country) = ? OR id = ?"), {country, me});
    return store.query(select);
}

} // namespace

// Expects the first day of a month. For November 2023 seen from March 2024, monthsAgo is (2024 *
// 12 + 3) - (2023 * 12 + 11) = 4; counting in months this way carries across the year boundary.
Period Period::month(const QDate &firstDay, const QDate &today)
{
    Period period;
    period.allTime = false;
    period.monthsAgo = (today.year() * 12 + today.month()) - (firstDay.year() * 12 + firstDay.month());
    period.from = dayStart(firstDay);
    period.until = dayStart(firstDay.addMonths(1));
    return period;
}

// Adds the scores of finished units and the seeded points per account. An account with neither has
// no entry, so callers read the result with value(), which gives 0 for it.
QHash<qint64, qint64> points(Store &store, const Counting &counting, qint64 onlyAccount)
{
    QHash<qint64, qint64> result;
    QString logs = QStringLiteral("SELECT account_id, SUM(score) AS points FROM learning_unit_log WHERE done = 1");
    QVariantList logValues;
    addLogConditions(counting, onlyAccount, logs, logValues);
    for (const SQLRow &row : store.query(logs + QStringLiteral(" GROUP BY account_id"), logValues))
        result[row.value(QStringLiteral("account_id")).toLongLong()] += row.value(QStringLiteral("points")).toLongLong();

    // The condition that is always true gives addSeedConditions() a WHERE to append to.
    QString seeded = QStringLiteral("SELECT account_id, SUM(points) AS points FROM seeded_month WHERE 1 = 1");
    QVariantList seedValues;
    addSeedConditions(counting, onlyAccount, seeded, seedValues);
    for (const SQLRow &row : store.query(seeded + QStringLiteral(" GROUP BY account_id"), seedValues))
        result[row.value(QStringLiteral("account_id")).toLongLong()] += row.value(QStringLiteral("points")).toLongLong();
    return result;
}

// The longest run of consecutive days per account, within the period and language counted. For a
// month, days outside it are filtered out first, so a run that crosses the month's edge counts
// only its part inside.
QHash<qint64, qint64> streaks(Store &store, const Counting &counting, qint64 onlyAccount)
{
    QHash<qint64, qint64> result;
    // Days are whole UTC days since 1970; a run is a sequence of days one apart.
    QString logs = QStringLiteral(
        "SELECT DISTINCT account_id, CAST(created_at / 86400 AS INTEGER) AS day FROM learning_unit_log WHERE done = 1");
    QVariantList logValues;
    addLogConditions(counting, onlyAccount, logs, logValues);
    qint64 account = 0;
    qint64 previousDay = 0;
    qint64 run = 0;
    // The loop relies on this order: an account's days must come together and ascending. DISTINCT
    // matters as well, because a repeated day would not be previousDay + 1 and would restart the
    // run.
    for (const SQLRow &row : store.query(logs + QStringLiteral(" ORDER BY account_id, day"), logValues)) {
        const qint64 rowAccount = row.value(QStringLiteral("account_id")).toLongLong();
        const qint64 day = row.value(QStringLiteral("day")).toLongLong();
        // Days 10, 11 and 13 give runs of 1, 2 and 1, so the longest is 2. A change of account
        // restarts at 1 even if the day numbers happen to follow on.
        run = (rowAccount == account && day == previousDay + 1) ? run + 1 : 1;
        account = rowAccount;
        previousDay = day;
        qint64 &longest = result[account];
        longest = std::max(longest, run);
    }

    // The current month's seeded run cannot be longer than the days it has had so far.
    QString seeded = QStringLiteral(
        "SELECT account_id, MAX(CASE WHEN months_ago = 0 THEN min(streak, ?) ELSE streak END) AS streak "
        "FROM seeded_month WHERE streak > 0");
    // Bound first because its placeholder stands in the SELECT list, ahead of those the conditions
    // add. On the 5th, a seeded streak of 12 for the current month counts as 5.
    QVariantList seedValues{counting.today.day()};
    addSeedConditions(counting, onlyAccount, seeded, seedValues);
    for (const SQLRow &row : store.query(seeded + QStringLiteral(" GROUP BY account_id"), seedValues)) {
        qint64 &longest = result[row.value(QStringLiteral("account_id")).toLongLong()];
        // The larger of the two is taken, not their sum, as a logged run and a seeded run are not
        // known to adjoin.
        longest = std::max(longest, row.value(QStringLiteral("streak")).toLongLong());
    }
    return result;
}

// Replies with the ranked players for a score or streak board. Scores are counted for all
// accounts, and the scope then picks which of them are listed.
Reply users(Store &store, const Request &request)
{
    BadRequest bad;
    const QString type = request.query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
    const QString scope = request.query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    if (type != QLatin1String("score") && type != QLatin1String("streak"))
        return badRequest(request, {QStringLiteral("\"type\" must be \"score\" or \"streak\"")});
    if (scope != QLatin1String("friends") && scope != QLatin1String("country") && scope != QLatin1String("global"))
        return badRequest(request, {QStringLiteral("\"scope\" must be \"friends\", \"country\" or \"global\"")});
    // Read once and passed on, so the month arithmetic and the streak limit agree even if midnight
    // passes during the request.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Each value is parsed only if the one before was accepted, so bad holds the first failure,
    // and testing country alone covers all three. Past that test, language and counted are safe to
    // dereference.
    const std::optional<int> language = targetLanguage(request, bad);
    const std::optional<Period> counted = language ? period(request, today, bad) : std::nullopt;
    const std::optional<QString> country = counted ? countryCode(request, bad) : std::nullopt;
    if (!country)
        return badRequest(request, bad);

    const qint64 me = request.accountId;
    const Counting counting{*language, *counted, today};
    const QHash<qint64, qint64> scores = type == QLatin1String("streak") ? streaks(store, counting) : points(store, counting);
    // Without a country of its own the learner's country board holds the learner alone.
    const QString boardCountry = country->isEmpty() ? accountCountry(store, me) : *country;

    QList<Ranked> entries;
    for (const SQLRow &row : playersInScope(store, scope, boardCountry, me)) {
        Ranked entry;
        entry.key = row.value(QStringLiteral("id")).toLongLong();
        entry.score = scores.value(entry.key);
        entry.name = textOf(row, QStringLiteral("name"));
        // Account 0 stands for no learner, in which case no row is marked as the learner's own.
        entry.me = me != 0 && entry.key == me;
        entry.row = row;
        // Friends are listed whatever they scored, so a follow shows at once.
        if (entry.score > 0 || entry.me || scope == QLatin1String("friends"))
            entries << entry;
    }

    const QHash<qint64, QJsonArray> languages = languagesOfPlayers(store);
    QJsonArray board;
    for (const Ranked &entry : rank(entries)) {
        board.append(QJsonObject{
            {QStringLiteral("id"), entry.key},
            {QStringLiteral("muid"), textOf(entry.row, QStringLiteral("muid"))},
            {QStringLiteral("facebook"), textOrNull(entry.row, QStringLiteral("facebook_id"))},
            {QStringLiteral("google"), textOrNull(entry.row, QStringLiteral("google_id"))},
            {QStringLiteral("country"), textOrNull(entry.row, QStringLiteral("country"))},
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("picture"), entry.row.value(QStringLiteral("has_picture")) == QLatin1String("1")},
            {QStringLiteral("me"), entry.me ? 1 : 0},
            {QStringLiteral("rank"), entry.rank},
            {QStringLiteral("score"), entry.score},
            {QStringLiteral("languages"), languages.value(entry.key)},
        });
    }
    return Reply::json({{QStringLiteral("leaderboard"), board}});
}

// Replies with the countries ranked by the summed points of their accounts. It parses its
// parameters in the same chain as users() but has no type or scope.
Reply countries(Store &store, const Request &request)
{
    BadRequest bad;
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const std::optional<int> language = targetLanguage(request, bad);
    const std::optional<Period> counted = language ? period(request, today, bad) : std::nullopt;
    const std::optional<QString> country = counted ? countryCode(request, bad) : std::nullopt;
    if (!country)
        return badRequest(request, bad);

    const QHash<qint64, qint64> scores = points(store, Counting{*language, *counted, today});
    QHash<QString, qint64> byCountry;
    // Accounts without a country add to no total. Codes are put in upper case first, so "de" and
    // "DE" share one.
    for (const SQLRow &row : store.query(QStringLiteral("SELECT id, upper(country) AS code FROM account WHERE country IS NOT NULL AND country != ''")))
        byCountry[row.value(QStringLiteral("code"))] += scores.value(row.value(QStringLiteral("id")).toLongLong());

    // A country named in the request takes the place of the learner's own and is the one marked
    // "me" in the reply.
    const QString myCountry = country->isEmpty() ? accountCountry(store, request.accountId) : *country;
    // Gives that country a row with 0 points when no account belongs to it, so that it still
    // appears with a rank.
    if (!myCountry.isEmpty() && !byCountry.contains(myCountry))
        byCountry.insert(myCountry, 0);

    QList<Ranked> entries;
    // The key of a two-letter code runs from 1 for "AA" to 676 for "ZZ": "DE" gives 3 * 26 + 4 + 1
    // = 83. Codes of another length all get 0. The hash yields its entries in no fixed order,
    // which rank() puts right by sorting.
    for (auto it = byCountry.constBegin(); it != byCountry.constEnd(); ++it) {
        Ranked entry;
        entry.name = it.key();
        entry.score = it.value();
        // A number of its own for each code, the same in every reply.
        entry.key = it.key().size() == 2 ? (it.key().at(0).unicode() - 'A') * 26 + (it.key().at(1).unicode() - 'A') + 1 : 0;
        entry.me = it.key() == myCountry;
        // Countries without points are left out, apart from the one marked as the learner's.
        if (entry.score > 0 || entry.me)
            entries << entry;
    }
    QJsonArray board;
    for (const Ranked &entry : rank(entries)) {
        board.append(QJsonObject{
            {QStringLiteral("id"), entry.key},
            {QStringLiteral("code"), entry.name},
            {QStringLiteral("me"), entry.me ? 1 : 0},
            {QStringLiteral("rank"), entry.rank},
            {QStringLiteral("score"), entry.score},
        });
    }
    return Reply::json({{QStringLiteral("leaderboard"), board}});
}

} // namespace devserver::leaderboards
