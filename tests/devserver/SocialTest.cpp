/*
 * Calls the friends and leaderboard routes of a Server inside the test's own process and reads
 * their JSON replies. Accounts and learning logs are written into the store by SQL, so the scores
 * a board should show are known exactly. The seeded players are on the same boards, which is why
 * tests pick the learner's row by muid and do not count on its place. A learner has to be added
 * before a request carries their key, because the account lookup reads the account table. Dates
 * are derived from the current UTC day, so the expectations move with the calendar.
 */
#include "devserver/Server.h"
#include "devserver/Social.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

Options inMemory()
{
    Options options;
    options.memory = true;
    return options;
}

// UTC, like the timestamps of secondsOf: a local date could name another day or month around
// midnight.
QDate todayUtc() { return QDateTime::currentDateTimeUtc().date(); }

// "yyyy-MM" of the month `monthsAgo` before the current one.
QString monthText(int monthsAgo)
{
    const QDate today = todayUtc();
    // Counts from the first of the month and crosses years: in January, monthText(1) names
    // December of the year before.
    return QDate(today.year(), today.month(), 1).addMonths(-monthsAgo).toString(QStringLiteral("yyyy-MM"));
}

// Noon keeps a log well away from both ends of its day. Tests about the turn of a month pass hour
// 0, the day's first second.
double secondsOf(const QDate &day, int hour = 12) { return double(QDateTime(day, QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch()); }

// A body that is not a JSON object gives an empty object here, so it shows up as missing members
// in the checks that follow.
QJsonObject objectOf(const Reply &reply) { return QJsonDocument::fromJson(reply.body).object(); }

// A reply's rows without their "id": a reset store may number its rows on from where it ended.
QJsonArray withoutIds(QJsonArray rows)
{
    // at() returns a copy of the element, so the shortened row has to be assigned back. The array
    // itself came by value, and the caller's stays as it was.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        row.remove(QStringLiteral("id"));
        rows[i] = row;
    }
    return rows;
}

// Gives each test a server of its own with a fresh seed. The helpers fall into three groups: some
// write rows, some send requests, and the static ones read the rows of a reply.
class SocialTest : public ::testing::Test
{
protected:
    void SetUp() override { open(server); }

    // Takes the server as a parameter because one test opens a second one beside the fixture's and
    // needs it set up in the same way.
    static void open(Server &target)
    {
        QString error;
        ASSERT_TRUE(target.open(&error)) << error.toStdString();
        // The account of a cookie, as the accounts part looks it up.
        Store *store = &target.store();
        // Holds the store's address and queries it at each call, so learners added after this
        // point are found too.
        target.router().setAccountLookup([store](const QString &key) {
            return store->value(QStringLiteral("SELECT id FROM account WHERE auth_key = ?"), {key}).toLongLong();
        });
    }

    // The muid is derived from the key ("k" gives "muid-k"), so tests can name a learner's row
    // without asking for it. An empty country or email is passed as a null variant and not as
    // empty text. The returned id is the one addLog needs.
    qint64 addLearner(const QString &name, const QString &country, const QString &key, const QString &email = QString())
    {
        server.store().run(QStringLiteral("INSERT INTO account (muid, auth_key, state, email, name, country) VALUES (?, ?, 1, ?, ?, ?)"),
                           {QStringLiteral("muid-") + key, key, email.isEmpty() ? QVariant() : QVariant(email), name,
                            country.isEmpty() ? QVariant() : QVariant(country)});
        return server.store().lastInsertId();
    }

    // One learning-unit log, written as the accounts part writes it: a later copy with the same key
    // replaces the earlier one.
    void addLog(qint64 account, int language, const QString &unit, int score, double createdAt, bool done = true)
    {
        // The unit type is fixed at 0, so logs of one learner in one language differ by unit and
        // creation time. Two calls that agree in both leave one row.
        ASSERT_TRUE(server.store().run(
            QStringLiteral("INSERT OR REPLACE INTO learning_unit_log (account_id, target_language_id, unit_type, unit_id, score, "
                           "done, created_at, updated_at) VALUES (?, ?, 0, ?, ?, ?, ?, ?)"),
            {account, language, unit, score, done ? 1 : 0, createdAt, createdAt}));
    }

    // Adds a "_" parameter to each request, so the routes have to accept it beside their own.
    // Without a key no cookie is sent and the request is anonymous.
    Reply get(const QString &endpoint, const QUrlQuery &query, const QString &key = QString())
    {
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/v1/ios/") + endpoint;
        request.query = query;
        request.query.addQueryItem(QStringLiteral("_"), QStringLiteral("1700000000.5"));
        // Keys such as "kiri=key" hold characters with a meaning in a cookie. Encoded, the =
        // inside becomes %3D and cannot be taken for the one after auth_key.
        if (!key.isEmpty())
            request.headers.insert("cookie", "auth_key=" + QUrl::toPercentEncoding(key) + ";");
        return server.handle(request);
    }

