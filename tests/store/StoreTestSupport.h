#pragma once

// Shared pieces of the store tests: fixture databases written once per run, a fixture that puts
// them in the resource folder of each test's fresh data folder, and a small record with a text
// field.

#include "AppServices.h"
#include "store/AppTexts.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include "store/MigrationManager.h"
#include "store/MigrationRunner.h"
#include "store/MultiLang.h"
#include "store/Model.h"
#include "store/StoreFixtures.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/AppPaths.h"
#include "kit/images/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

namespace storetest {

// The fixture databases, written (and keyed) once for the whole test run.
inline const QString &fixtureFolder()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QString error;
        if (!StoreFixtures::writeAll(folder.path(), &error))
            qWarning("fixture databases: %s", qPrintable(error));
        return folder.path();
    }();
    return path;
}

// A copy of the course's content database in the test's data folder with `statements` run on it,
// found before the app's own resource folders (`appResources`).
inline void useContentCopy(const QString &statements, const QStringList &appResources)
{
    const QString name = ZivSQLiteHelper::contentDatabaseFileName();
    const QString original = kit::AppPaths::pathForResource(name);
    ASSERT_FALSE(original.isEmpty()) << "build the course first";
    const QString folder = kit::AppPaths::dataDirectory() + QStringLiteral("/content-copy");
    QDir().mkpath(folder);
    QFile::remove(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(QFile::copy(original, folder + QLatin1Char('/') + name));
    sqlite::Database content;
    ASSERT_TRUE(content.open(folder + QLatin1Char('/') + name, QByteArray(ZivSQLiteHelper::kPassphrase))) << qPrintable(content.error());
    ASSERT_TRUE(content.exec(statements)) << qPrintable(content.error());
    content.close();
    kit::AppPaths::setResourceDirectories(QStringList{folder} + appResources);
}

// Runs the statements on the content database the app finds first (a test's own copy of it).
inline void changeContent(const QList<SQLStatement> &statements)
{
    QString error;
    sqlite3 *db = sqlite::openKeyed(kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName()), ZivSQLiteHelper::kPassphrase,
                                    sqlite::OpenMode::ReadWrite, &error);
    ASSERT_TRUE(db) << qPrintable(error);
    for (const SQLStatement &statement : statements)
        ASSERT_TRUE(sqlite::run(db, statement)) << qPrintable(statement.sql);
    sqlite3_close(db);
}

