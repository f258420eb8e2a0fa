/*
 * Builds three small encrypted SQLite files with fixed rows: a content database, a user template
 * and a database in the oldest layout. Each function opens its file through a Writer, which
 * deletes what was there, and then runs its statements in order. The first failure is remembered
 * and turns the later statements into no-ops, so the functions check only the open and the final
 * result. writeAll runs the three in turn and stops at the first that fails, leaving the files
 * already written in place.
 */
#include "store/StoreFixtures.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/SQLite.h"
#include "store/ZivSQLiteHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StoreFixtures {

namespace {

// Callers fill this as an aggregate, Writer w{{}, error}, so the database and the error pointer
// must stay the first two members in this order. The error pointer may be null.
struct Writer
{
    sqlite::Database db;
    QString *error;
    // Once false, exec and insert do nothing, so the error text keeps describing the first
    // failure.
    bool ok = true;

    bool open(const QString &path)
    {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
        // under these suffixes. One left over from an earlier file could be taken as belonging to
        // the new one.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        // The same salt in every run: the fixtures' key is made once and then remembered.
        ok = db.open(path, QByteArray(ZivSQLiteHelper::kPassphrase), QByteArrayLiteral("zentra fixtures."));
        if (!ok && error)
            *error = QStringLiteral("%1: %2").arg(path, db.error());
        // A fixture is written again whole when it is needed: it never waits for the disk.
        exec(QStringLiteral("PRAGMA synchronous=OFF"));
        return ok;
    }
    // Runs the text as it stands, so quotes inside literals must be doubled: 'it''s' stores it's.
    void exec(const QString &sql)
    {
        if (ok && !db.exec(sql)) {
            ok = false;
            if (error)
                *error = QStringLiteral("%1: %2").arg(sql, db.error());
        }
    }
    // Binds the values to the question marks, so texts with quotes or semicolons need no escaping.
    void insert(const QString &sql, const QVariantList &values)
    {
        if (ok && !db.run({sql, values})) {
            ok = false;
            if (error)
                *error = QStringLiteral("%1: %2").arg(sql, db.error());
        }
    }
};

struct Word
{
    int id;
    const char *en;
    const char *de;
    const char *es;
};

// Word 4 has apostrophes, double quotes, a semicolon and non-ASCII letters. They arrive intact
// because the texts are read as UTF-8 and bound as values.
const Word kWords[] = {
    {1, "hello", "hallo", "hola"},
    {2, "thank you", "danke", "gracias"},
    {3, "water", "Wasser", "agua"},
    {4, "It's a \"nice\" day; isn't it?", "Schöner Tag, oder?", "¿Qué día, no?"},
    {5, "apple", "Apfel", "manzana"},
    {6, "good night", "gute Nacht", "buenas noches"},
};

} // namespace

