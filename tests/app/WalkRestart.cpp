// The learner closes the app and opens it again on the same data folder: nothing is lost, and the
// sync that runs as the app starts changes nothing on either side.

#include "WalkProgress.h"
#include "WalkthroughSupport.h"

#include "store/Util.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace walk {

namespace {

// The recorded conversation lines on disk ("record_dialogue_..."), with their sizes.
QStringList recordingFiles()
{
    QStringList files;
    const QDir documents(QFileInfo(Util::getDocumentPath(QStringLiteral("x"))).path());
    for (const QFileInfo &file : documents.entryInfoList({QStringLiteral("record_*")}, QDir::Files, QDir::Name))
        files << QStringLiteral("%1 (%2 bytes)").arg(file.fileName()).arg(file.size());
    return files;
}

// Every progress row of the user database, as the sync could change it, one line. Row ids and the
// time of the last write are left out: the merge writes the last seven days of points anew and
// stamps what it merged.
QString progressRows()
{
    QStringList rows;
    for (const char *table : {"profile", "lesson_complete", "vocabulary_completed", "daily_lessons_completed", "weekly_lessons_completed",
                              "conversation_item_recorded", "my_score", "user"})
        for (const QString &row : LearnerProgress::rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            rows << QLatin1String(table) + QStringLiteral(": ") + QString(row).remove(QRegularExpression(QStringLiteral("(^| )(id|updated_at|dirty)=[0-9.]+")));
    return rows.join(QStringLiteral("\n"));
}

} // namespace

void Walkthrough::restart()
{
    ASSERT_TRUE(home() && home()->isVisible() && topScreen() == window().rootViewController()) << chain().toStdString();
    wait(2);
    ASSERT_TRUE(settle([] { return !UserManager::sharedManager().userDataSyncRequestStarted(); })) << "a sync still runs";
    const LearnerProgress before = LearnerProgress::read();
    const QStringList filesBefore = recordingFiles();
    const QString rowsBefore = progressRows();
    const QStringList attemptsBefore = serverAttempts(server());
    const qsizetype syncsBefore = requestsTo(QStringLiteral("user/sync")).size();
    snap(QStringLiteral("restart-before"));

    ASSERT_NO_FATAL_FAILURE(relaunch());
    ASSERT_TRUE(advanceUntil([&] { return home() && home()->isVisible() && topScreen() == window().rootViewController(); }, 10))
        << chain().toStdString();
    // The app syncs as it starts; the reply is merged before the fresh start is over.
    ASSERT_TRUE(settle([&] {
        return requestsTo(QStringLiteral("user/sync")).size() > syncsBefore && !UserManager::sharedManager().userDataSyncRequestStarted()
               && !UserManager::sharedManager().isUserDataSyncFromFreshStart();
    })) << "no sync as the app started";
    wait(2);
    snap(QStringLiteral("restart-home"));

    EXPECT_EQ(LearnerProgress::read(), before);
    EXPECT_EQ(recordingFiles().join(QStringLiteral("; ")).toStdString(), filesBefore.join(QStringLiteral("; ")).toStdString());
    EXPECT_EQ(progressRows().toStdString(), rowsBefore.toStdString()) << "the sync changed the user database";
    EXPECT_EQ(serverAttempts(server()).join(QStringLiteral("\n")).toStdString(), attemptsBefore.join(QStringLiteral("\n")).toStdString()) << "the sync changed what the server keeps";
    EXPECT_TRUE(repeatedServerAttempts(server()).isEmpty()) << repeatedServerAttempts(server()).join(QStringLiteral("; ")).toStdString();
}


} // namespace walk