// While alive, the folder cannot be written by this thread. Its mode alone does not stop root, so
// under root this thread's file-system identity also becomes "nobody" (setfsuid is per thread),
// and the folders above it are opened for reading on the way down.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : folder_(folder)
    {
        opened_.append({folder_, QFile::permissions(folder_)});
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                           | QFile::ExeOther);
        if (geteuid() != 0)
            return;
        for (QDir up(QFileInfo(folder_).absolutePath()); !up.isRoot(); up.cdUp()) {
            const QFile::Permissions permissions = QFile::permissions(up.path());
            if (permissions & QFile::ExeOther)
                break;
            opened_.append({up.path(), permissions});
            QFile::setPermissions(up.path(), permissions | QFile::ReadOther | QFile::ExeOther);
        }
        setfsuid(65534);
        asNobody_ = true;
    }
    ~ReadOnlyFolder()
    {
        if (asNobody_)
            setfsuid(0);
        for (const auto &[path, permissions] : opened_)
            QFile::setPermissions(path, permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString folder_;
    QList<std::pair<QString, QFile::Permissions>> opened_;
    bool asNobody_ = false;
};

// Each test: a resource folder holding copies of the fixture content database and user template,
// nothing open; afterwards both databases are closed and the migration state forgotten. A fixture
// that answers onSampleCourse() with true keeps the app's own resource folders instead: the built
// sample course and its user template, as the app finds them.
class StoreTest : public ::testing::Test
{
protected:
    virtual bool onSampleCourse() const { return false; }
    void SetUp() override
    {
        savedResources_ = kit::AppPaths::resourceDirectories();
        resources_ = kit::AppPaths::dataDirectory() + QStringLiteral("/resources");
        if (onSampleCourse()) {
            ASSERT_FALSE(kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName()).isEmpty()) << "build the course first";
        } else {
            QDir().mkpath(resources_);
            for (const QString &name : {ZivSQLiteHelper::contentDatabaseFileName(), ZivSQLiteHelper::userDatabaseFileName()})
                ASSERT_TRUE(QFile::copy(fixtureFolder() + QLatin1Char('/') + name, resources_ + QLatin1Char('/') + name));
            kit::AppPaths::setResourceDirectories({resources_});
        }
        MigrationManager::sharedManager().setServices({});
        MigrationManager::sharedManager().setShouldMigrateOldScoreLogs(false);
        AppServices::registerRecordClasses();
        // The app's services, installed by an earlier test of this process, would rebuild the
        // search index in the background of this one whenever it sets the mother language: files
        // of its data folder changing under it.
        MultiLang::setMotherLanguageChangedHandler(nullptr);
    }
    void TearDown() override
    {
        ZivSQLiteHelper::closeDatabase();
        if (appResources_) {
            MultiLang::reloadTexts();
            kit::Image::clearCache();
        }
        kit::AppPaths::setResourceDirectories(savedResources_);
        MigrationRunner::setAppVersion(QString());
    }
    // For screenshots: the app's own resources (interface texts, pictures) behind the fixture's.
    void useAppResources()
    {
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
        MultiLang::reloadTexts();
        kit::Image::clearCache();
        appResources_ = true;
    }
    void openBoth()
    {
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    }
    static SQLRows user(const QString &sql) { return ZivSQLiteHelper::readFromDBForUser(true, sql); }
    static QStringList columnsOf(const QString &table)
    {
        QStringList names;
        for (const SQLRow &row : user(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names << row.value(QStringLiteral("name"));
        return names;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString resources_;
    QStringList savedResources_;
    bool appResources_ = false;
};

// Both databases open, the user database copied from the template and brought to the current
// schema by the migrations, as on a first start.
class MigratedStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
    }
};

// A record with a text, a flag, a number and a language, stored in "note".
class Note : public Model<Note>
{
public:
    static const RecordClass &staticClass()
    {
        static const RecordClass cls(
            QStringLiteral("Note"),
            {objectIdField(), fields::make(QStringLiteral("text"), QStringLiteral("text"), &Note::text),
             fields::make(QStringLiteral("flag"), QStringLiteral("flag"), &Note::flag, FieldTransformer::Boolean),
             fields::make(QStringLiteral("count"), QStringLiteral("count"), &Note::count),
             fields::make(QStringLiteral("language"), QStringLiteral("target_language_id"), &Note::language, FieldTransformer::LanguageName),
             fields::make(QStringLiteral("score"), QStringLiteral("score"), &Note::score, FieldTransformer::Double), createdAtField(),
             updatedAtField(), dirtyField()},
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, text TEXT, flag NUMERIC, "
                           "count INTEGER, target_language_id INTEGER, score REAL, created_at INTEGER, updated_at INTEGER, "
                           "dirty NUMERIC NOT NULL DEFAULT 1 )"),
            QString(), QStringList(), [] { return std::make_unique<Note>(); });
        return cls;
    }
    SQLStatement getInsertQuery() const override
    {
        return statement(QStringLiteral("INSERT INTO %1 ( text, flag, count, target_language_id, score, created_at, updated_at, dirty ) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {text.isNull() ? QVariant() : QVariant(text), int(flag), count, language, score, saveTimestamp(),
                          saveTimestamp(), int(dirty())});
    }
    SQLStatement getUpdateQuery() const override
    {
        return statement(QStringLiteral("UPDATE %1 SET text = ?, flag = ?, count = ?, target_language_id = ?, score = ?, updated_at = ?, "
                                        "dirty = ? WHERE id = ?"),
                         {text.isNull() ? QVariant() : QVariant(text), int(flag), count, language, score, saveTimestamp(),
                          int(dirty()), objectId()});
    }
    SQLStatement getUniqueQuery() const override
    {
        return statement(QStringLiteral("SELECT * FROM %1 WHERE count = ?"), {count});
    }
    void mergeObject(const BaseModel &other) override
    {
        const auto &note = static_cast<const Note &>(other);
        text = note.text;
        flag = note.flag;
        count = note.count;
        language = note.language;
        score = note.score;
    }

    QString text;
    bool flag = false;
    int count = 0;
    int language = 0;
    double score = 0;
};

} // namespace storetest