    // Takes the body as raw bytes, so tests can send broken JSON or JSON that is not an object.
    Reply post(const QString &endpoint, const QByteArray &body, const QString &key = QString())
    {
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/v1/ios/") + endpoint;
        request.headers.insert("content-type", "application/json");
        if (!key.isEmpty())
            request.headers.insert("cookie", "auth_key=" + QUrl::toPercentEncoding(key) + ";");
        request.body = body;
        return server.handle(request);
    }
    // For well-formed bodies: serializes the object and passes it to the overload above.
    Reply post(const QString &endpoint, const QJsonObject &body, const QString &key = QString())
    {
        return post(endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact), key);
    }

    // The rows of leaderboard/users ("type", "scope", "target" and optionally "date", "country").
    QJsonArray players(const QString &type, const QString &scope, const QString &target, const QString &date = QString(),
                       const QString &country = QString(), const QString &key = QString())
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("type"), type);
        query.addQueryItem(QStringLiteral("scope"), scope);
        // An empty argument leaves the parameter out altogether, since an absent country or date
        // has a meaning of its own: the account's country, or all time.
        if (!country.isEmpty())
            query.addQueryItem(QStringLiteral("country"), country);
        if (!date.isEmpty())
            query.addQueryItem(QStringLiteral("date"), date);
        query.addQueryItem(QStringLiteral("target"), target);
        const Reply reply = get(QStringLiteral("leaderboard/users"), query, key);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return objectOf(reply).value(QStringLiteral("leaderboard")).toArray();
    }

    // Works like players, but this board has neither a type nor a scope.
    QJsonArray countries(const QString &target, const QString &date = QString(), const QString &country = QString(),
                         const QString &key = QString())
    {
        QUrlQuery query;
        if (!country.isEmpty())
            query.addQueryItem(QStringLiteral("country"), country);
        if (!date.isEmpty())
            query.addQueryItem(QStringLiteral("date"), date);
        query.addQueryItem(QStringLiteral("target"), target);
        const Reply reply = get(QStringLiteral("leaderboard/countries"), query, key);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return objectOf(reply).value(QStringLiteral("leaderboard")).toArray();
    }

    // The first match, or an empty object if there is none. The score of an empty object reads as
    // 0, so a check for more than 0 also fails when the row is absent.
    static QJsonObject rowOf(const QJsonArray &rows, const QString &field, const QString &value)
    {
        for (const QJsonValue &row : rows)
            if (row.toObject().value(field).toString() == value)
                return row.toObject();
        return QJsonObject();
    }

    // Collects each marked row and not just the first, so comparing with a list of one also
    // catches a second row marked by mistake. A row without "me" reads as 0 and is passed over.
    static QStringList meRows(const QJsonArray &rows, const QString &field)
    {
        QStringList mine;
        for (const QJsonValue &row : rows)
            if (row.toObject().value(QStringLiteral("me")).toInt() == 1)
                mine << row.toObject().value(field).toString();
        return mine;
    }

    // Keeps the order of the reply. Tests that do not care about order compare sets.
    static QStringList muids(const QJsonArray &rows)
    {
        QStringList found;
        for (const QJsonValue &row : rows)
            found << row.toObject().value(QStringLiteral("muid")).toString();
        return found;
    }

    // Ranks count from 1 in score order; equal scores share a rank.
    static void expectRanked(const QJsonArray &rows, const std::string &board)
    {
        // Scores 30, 20, 20, 10 have to carry ranks 1, 2, 2, 4: the third row repeats the rank
        // above it, and the fourth takes its position, index 3 plus 1, so a tie leaves a gap. An
        // empty board passes, so callers check for rows themselves.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            if (i == 0) {
                EXPECT_EQ(row.value(QStringLiteral("rank")).toInt(), 1) << board;
                continue;
            }
            const QJsonObject above = rows.at(i - 1).toObject();
            const qint64 score = row.value(QStringLiteral("score")).toInteger();
            const qint64 aboveScore = above.value(QStringLiteral("score")).toInteger();
            EXPECT_LE(score, aboveScore) << board;
            EXPECT_EQ(row.value(QStringLiteral("rank")).toInt(), score == aboveScore ? above.value(QStringLiteral("rank")).toInt() : int(i) + 1)
                << board;
        }
    }

    // Read from the store and not written out here, so the tests follow the seed when its
    // countries change.
    QStringList seededCountries()
    {
        QStringList codes;
        for (const SQLRow &row : server.store().query(QStringLiteral("SELECT DISTINCT country FROM account WHERE seeded = 1 ORDER BY country")))
            codes << row.value(QStringLiteral("country"));
        return codes;
    }

    Server server{inMemory()};
};

} // namespace

