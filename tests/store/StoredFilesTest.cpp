// Files the app keeps beside its databases (user defaults, search index, scheduled reminders, saved
// pictures): a save that meets a full disk leaves the previous file whole.

#include "StoreTestSupport.h"

#include "store/Util.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/SearchIndex.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <QImage>

using namespace storetest;

namespace {

// Runs one test over a table of writers: each saves once normally, then again while a FullDisk
// object is alive, and the file must keep the bytes of the first save. Each table entry supplies
// the file's path and a save that takes the round number, so the test body knows nothing about the
// formats.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct WriterCase
{
    const char *name;
    // A function rather than a string, so the path is asked for while the test runs and not when
    // the static table is built.
    std::function<QString()> path;    // the file the writer keeps
    std::function<void(int round)> save; // a save with something new in each round
};

class FullDiskSave : public ::testing::TestWithParam<WriterCase>
{
protected:
    // Both reminders fire after this time: round 1 on 3 March and round 2 on 4 March, at 20:00.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
};

TEST_P(FullDiskSave, LeavesThePreviousFileWhole)
{
    const WriterCase &c = GetParam();
    c.save(1);
    const QByteArray before = bytesOf(c.path());
    // An unreadable file reads as empty and stops here, instead of passing later as two equal
    // empty arrays. The bound matches the number given to FullDisk.
    ASSERT_GT(before.size(), 16);
    {
        // The inner block ends the full disk before the file is read back.
        FullDisk full(16);
        c.save(2);
    }
    EXPECT_EQ(bytesOf(c.path()), before);
    // No temporary file of the failed save stays behind either.
    EXPECT_EQ(QDir(QFileInfo(c.path()).absolutePath()).entryList(QDir::Files), QStringList({QFileInfo(c.path()).fileName()}));
}

const WriterCase kWriters[] = {
    {"UserDefaults", [] { return kit::UserDefaults::standard().filePath(); },
     [](int round) {
         // Stores 15, then 16, so a second save that got through would change the file.
         kit::UserDefaults::standard().setInteger(14 + round, QStringLiteral("TargetLang_Key"));
         kit::UserDefaults::standard().synchronize();
     }},
    {"SearchIndex", [] { return kit::SearchIndex::indexPath(); },
     [](int round) {
         kit::SearchableItem item;
         item.uniqueIdentifier = QStringLiteral("lesson-%1").arg(round);
         item.domainIdentifier = QStringLiteral("lessons");
         kit::SearchIndex::defaultIndex().indexSearchableItems({item});
     }},
    {"ScheduledReminders", [] { return kit::AppPaths::libraryDirectory() + QStringLiteral("/LocalNotifications/scheduled.json"); },
     [](int round) {
         kit::LocalNotification reminder;
         reminder.alertBody = QStringLiteral("reminder %1").arg(round);
         reminder.fireDate = QDateTime(QDate(2026, 3, 2 + round), QTime(20, 0));
         kit::LocalNotificationCenter::shared().schedule(reminder);
     }},
    {"SavedPicture", [] { return Util::getCachePathForFile(QStringLiteral("picture.png")); },
     [](int round) {
         QDir().mkpath(kit::AppPaths::cachesDirectory());
         QImage picture(32, 32, QImage::Format_ARGB32);
         // The colour differs by round, so the two pictures cannot encode to the same bytes.
         picture.fill(round == 1 ? Qt::red : Qt::blue);
         const bool saved = Util::saveImageToCache(picture, QStringLiteral("picture.png"));
         // This writer's result is checked too: the first save must succeed and the second must
         // report its failure.
         EXPECT_EQ(saved, round == 1);
     }},
};

// The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Store, FullDiskSave, ::testing::ValuesIn(kWriters), [](const auto &row) { return std::string(row.param.name); });

} // namespace
