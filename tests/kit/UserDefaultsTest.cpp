/*
 * Checks that stored settings survive a restart with value and type intact, that missing or
 * removed keys read as empty, and that each data folder keeps its own values. A restart is played
 * by saving, dropping the shared instance with resetStandard and asking for it again, so what is
 * read next has to come from the file. The instance must be fetched anew after each reset. The
 * last test puts a damaged file in place before such a reset.
 */
#include "KitPrinters.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Values of every type the app stores, as they must read back after a restart.
QVariantMap sampleValues()
{
    // Several values are picked for what a text format could lose: bytes that include a zero, a
    // list of one element that must not turn into the element, and a string with a comma that must
    // not be split. The byte array is given its length because the zero would otherwise end it.
    return {
        {"localNotificationsEnabled", true},
        {"localNotificationsHour", qint64(19)},
        {"ratio", 0.75},
        {"RFStartDate", QStringLiteral("2026-01-05")},
        {"lastSync", QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC)},
        {"token", QByteArray("\x00\x01\xfe", 3)},
        {"recent", QVariantList{1, QStringLiteral("two"), 3.5}},
        {"single", QVariantList{42}},
        {"nested", QVariantMap{{"ids", QVariantList{7, 8}}, {"name", QStringLiteral("a, b")}}},
    };
}
} // namespace

TEST(UserDefaults, EveryTypeKeepsItsValueAndTypeAcrossARestart)
{
    auto &defaults = kit::UserDefaults::standard();
    const QVariantMap values = sampleValues();
    for (auto it = values.begin(); it != values.end(); ++it)
        defaults.setObject(it.value(), it.key());
    ASSERT_TRUE(defaults.synchronize());

    kit::UserDefaults::resetStandard();
    auto &again = kit::UserDefaults::standard();
    for (auto it = values.begin(); it != values.end(); ++it) {
        EXPECT_EQ(again.objectForKey(it.key()), it.value()) << qPrintable(it.key());
        // Numbers of different types can compare equal in a QVariant, so the type is checked
        // separately. This covers the outer value only, not the elements inside lists and maps.
        EXPECT_EQ(again.objectForKey(it.key()).typeId(), it.value().typeId()) << qPrintable(it.key());
    }
    EXPECT_TRUE(again.boolForKey("localNotificationsEnabled"));
    EXPECT_EQ(again.integerForKey("localNotificationsHour"), 19);
    EXPECT_EQ(again.dateForKey("lastSync"), values["lastSync"].toDateTime());
    EXPECT_EQ(again.dataForKey("token"), QByteArray("\x00\x01\xfe", 3));
    EXPECT_EQ(again.arrayForKey("single"), QVariantList{42});
    EXPECT_EQ(again.dictionaryForKey("nested").value("name").toString(), "a, b");
}

TEST(UserDefaults, MissingKeysReadAsEmptyValues)
{
    auto &defaults = kit::UserDefaults::standard();
    EXPECT_FALSE(defaults.exists("absent"));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    // The string must be null and not merely empty, so a caller can tell a missing key from a
    // stored empty text.
    EXPECT_TRUE(defaults.stringForKey("absent").isNull());
    EXPECT_FALSE(defaults.dateForKey("absent").isValid());
    EXPECT_FALSE(defaults.objectForKey("absent").isValid());
    // A value of another type is not a date or data.
    defaults.setString("yesterday", "when");
    EXPECT_FALSE(defaults.dateForKey("when").isValid());
    EXPECT_TRUE(defaults.dataForKey("when").isNull());
}

TEST(UserDefaults, RemovingAndStoringNilDeleteTheKeyForGood)
{
    auto &defaults = kit::UserDefaults::standard();
    defaults.setInteger(3, "udSC");
    defaults.setString("x", "name");
    defaults.setBool(false, "flag");
    // The values are saved first so that the removals have something in the file to delete;
    // otherwise the test would pass even if removal never reached the disk.
    defaults.synchronize();
    defaults.removeObjectForKey("udSC");
    // Storing a null string counts as removing the key, while a stored false remains a value.
    defaults.setString(QString(), "name");
    EXPECT_TRUE(defaults.exists("flag")) << "a stored NO still exists";
    ASSERT_TRUE(defaults.synchronize());
    kit::UserDefaults::resetStandard();
    EXPECT_FALSE(kit::UserDefaults::standard().exists("udSC"));
    EXPECT_FALSE(kit::UserDefaults::standard().exists("name"));
    EXPECT_TRUE(kit::UserDefaults::standard().exists("flag"));
}

TEST(UserDefaults, EachDataFolderHasItsOwnValues)
{
    auto &defaults = kit::UserDefaults::standard();
    defaults.setInteger(5, "udSC");
    // The folder is remembered so that it can be set again before the temporary one is deleted at
    // the end of the test.
    const QString firstFolder = kit::AppPaths::dataDirectory();

    QTemporaryDir other;
    // Nothing is saved explicitly before this call, so the 5 found on return shows that changing
    // folders writes pending values first.
    kit::AppPaths::setDataDirectory(other.path());
    EXPECT_FALSE(kit::UserDefaults::standard().exists("udSC"));
    EXPECT_TRUE(kit::UserDefaults::standard().filePath().startsWith(other.path()));

    kit::AppPaths::setDataDirectory(firstFolder);
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("udSC"), 5) << "moving away saved the first folder's values";
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndTheAppStartsEmpty)
{
    const QString path = kit::UserDefaults::standard().filePath();
    // The folder may not exist yet, as nothing has to have been saved before this test writes the
    // file by hand.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nnot=our format\n");
    file.close();

    kit::UserDefaults::resetStandard();
    auto &defaults = kit::UserDefaults::standard();
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_TRUE(QFile::exists(path + ".unreadable")) << "the old file must not be lost";
    // Saving new values must work after the damaged file was moved, and must leave the kept copy
    // alone, so its contents are compared only after this save.
    defaults.setBool(true, "Runned");
    EXPECT_TRUE(defaults.synchronize());
    QFile kept(path + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[General]\nnot=our format\n"));
}