TEST_F(SocialTest, EveryMonthScopeAndCountryOfTheSeedHasRankedRows)
{
    const QStringList codes = seededCountries();
    // Stops the test if the seed is missing. With an empty list the loops over countries below
    // would check nothing and pass.
    ASSERT_GE(codes.size(), 5);
    QStringList dates{QString()}; // all time
    // Twelve months and the empty date make 13 dates, each checked for two languages and both
    // types.
    for (int monthsAgo = 0; monthsAgo < 12; ++monthsAgo)
        dates << monthText(monthsAgo);

    for (const QString &target : {QStringLiteral("14"), QStringLiteral("1")}) {
        for (const QString &date : dates) {
            const std::string when = "target " + target.toStdString() + " date " + (date.isEmpty() ? "all time" : date.toStdString());
            for (const QString &type : {QStringLiteral("score"), QStringLiteral("streak")}) {
                const QJsonArray global = players(type, QStringLiteral("global"), target, date);
                // Each country has at least one player with points on its own board, so the global
                // one cannot be shorter than the list of countries.
                EXPECT_GE(global.size(), codes.size()) << when << " global " << type.toStdString();
                expectRanked(global, when + " global " + type.toStdString());
                for (const QString &code : codes) {
                    const std::string board = when + " country " + code.toStdString() + " " + type.toStdString();
                    const QJsonArray rows = players(type, QStringLiteral("country"), target, date, code);
                    EXPECT_FALSE(rows.isEmpty()) << board;
                    expectRanked(rows, board);
                    for (const QJsonValue &row : rows) {
                        EXPECT_EQ(row.toObject().value(QStringLiteral("country")).toString(), code) << board;
                        // These requests carry no key, so no learner's row without points is added
                        // and each row must have earned its place.
                        EXPECT_GT(row.toObject().value(QStringLiteral("score")).toInteger(), 0) << board;
                        // The languages are JSON numbers, and contains() would not find the text
                        // "14" among them, hence the conversion.
                        EXPECT_TRUE(row.toObject().value(QStringLiteral("languages")).toArray().contains(target.toInt())) << board;
                    }
                }
            }
            // Stands outside the loop over types because the countries board takes none.
            const QJsonArray ranked = countries(target, date);
            expectRanked(ranked, when + " countries");
            // Needs a score above 0 for each seeded country, which a country left out of the board
            // fails too.
            for (const QString &code : codes)
                EXPECT_GT(rowOf(ranked, QStringLiteral("code"), code).value(QStringLiteral("score")).toInteger(), 0) << when << " " << code.toStdString();
        }
    }
}

TEST_F(SocialTest, AStreakNeverExceedsTheDaysOfItsMonth)
{
    // On the third of a month no streak can be longer than 3, so a seed that fills in days still
    // to come is caught here.
    const int daysSoFar = todayUtc().day();
    for (const QJsonValue &row : players(QStringLiteral("streak"), QStringLiteral("global"), QStringLiteral("14"), monthText(0)))
        EXPECT_LE(row.toObject().value(QStringLiteral("score")).toInt(), daysSoFar);
    // 31 is the length of the longest month, a bound that holds whichever month came before this
    // one.
    for (const QJsonValue &row : players(QStringLiteral("streak"), QStringLiteral("global"), QStringLiteral("14"), monthText(1)))
        EXPECT_LE(row.toObject().value(QStringLiteral("score")).toInt(), 31);
}

TEST_F(SocialTest, TheLearnersOwnRowCarriesMeOnEveryBoard)
{
    // Both keys hold a character that is encoded in the cookie (= and :), so the lookup has to
    // work on the decoded key.
    addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("kiri=key"));
    addLearner(QStringLiteral("Anna"), QStringLiteral("DE"), QStringLiteral("anna:key"));
    struct Case
    {
        const char *name;
        QString key;
        QString type, scope, date, country;
        QStringList me; // the muids with "me"
    };
    const QStringList kiri{QStringLiteral("muid-kiri=key")};
    const QStringList anna{QStringLiteral("muid-anna:key")};
    // Neither learner has a log, so these rows cannot have been earned by points: the board adds
    // the person asking. Anna sends no country and still finds herself on a country board, which
    // then has to be that of her account. Without a cookie no row is marked.
    const Case cases[] = {
        {"friends", "kiri=key", "score", "friends", "", "", kiri},
        {"friends on streak", "kiri=key", "streak", "friends", "", "", kiri},
        {"own country without a seeded player", "kiri=key", "score", "country", monthText(0), "NZ", kiri},
        {"country without the parameter", "anna:key", "score", "country", monthText(0), "", anna},
        {"global this month with no points", "kiri=key", "score", "global", monthText(0), "", kiri},
        {"global a month before the seed", "anna:key", "streak", "global", monthText(20), "", anna},
        {"no cookie", "", "score", "global", "", "", {}},
    };
    for (const Case &c : cases) {
        const QJsonArray rows = players(c.type, c.scope, QStringLiteral("14"), c.date, c.country, c.key);
        EXPECT_EQ(meRows(rows, QStringLiteral("muid")), c.me) << c.name;
    }
    // On the countries board the marked row is the learner's country, once with the country sent
    // along and once, for Anna, known from the account alone.
    EXPECT_EQ(meRows(countries(QStringLiteral("14"), monthText(0), QStringLiteral("NZ"), QStringLiteral("kiri=key")), QStringLiteral("code")),
              QStringList{QStringLiteral("NZ")});
    EXPECT_EQ(meRows(countries(QStringLiteral("14"), QString(), QString(), QStringLiteral("anna:key")), QStringLiteral("code")),
              QStringList{QStringLiteral("DE")});
    EXPECT_TRUE(meRows(countries(QStringLiteral("14")), QStringLiteral("code")).isEmpty());
}