// The order matters: writeContentDatabase picks a word's text by position, 0 for en, 1 for de and
// es for the rest. A fourth tag would get the Spanish texts until Word and that choice are
// extended.
QStringList contentLanguageTags() { return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es")}; }

bool writeContentDatabase(const QString &path, int userVersion, QString *error)
{
    Writer w{{}, error};
    if (!w.open(path))
        return false;
    // One transaction holds everything up to COMMIT. After a failed statement the COMMIT is
    // skipped too, so SQLite keeps none of the tables or rows.
    w.exec(QStringLiteral("BEGIN"));
    // A string_view need not end in a null character, so its length is passed along.
    for (std::string_view statement : ContentSchema::kSharedTables)
        w.exec(QString::fromUtf8(statement.data(), qsizetype(statement.size())));
    const QStringList tags = contentLanguageTags();
    for (int t = 0; t < tags.size(); ++t) {
        const QString &tag = tags.at(t);
        // These statements carry a placeholder for the language tag, which makes one set of tables
        // per language, such as word_sentence_de.
        for (std::string_view statement : ContentSchema::kPerLanguageTables)
            w.exec(QString::fromUtf8(statement.data(), qsizetype(statement.size())).arg(tag));
        for (const Word &word : kWords) {
            // The phonetic column reuses this text in lower case: "Wasser" is stored with
            // "wasser".
            const char *text = t == 0 ? word.en : (t == 1 ? word.de : word.es);
            // One NULL phonetic and one empty category keep the row format's two cases apart.
            w.insert(QStringLiteral("INSERT INTO word_sentence_%1 (id, text, phonetic, category) VALUES (?, ?, ?, ?)").arg(tag),
                     {word.id, QString::fromUtf8(text), word.id == 2 ? QVariant() : QVariant(QString::fromUtf8(text).toLower()),
                      word.id == 3 ? QString(QLatin1String("")) : QStringLiteral("noun")});
        }
        for (int category : {1, 2})
            w.insert(QStringLiteral("INSERT INTO category_%1 (id, name) VALUES (?, ?)").arg(tag),
                     {category, QStringLiteral("%1 category %2").arg(tag).arg(category)});
        w.insert(QStringLiteral("INSERT INTO dialogue_%1 (id, category_id, name) VALUES (?, ?, ?)").arg(tag),
                 {1, 1, QStringLiteral("%1 conversation").arg(tag)});
    }
    // Sound and picture names are shared by the languages, so they are written once, outside the
    // tag loop. Word 3 gets "3.mp3" and "3.jpg".
    for (const Word &word : kWords)
        w.insert(QStringLiteral("INSERT INTO word_sentence_resource (id, audio, image) VALUES (?, ?, ?)"),
                 {word.id, QStringLiteral("%1.mp3").arg(word.id), QStringLiteral("%1.jpg").arg(word.id)});
    // The inserts from here on name no columns, so their values must match the number and order of
    // the columns in ContentSchema.
    w.exec(QStringLiteral("INSERT INTO category_resource VALUES (1, 1, 0), (2, 0, 1)"));
    w.exec(QStringLiteral("INSERT INTO lesson VALUES (1, 1, 'Greetings'), (2, 1, 'Drinks'), (3, 2, 'Fruit')"));
    w.exec(QStringLiteral("INSERT INTO lesson_quiz VALUES (1, 1, 1), (2, 1, 2), (3, 2, 3)"));
    w.exec(QStringLiteral("INSERT INTO quiz VALUES (1, 1, 0, '2,3,5', 1), (2, 2, 3, '', 0), (3, 3, 6, '1,5,6', 1)"));
    w.exec(QStringLiteral("INSERT INTO dialogue_resource VALUES (1, 'cafe.mp3')"));
    w.exec(QStringLiteral("INSERT INTO dialogue_item VALUES (10, 1, 1), (11, 1, 2), (12, 1, 4)"));
    w.exec(QStringLiteral("INSERT INTO vocabulary VALUES (1, 1), (1, 2), (2, 5)"));
    w.exec(QStringLiteral("INSERT INTO alternative VALUES (1, 1, 6, NULL, NULL), (1, 2, 0, 'thanks', 'thanks')"));
    w.exec(QStringLiteral("INSERT INTO contractions VALUES (1, 'it is', 'it''s'), (2, 'do not', 'don''t')"));
    w.exec(QStringLiteral("INSERT INTO total_text_resource VALUES (14, 1, 2, 3), (14, 2, 1, 1)"));
    w.exec(QStringLiteral("INSERT INTO level VALUES (1, 0), (2, 100), (3, 250)"));
    w.exec(QStringLiteral("INSERT INTO audio_segment VALUES (1, 4, 0.0, 0.4), (1, 4, 0.4, 0.25)"));
    w.exec(QStringLiteral("INSERT INTO daily_lesson VALUES ('2026-12-12', '1,2,3')"));
    w.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
    w.exec(QStringLiteral("COMMIT"));
    return w.ok;
}

// Without a transaction each CREATE commits by itself, so a failure leaves the tables made before
// it.
bool writeUserTemplate(const QString &path, QString *error)
{
    Writer w{{}, error};
    if (!w.open(path))
        return false;
    w.exec(QStringLiteral("CREATE TABLE lesson_complete (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, lesson_id INTEGER, "
                          "finished_count INTEGER, last_updated DATETIME)"));
    w.exec(QStringLiteral("CREATE TABLE dialogue_complete (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, dialogue_id INTEGER, "
                          "recorded_audio TEXT, sentence_id INTEGER, created_time DATETIME)"));
    w.exec(QStringLiteral("CREATE TABLE dialogue_recorded (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, dialogue_id INTEGER, "
                          "recorded_audio TEXT, mode INTEGER, created_time DATETIME)"));
    w.exec(QStringLiteral("CREATE TABLE my_score (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, score INTEGER, level INTEGER, "
                          "date TEXT)"));
    // Has fewer columns than the definition in RecordTables, which adds target_language_id and
    // finished_count. CREATE TABLE IF NOT EXISTS does not add them to this table.
    w.exec(QStringLiteral("CREATE TABLE daily_lessons_completed (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)"));
    return w.ok;
}

bool writeOldDatabase(const QString &path, QString *error)
{
    Writer w{{}, error};
    if (!w.open(path))
        return false;
    w.exec(QStringLiteral("CREATE TABLE lesson (id INTEGER PRIMARY KEY, name TEXT, completed NUMERIC)"));
    w.exec(QStringLiteral("INSERT INTO lesson VALUES (3, 'Greetings', 1), (5, 'Drinks', 0), (7, 'Fruit', 1)"));
    w.exec(QStringLiteral("CREATE TABLE dialogue_item (id INTEGER PRIMARY KEY, dialogue_id INTEGER, sentence_id INTEGER, "
                          "recorded_audio TEXT)"));
    w.insert(QStringLiteral("INSERT INTO dialogue_item VALUES (?, ?, ?, ?)"),
             {10, 1, 1, QStringLiteral("/var/mobile/Documents/record_dialogue_1_10_1.mp3")});
    w.insert(QStringLiteral("INSERT INTO dialogue_item VALUES (?, ?, ?, ?)"), {11, 1, 2, QVariant()});
    w.insert(QStringLiteral("INSERT INTO dialogue_item VALUES (?, ?, ?, ?)"), {12, 1, 4, QStringLiteral("Bob's take.mp3")});
    w.exec(QStringLiteral("CREATE TABLE dialogue_recorded (id INTEGER PRIMARY KEY, dialogue_id INTEGER, recorded_audio TEXT, "
                          "mode INTEGER)"));
    w.insert(QStringLiteral("INSERT INTO dialogue_recorded VALUES (?, ?, ?, ?)"), {1, 1, QStringLiteral("/old/Lesson 3.m4a"), 2});
    return w.ok;
}

bool writeAll(const QString &folder, QString *error)
{
    // The file names come from ZivSQLiteHelper, which keeps them the same as the app's own.
    return writeContentDatabase(folder + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName(), 3, error)
        && writeUserTemplate(folder + QLatin1Char('/') + ZivSQLiteHelper::userDatabaseFileName(), error)
        && writeOldDatabase(folder + QLatin1Char('/') + ZivSQLiteHelper::oldDatabaseFileName(), error);
}

} // namespace StoreFixtures
