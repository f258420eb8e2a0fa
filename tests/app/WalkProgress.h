#pragma once

// What the learner has achieved, as the user database holds it, and the attempts the local server
// keeps: the accounts, restart and offline sections compare them before and after.

#include "devserver/Server.h"
#include "store/ZivSQLiteHelper.h"

#include <QString>
#include <QStringList>
#include <ostream>

namespace walk {

struct LearnerProgress
{
    // "target: score / level / streak / record" per profile.
    QStringList profiles;
    // "target/lesson: finished, stars" per finished lesson; the same for vocabularies and periodic lessons.
    QStringList completed;
    // "conversation/line: file" per recorded conversation line.
    QStringList recordings;

    bool operator==(const LearnerProgress &other) const = default;

    static QStringList rows(const QString &sql)
    {
        QStringList found;
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(true, sql)) {
            QStringList values;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                values << it.key() + QLatin1Char('=') + it.value();
            values.sort();
            found << values.join(QLatin1Char(' '));
        }
        found.sort();
        return found;
    }

    static LearnerProgress read()
    {
        LearnerProgress progress;
        progress.profiles = rows(QStringLiteral("SELECT target_language_id, score, level, streak_count, streak_record FROM profile"));
        progress.completed =
            rows(QStringLiteral("SELECT 'lesson' AS kind, target_language_id, lesson_id, finished_count, stars_beginner, "
                                "stars_intermediate, stars_advanced FROM lesson_complete WHERE finished_count > 0"))
            + rows(QStringLiteral("SELECT 'vocabulary' AS kind, target_language_id, vocabulary_id, finished_count, stars_beginner, "
                                  "stars_intermediate, stars_advanced FROM vocabulary_completed WHERE finished_count > 0"));
        progress.recordings = rows(QStringLiteral("SELECT target_language_id, conversation_id, conversation_item_id FROM conversation_item_recorded"));
        return progress;
    }
};

inline std::ostream &operator<<(std::ostream &out, const LearnerProgress &progress)
{
    return out << "profiles {" << progress.profiles.join(QStringLiteral("; ")).toStdString() << "} completed {"
               << progress.completed.join(QStringLiteral("; ")).toStdString() << "} recordings {"
               << progress.recordings.join(QStringLiteral("; ")).toStdString() << "}";
}

// The attempts the local server keeps, one line each ("account: type/unit @created done"), and
// the ones it keeps more than once for the same learner (a guest and the account it became
// count as one).
inline QStringList serverAttempts(devserver::Server &server)
{
    QStringList found;
    for (const SQLRow &row : server.store().query(QStringLiteral(
             "SELECT coalesce(a.merged_into, a.id) AS owner, l.unit_type, l.unit_id, CAST(l.created_at AS INTEGER) AS created, l.done "
             "FROM learning_unit_log AS l JOIN account AS a ON a.id = l.account_id WHERE a.seeded = 0 ORDER BY 1, 4, 2, 3")))
        found << QStringLiteral("%1: %2/%3 @%4 done %5")
                     .arg(row.value(QStringLiteral("owner")), row.value(QStringLiteral("unit_type")),
                          row.value(QStringLiteral("unit_id")), row.value(QStringLiteral("created")),
                          row.value(QStringLiteral("done")));
    return found;
}

inline QStringList repeatedServerAttempts(devserver::Server &server)
{
    QStringList repeated;
    for (const SQLRow &row : server.store().query(QStringLiteral(
             "SELECT coalesce(a.merged_into, a.id) AS owner, l.unit_type, l.unit_id, l.created_at, count(*) AS copies "
             "FROM learning_unit_log AS l JOIN account AS a ON a.id = l.account_id WHERE a.seeded = 0 "
             "GROUP BY 1, 2, 3, 4 HAVING count(*) > 1")))
        repeated << QStringLiteral("%1/%2 x%3").arg(row.value(QStringLiteral("unit_type")), row.value(QStringLiteral("unit_id")),
                                                 row.value(QStringLiteral("copies")));
    return repeated;
}

} // namespace walk