TEST_F(SocialTest, ALogSentAgainCountsOnce)
{
    // Copies with the same unit and the same secondsLater are one log sent again. A difference in
    // either makes a log of its own.
    struct Copy
    {
        QString unit;
        int score;
        int secondsLater;
        bool done;
    };
    // rows counts what is stored and points what is credited. They part where a log is unfinished:
    // it takes up a row but earns nothing.
    struct Case
    {
        const char *name;
        QList<Copy> copies;
        qint64 points;
        int rows;
    };
    // In "in progress, then finished" the second copy has the same unit and time, so it replaces
    // the first: one row, 12 points. In "two attempts" the times are 60 seconds apart, so both
    // stay: two rows, 12 + 11 = 23.
    const Case cases[] = {
        {"sent once", {{"31", 12, 0, true}}, 12, 1},
        {"the same log twice", {{"31", 12, 0, true}, {"31", 12, 0, true}}, 12, 1},
        {"in progress, then finished", {{"31", 0, 0, false}, {"31", 12, 0, true}}, 12, 1},
        {"left unfinished", {{"31", 7, 0, false}}, 0, 1},
        {"two attempts", {{"31", 12, 0, true}, {"31", 11, 60, true}}, 23, 2},
        {"two units at one time", {{"31", 12, 0, true}, {"32", 9, 0, true}}, 21, 2},
    };
    // Read once for all cases. Reading the clock for each copy could put two copies of one log
    // into different seconds and so make them two logs.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    for (const Case &c : cases) {
        // Empties the logs of the case before and removes its learner, so the same key can be
        // added again and the counts start from zero.
        ASSERT_TRUE(server.store().reset());
        const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
        for (const Copy &copy : c.copies)
            addLog(learner, 14, copy.unit, copy.score, now + copy.secondsLater, copy.done);
        EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM learning_unit_log")).toInt(), c.rows) << c.name;
        // The month's board and the all-time board have to agree, as each log of a case was made
        // just now.
        for (const QString &date : {monthText(0), QString()}) {
            const QJsonObject mine = rowOf(players(QStringLiteral("score"), QStringLiteral("global"), QStringLiteral("14"), date, QString(),
                                                   QStringLiteral("k")),
                                           QStringLiteral("muid"), QStringLiteral("muid-k"));
            EXPECT_EQ(mine.value(QStringLiteral("score")).toInteger(), c.points) << c.name << " " << date.toStdString();
        }
        // The learner's points have to be the whole score of NZ, so this holds only while no
        // seeded player is from there.
        EXPECT_EQ(rowOf(countries(QStringLiteral("14"), monthText(0), QString(), QStringLiteral("k")), QStringLiteral("code"), QStringLiteral("NZ"))
                      .value(QStringLiteral("score"))
                      .toInteger(),
                  c.points)
            << c.name;
        // Asks the function behind the boards directly, so its sum cannot drift from what the
        // routes answer.
        EXPECT_EQ(playerPoints(server.store(), learner, 14), c.points) << c.name;
    }
}

TEST_F(SocialTest, PointsCountInTheirLanguageAndMonth)
{
    const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
    const QDate today = todayUtc();
    // On either side of the turn of the month.
    const double monthStart = secondsOf(QDate(today.year(), today.month(), 1), 0);
    // The first second of this month and, in the next log, the last second of the month before:
    // 100 belongs to this month and 50 to the last.
    addLog(learner, 14, QStringLiteral("1"), 100, monthStart);
    addLog(learner, 14, QStringLiteral("2"), 50, monthStart - 1);
    addLog(learner, 1, QStringLiteral("3"), 30, double(QDateTime::currentSecsSinceEpoch()));
    struct Case
    {
        const char *name;
        QString scope, target, date;
        qint64 points;
    };
    // The sums come from the three logs above: all time in language 14 is 100 + 50 = 150, and
    // friends in all languages adds the 30 of language 1 to make 180.
    const Case cases[] = {
        {"this month", "global", "14", monthText(0), 100},
        {"last month", "global", "14", monthText(1), 50},
        {"all time", "global", "14", "", 150},
        {"another language", "country", "1", monthText(0), 30},
        {"a language without logs", "global", "4", "", 0},
        {"friends in all languages", "friends", "all", "", 180},
    };
    for (const Case &c : cases) {
        const QJsonArray rows = players(QStringLiteral("score"), c.scope, c.target, c.date, QString(), QStringLiteral("k"));
        const QJsonObject mine = rowOf(rows, QStringLiteral("muid"), QStringLiteral("muid-k"));
        EXPECT_EQ(mine.value(QStringLiteral("score")).toInteger(), c.points) << c.name;
        // The list names the languages the learner has logs in, whatever language the board is
        // for. In the case with 0 points it also proves that the row is there, since an absent row
        // would have no languages.
        EXPECT_EQ(mine.value(QStringLiteral("languages")).toArray(), (QJsonArray{1, 14})) << c.name;
    }

    // Enough points put the learner above every seeded player.
    addLog(learner, 14, QStringLiteral("4"), 1000000, double(QDateTime::currentSecsSinceEpoch()));
    const QJsonArray global = players(QStringLiteral("score"), QStringLiteral("global"), QStringLiteral("14"), monthText(0), QString(), QStringLiteral("k"));
    ASSERT_FALSE(global.isEmpty());
    EXPECT_EQ(global.first().toObject().value(QStringLiteral("muid")).toString(), QStringLiteral("muid-k"));
    EXPECT_EQ(global.first().toObject().value(QStringLiteral("rank")).toInt(), 1);
}

