// media-builder segments: fills the content database's audio_segment table with the word timings
// the speech command wrote.
//
//   media-builder segments <content database> <speech folder>
//
// Runs right after the course builder has written the database. Reads every segments_<tag>.tsv
// of the speech folder and replaces the table's rows in one transaction, so a failure leaves the
// database as the course builder wrote it.

#include "Commands.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/SQLite.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// One parsed TSV line, kept in memory until the table is rewritten.
struct Row
{
    int languageId = 0;
    int wordId = 0;
    double start = 0;
    double duration = 0;
};

// Runs one statement without collecting rows or an error text. On failure the callers read
// sqlite3_errmsg, so no other call on the connection may come in between.
bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

// Returns 2 for wrong usage, 1 for a failure and 0 on success.
int runSegments(const QStringList &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: media-builder segments <content database> <speech folder>\n");
        return 2;
    }
    // Every file is parsed before the database is opened, so a malformed line ends the command
    // with the table untouched. With no matching file the list stays empty, and the command still
    // empties the table and reports 0 rows.
    QList<Row> rows;
    const QDir speech(args[1]);
    for (const QString &name : speech.entryList({QStringLiteral("segments_*.tsv")}, QDir::Files, QDir::Name)) {
        QFile file(speech.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "media-builder segments: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        QTextStream in(&file);
        for (int line = 1; !in.atEnd(); ++line) {
            const QStringList fields = in.readLine().split(QLatin1Char('\t'));
            Row row;
            // The flags start false, so a line without exactly four fields fails the same check as
            // a bad number. An empty line splits into one empty field and is rejected too.
            bool ok[4] = {};
            if (fields.size() == 4) {
                row = Row{fields[0].toInt(&ok[0]), fields[1].toInt(&ok[1]), fields[2].toDouble(&ok[2]), fields[3].toDouble(&ok[3])};
            }
            if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
                std::fprintf(stderr, "media-builder segments: %s:%d: expected \"language word start duration\"\n",
                             qPrintable(name), line);
                return 1;
            }
            rows.append(row);
        }
    }

    QString reason;
    sqlite3 *raw = sqlite::openKeyed(args[0], ContentSchema::kPassphrase, sqlite::OpenMode::ReadWrite, &reason);
    if (!raw) {
        std::fprintf(stderr, "media-builder segments: %s %s\n", qPrintable(args[0]), qPrintable(reason));
        return 1;
    }
    // Declared before the statement and so destroyed after it: sqlite3_close refuses to close a
    // connection that still has an unfinalised statement.
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    sqlite3_stmt *raw_statement = nullptr;
    // The chain stops at the first failing step, so the message printed below belongs to that
    // step.
    if (!exec(db.get(), "BEGIN") || !exec(db.get(), "DELETE FROM audio_segment")
        || sqlite3_prepare_v2(db.get(), "INSERT INTO audio_segment (language_id, word_id, start, duration) VALUES (?, ?, ?, ?)",
                              -1, &raw_statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "media-builder segments: %s: %s\n", qPrintable(args[0]), sqlite3_errmsg(db.get()));
        return 1;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> insert(raw_statement, sqlite3_finalize);
    for (const Row &row : rows) {
        sqlite3_bind_int(insert.get(), 1, row.languageId);
        sqlite3_bind_int(insert.get(), 2, row.wordId);
        sqlite3_bind_double(insert.get(), 3, row.start);
        sqlite3_bind_double(insert.get(), 4, row.duration);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            std::fprintf(stderr, "media-builder segments: %s\n", sqlite3_errmsg(db.get()));
            return 1; // the transaction is rolled back when the connection closes
        }
        // A stepped statement must be reset before it accepts new bindings for the next row.
        sqlite3_reset(insert.get());
    }
    insert.reset();
    if (!exec(db.get(), "COMMIT")) {
        std::fprintf(stderr, "media-builder segments: %s\n", sqlite3_errmsg(db.get()));
        return 1;
    }
    std::printf("media-builder segments: %lld rows\n", qlonglong(rows.size()));
    return 0;
}