TEST_F(SocialTest, TheLearnersRowFollowsTheFirstHundredWhereverItRanks)
{
    const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
    addLog(learner, 14, QStringLiteral("1"), 1, double(QDateTime::currentSecsSinceEpoch()));
    // All 110 others score at least 5000 against the learner's 1, more than enough to push the
    // learner out of the first hundred.
    for (int i = 0; i < 110; ++i) {
        const qint64 other = addLearner(QStringLiteral("Other %1").arg(i), QStringLiteral("NZ"), QStringLiteral("o%1").arg(i));
        addLog(other, 14, QStringLiteral("1"), 5000 + i, double(QDateTime::currentSecsSinceEpoch()));
    }
    const QJsonArray rows = players(QStringLiteral("score"), QStringLiteral("global"), QStringLiteral("14"), monthText(0), QString(), QStringLiteral("k"));
    // The hundred rows of the board and the learner's own behind them.
    ASSERT_EQ(rows.size(), 101);
    const QJsonObject last = rows.last().toObject();
    EXPECT_EQ(last.value(QStringLiteral("muid")).toString(), QStringLiteral("muid-k"));
    EXPECT_EQ(last.value(QStringLiteral("me")).toInt(), 1);
    // The added row carries the true rank and not its position, 101: at least the 110 others stand
    // above.
    EXPECT_GT(last.value(QStringLiteral("rank")).toInt(), 110);
    EXPECT_EQ(rows.at(99).toObject().value(QStringLiteral("rank")).toInt(), 100);
}

TEST_F(SocialTest, AStreakIsTheLongestRunOfDaysWithAFinishedLog)
{
    const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
    // The offsets below count days back from today, so the larger number is the earlier day.
    const QDate today = todayUtc();
    // In Korean: three days in a row (one of them twice), a gap, two days in a row; a day with only
    // an unfinished log does not join the runs. Days in English make the second run four days long
    // in all languages.
    for (const int daysAgo : {9, 8, 7})
        addLog(learner, 14, QStringLiteral("d%1").arg(daysAgo), 10, secondsOf(today.addDays(-daysAgo)));
    // A second log on the middle day, at another hour: the run stays 3 days long, because days are
    // counted and not logs.
    addLog(learner, 14, QStringLiteral("again"), 10, secondsOf(today.addDays(-8), 20));
    // Lies right after the first run. If it counted, days 9, 8, 7 and 6 would make a streak of 4
    // in language 14.
    addLog(learner, 14, QStringLiteral("left"), 10, secondsOf(today.addDays(-6)), false);
    for (const int daysAgo : {3, 2})
        addLog(learner, 14, QStringLiteral("d%1").arg(daysAgo), 10, secondsOf(today.addDays(-daysAgo)));
    // Days 4 and 1 stand on either side of the run of 3 and 2. With all languages together the
    // days 4, 3, 2 and 1 follow each other.
    for (const int daysAgo : {4, 1})
        addLog(learner, 1, QStringLiteral("e%1").arg(daysAgo), 10, secondsOf(today.addDays(-daysAgo)));

    // Asks without a date. The board of one month could cut a run at the turn of the month, and
    // the result would depend on the day the test runs.
    const auto streakOn = [&](const QString &target) {
        return rowOf(players(QStringLiteral("streak"), QStringLiteral("friends"), target, QString(), QString(), QStringLiteral("k")),
                     QStringLiteral("muid"), QStringLiteral("muid-k"))
            .value(QStringLiteral("score"))
            .toInteger();
    };
    EXPECT_EQ(streakOn(QStringLiteral("14")), 3);
    EXPECT_EQ(streakOn(QStringLiteral("all")), 4);
    EXPECT_EQ(playerStreak(server.store(), learner, 14), 3);
}

TEST_F(SocialTest, FollowingAndUnfollowingChangeTheFriendsBoard)
{
    const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
    // Asks for the board afresh at each call, so the same lambda shows the state before and after
    // a change.
    const auto friendsBoard = [&] {
        return muids(players(QStringLiteral("score"), QStringLiteral("friends"), QStringLiteral("14"), QString(), QString(), QStringLiteral("k")));
    };
    const auto found = [&](const QString &input) {
        return objectOf(post(QStringLiteral("user/friends/search"), QJsonObject{{QStringLiteral("input"), input}}, QStringLiteral("k")))
            .value(QStringLiteral("friends"))
            .toArray();
    };
    // With no one followed, the board holds the learner alone.
    EXPECT_EQ(friendsBoard(), QStringList{QStringLiteral("muid-k")});

    const QJsonArray lena = found(QStringLiteral("lena"));
    ASSERT_EQ(lena.size(), 1);
    EXPECT_EQ(lena.first().toObject().value(QStringLiteral("muid")).toString(), QStringLiteral("seed-01"));
    // Compared as a JSON value: a missing member is undefined and not false, so the row has to
    // state it.
    EXPECT_EQ(lena.first().toObject().value(QStringLiteral("following")), QJsonValue(false));

    // Following the same person again is answered as a success too, and the count of rows below
    // shows that it adds nothing.
    for (int times = 0; times < 2; ++times) {
        const QJsonObject added = objectOf(post(QStringLiteral("user/friends/add"), QJsonObject{{QStringLiteral("muid"), QStringLiteral("seed-01")}}, QStringLiteral("k")));
        EXPECT_TRUE(added.contains(QStringLiteral("success")));
    }
    const QStringList withLena = friendsBoard();
    // As sets, because the order of the two depends on the seeded player's points.
    EXPECT_EQ(QSet<QString>(withLena.begin(), withLena.end()), (QSet<QString>{QStringLiteral("muid-k"), QStringLiteral("seed-01")}));
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM follow")).toInt(), 1);
    // A friend is listed in a language they have no points in, too.
    const QJsonObject inSpanish = rowOf(players(QStringLiteral("score"), QStringLiteral("friends"), QStringLiteral("4"), QString(), QString(),
                                                QStringLiteral("k")),
                                        QStringLiteral("muid"), QStringLiteral("seed-01"));
    // The JSON value 0 and not toInteger(): a missing row would give undefined and fail, where
    // toInteger() would turn it into 0 and pass.
    EXPECT_EQ(inSpanish.value(QStringLiteral("score")), QJsonValue(0));
    EXPECT_EQ(found(QStringLiteral("lena")).first().toObject().value(QStringLiteral("following")), QJsonValue(true));
    const qint64 lenaId = lena.first().toObject().value(QStringLiteral("id")).toInteger();
    // Following goes one way: the learner follows, and the person followed does not follow back.
    EXPECT_TRUE(isFollowing(server.store(), learner, lenaId));
    EXPECT_FALSE(isFollowing(server.store(), lenaId, learner));

    // Unfollowing someone no longer followed also succeeds, so a repeated request does no harm.
    for (int times = 0; times < 2; ++times) {
        const QJsonObject removed = objectOf(post(QStringLiteral("user/friends/remove"), QJsonObject{{QStringLiteral("muid"), QStringLiteral("seed-01")}}, QStringLiteral("k")));
        EXPECT_TRUE(removed.contains(QStringLiteral("success")));
    }
    EXPECT_EQ(friendsBoard(), QStringList{QStringLiteral("muid-k")});
    EXPECT_FALSE(isFollowing(server.store(), learner, lenaId));
}

TEST_F(SocialTest, SearchMatchesNamesInAnyCaseAndWholeAddresses)
{
    // The name contains "lena" as well, yet the case "spaces around" expects seed-01 alone: the
    // person who searches is left out of the results.
    addLearner(QStringLiteral("Kiri Lena"), QStringLiteral("NZ"), QStringLiteral("k"));
    struct Case
    {
        const char *name;
        QString input;
        QStringList muids;
    };
    // Names match by a part, addresses only as a whole. É against é needs more than ASCII case
    // folding. In an SQL LIKE a bare % or _ would match nearly all names, so both have to be taken
    // literally. Blank input finds no one but is no error.
    const Case cases[] = {
        {"part of a name in capitals", "SCHMI", {"seed-01"}},
        {"accented letters in another case", "CHLOÉ", {"seed-07"}},
        {"a name in another script", "結衣", {"seed-29"}},
        {"spaces around", "  lena ", {"seed-01"}},
        {"a whole address in capitals", "SEED-12@EXAMPLE.ORG", {"seed-12"}},
        {"part of an address", "example.org", {}},
        {"a percent sign is no wildcard", "%", {}},
        {"an underscore is no wildcard", "_", {}},
        {"blank", "   ", {}},
    };
    for (const Case &c : cases) {
        const Reply reply = post(QStringLiteral("user/friends/search"), QJsonObject{{QStringLiteral("input"), c.input}}, QStringLiteral("k"));
        // An empty result is a normal answer, so the status is 200 in each case.
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_EQ(muids(objectOf(reply).value(QStringLiteral("friends")).toArray()), c.muids) << c.name;
    }
}

TEST_F(SocialTest, FriendRequestsRefuseWhatTheyCannotDo)
{
    addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"));
    struct Case
    {
        const char *name;
        QString endpoint;
        // Raw bytes, since several cases are not valid JSON or hold the wrong type.
        QByteArray body;
        QString key;
        int status;
        QString errorMember; // of an application error (status 200)
    };
    // Two kinds of refusal: a well-formed request that cannot be carried out is answered 200 with
    // an error under "muid", while a malformed body gets 400 and a missing account 401.
    const Case cases[] = {
        {"unknown person", "user/friends/add", R"({"muid":"nobody"})", "k", 200, "muid"},
        {"oneself", "user/friends/add", R"({"muid":"muid-k"})", "k", 200, "muid"},
        {"unfollow an unknown person", "user/friends/remove", R"({"muid":"nobody"})", "k", 200, "muid"},
        {"no muid", "user/friends/add", R"({})", "k", 400, ""},
        {"empty muid", "user/friends/add", R"({"muid":""})", "k", 400, ""},
        {"muid of another type", "user/friends/add", R"({"muid":7})", "k", 400, ""},
        {"broken JSON", "user/friends/remove", R"({"muid":)", "k", 400, ""},
        {"no account", "user/friends/add", R"({"muid":"seed-01"})", "", 401, ""},
        {"search without input", "user/friends/search", R"({"query":"lena"})", "k", 400, ""},
        {"search body not an object", "user/friends/search", R"(["lena"])", "k", 400, ""},
    };
    for (const Case &c : cases) {
        const Reply reply = post(c.endpoint, c.body, c.key);
        EXPECT_EQ(reply.status, c.status) << c.name;
        const QJsonObject answer = objectOf(reply);
        // The member "success" decides, as the status may be 200 for a refusal. No answer may
        // carry both it and "errors".
        EXPECT_FALSE(answer.contains(QStringLiteral("success"))) << c.name;
        EXPECT_TRUE(answer.contains(QStringLiteral("errors"))) << c.name;
        if (!c.errorMember.isEmpty()) {
            EXPECT_FALSE(answer.value(QStringLiteral("errors")).toObject().value(c.errorMember).toArray().isEmpty()) << c.name;
        }
    }
    // Counted after all the cases, so a request that reported an error and still wrote a row is
    // caught.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM follow")).toInt(), 0);
}

TEST_F(SocialTest, InvitationsAnswerAsTheAppReadsThem)
{
    // Kiri needs an address for the case of inviting oneself. Anna is there only as a second
    // sender and has none.
    addLearner(QStringLiteral("Kiri"), QStringLiteral("NZ"), QStringLiteral("k"), QStringLiteral("kiri@example.net"));
    addLearner(QStringLiteral("Anna"), QStringLiteral("DE"), QStringLiteral("a"));
    struct Case
    {
        const char *name;
        QByteArray body;
        QString key;
        int status;
        // Stays empty for the 400 and 401 rows too, so on its own it does not say that a request
        // succeeds.
        QString emailError; // empty: success
    };
    // In order: each row sees what the rows above it did.
    const Case cases[] = {
        {"a new address", R"({"email":"friend@example.net"})", "k", 200, ""},
        {"the same address in capitals", R"({"email":"FRIEND@example.net"})", "k", 200, "already-sent"},
        {"the same address by someone else", R"({"email":"friend@example.net"})", "a", 200, ""},
        {"an account's address", R"({"email":"Seed-03@Example.org"})", "k", 200, "email-exists"},
        {"one's own address", R"({"email":"kiri@example.net"})", "k", 200, "email-exists"},
        {"not an address", R"({"email":"friend"})", "k", 200, "invalid"},
        {"no address", R"({})", "k", 400, ""},
        {"no account", R"({"email":"other@example.net"})", "", 401, ""},
    };
    for (const Case &c : cases) {
        const Reply reply = post(QStringLiteral("user/friends/invite"), c.body, c.key);
        EXPECT_EQ(reply.status, c.status) << c.name;
        const QJsonObject answer = objectOf(reply);
        // Both conditions are needed: a 400 has no emailError and an application error has status
        // 200, and neither is a success.
        const bool succeeds = c.status == 200 && c.emailError.isEmpty();
        EXPECT_EQ(answer.contains(QStringLiteral("success")), succeeds) << c.name;
        if (!c.emailError.isEmpty()) {
            EXPECT_EQ(answer.value(QStringLiteral("errors")).toObject().value(QStringLiteral("email")).toArray().first().toString(), c.emailError)
                << c.name;
        }
    }
    // Kiri's and Anna's invitations to the same address. Repeats are judged for each sender and
    // without regard to case, so the one in capitals adds no third row.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM friend_invite")).toInt(), 2);
}

TEST_F(SocialTest, LeaderboardsRefuseBadParameters)
{
    struct Case
    {
        const char *name;
        QString endpoint;
        QString query;
    };
    // Each query has one flaw and is otherwise complete, so the 400 can be traced to that flaw.
    // The month has to be a real one written as yyyy-MM, and the country two letters.
    const Case cases[] = {
        {"no target", "leaderboard/users", "type=score&scope=global"},
        {"target not a number", "leaderboard/users", "type=score&scope=global&target=korean"},
        {"target zero", "leaderboard/countries", "target=0"},
        {"unknown type", "leaderboard/users", "type=points&scope=global&target=14"},
        {"no scope", "leaderboard/users", "type=score&target=14"},
        {"unknown scope", "leaderboard/users", "type=score&scope=world&target=14"},
        {"month 13", "leaderboard/users", "type=score&scope=global&target=14&date=2017-13"},
        {"a day, not a month", "leaderboard/countries", "target=14&date=2017-03-02"},
        {"country of three letters", "leaderboard/users", "type=score&scope=country&country=DEU&target=14"},
        {"country with a digit", "leaderboard/countries", "target=14&country=D1"},
    };
    for (const Case &c : cases) {
        // Sent without a key. Other tests get 200 for such anonymous requests, so the missing
        // cookie is not what is refused.
        const Reply reply = get(c.endpoint, QUrlQuery(c.query));
        EXPECT_EQ(reply.status, 400) << c.name;
        EXPECT_TRUE(objectOf(reply).contains(QStringLiteral("errors"))) << c.name;
    }
}

TEST_F(SocialTest, EveryFreshStoreAndEveryResetHoldsTheSameSeed)
{
    // A second server that the test never changes, kept as the measure of what a fresh seed looks
    // like.
    Server other{inMemory()};
    open(other);
    // Samples four boards with different types, scopes, months and languages. No key is sent, so
    // no row is marked or added for a learner, and a difference can only come from the stored
    // data.
    const auto boards = [this] {
        return QJsonArray{
            withoutIds(players(QStringLiteral("score"), QStringLiteral("global"), QStringLiteral("14"))),
            withoutIds(players(QStringLiteral("streak"), QStringLiteral("global"), QStringLiteral("1"), monthText(3))),
            withoutIds(players(QStringLiteral("score"), QStringLiteral("country"), QStringLiteral("5"), monthText(0), QStringLiteral("JP"))),
            withoutIds(countries(QStringLiteral("4"))),
        };
    };
    const QJsonArray first = boards();
    // Two empty boards would be equal as well, so the comparisons mean something only if there are
    // rows.
    ASSERT_FALSE(first.at(0).toArray().isEmpty());
    const auto seededAccounts = [](Server &target) {
        return target.store().query(QStringLiteral("SELECT id, muid, name, email, country FROM account WHERE seeded = 1 ORDER BY id"));
    };
    // Takes all columns in a fixed order, so two stores can be compared row by row.
    const auto seededMonths = [](Server &target) {
        return target.store().query(QStringLiteral("SELECT * FROM seeded_month ORDER BY account_id, target_language_id, months_ago"));
    };
    // The ids are compared here too: two fresh stores number their seeded accounts alike.
    EXPECT_EQ(seededAccounts(server), seededAccounts(other));
    EXPECT_EQ(seededMonths(server), seededMonths(other));
    EXPECT_EQ(seededAccounts(server).size(), 40);

    // A learner who learnt, followed and invited; then the store is reset.
    const qint64 learner = addLearner(QStringLiteral("Kiri"), QStringLiteral("JP"), QStringLiteral("k"));
    // 5000 points for a learner from JP, the country of one of the sampled boards.
    addLog(learner, 14, QStringLiteral("1"), 5000, double(QDateTime::currentSecsSinceEpoch()));
    post(QStringLiteral("user/friends/add"), QJsonObject{{QStringLiteral("muid"), QStringLiteral("seed-02")}}, QStringLiteral("k"));
    post(QStringLiteral("user/friends/invite"), QJsonObject{{QStringLiteral("email"), QStringLiteral("f@example.net")}}, QStringLiteral("k"));
    // Damages the seed itself, so a reset that only cleared what learners wrote would not pass: it
    // has to write the seeded rows again.
    server.store().run(QStringLiteral("DELETE FROM seeded_month WHERE months_ago = 0"));
    // Makes sure that the changes reached the boards. Otherwise their equality after the reset
    // would prove nothing.
    EXPECT_NE(boards(), first);

    ASSERT_TRUE(server.store().reset());
    EXPECT_EQ(boards(), first);
    // These tables hold only what learners did, so after a reset they have to be empty.
    for (const char *table : {"follow", "friend_invite", "learning_unit_log"})
        EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    // Measured against the untouched server, which shows that the rows of the current month
    // deleted above are back with the same values.
    EXPECT_EQ(seededMonths(server), seededMonths(other));
}
