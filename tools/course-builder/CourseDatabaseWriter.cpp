/*
 * Builds two keyed SQLite files: the content database of a course and the template of the user
 * database. Both are written under the final name with .part added and moved into place after the
 * database has been closed, so a failed build leaves no half-written file there. For the content,
 * the tables come first, then the rows and totals of the languages, then the shared rows, in one
 * transaction. Steps that can fail return false with a description in the error string, and their
 * callers stop at the first false.
 */
#include "CourseDatabaseWriter.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/SQLite.h"

#include <QFile>
#include <QSet>

#include <sqlite3.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <variant>

namespace {

QString fromView(std::string_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// Tags and ids are parallel arrays matched by position. An unknown tag gives 0.
int languageId(const QString &tag)
{
    for (std::size_t i = 0; i < ContentSchema::kLanguageTags.size(); ++i) {
        if (fromView(ContentSchema::kLanguageTags[i]) == tag)
            return ContentSchema::kLanguageIds[i];
    }
    return 0;
}

using Value = std::variant<std::monostate, qint64, double, QString>;

// One open, keyed database and the statements of one build.
class Database
{
public:
    // Closes the database after a build that stopped early; SQLite then rolls back an open
    // transaction. After close() the pointer is null, so nothing is closed twice.
    ~Database()
    {
        if (db_)
            sqlite3_close(db_);
    }

    bool open(const QString &path, QString &error)
    {
        QString reason;
        db_ = sqlite::openKeyed(path, ContentSchema::kPassphrase, sqlite::OpenMode::Create, &reason);
        if (!db_)
            error = QStringLiteral("%1 %2").arg(path, reason);
        return db_ != nullptr;
    }

    bool exec(const QString &sql, QString &error)
    {
        char *message = nullptr;
        // The message is allocated by SQLite, so it is copied into the error text first and then
        // released with sqlite3_free.
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(message));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Prepares, binds, runs and releases one statement per call. Values fill the ? marks in order,
    // which SQLite counts from 1, hence i + 1; a monostate becomes NULL. An empty string is stored
    // as an empty text and not as NULL.
    bool insert(const QString &sql, const QList<Value> &values, QString &error)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK) {
            error = QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db_)));
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const Value &value = values[i];
            if (const auto *number = std::get_if<qint64>(&value)) {
                sqlite3_bind_int64(statement, i + 1, *number);
            } else if (const auto *real = std::get_if<double>(&value)) {
                sqlite3_bind_double(statement, i + 1, *real);
            } else if (const auto *text = std::get_if<QString>(&value)) {
                const QByteArray bytes = text->toUtf8();
                // bytes is gone at the end of this branch, before the statement runs, so
                // SQLITE_TRANSIENT makes SQLite take its own copy.
                sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(statement, i + 1);
            }
        }
        // An INSERT without returned rows ends in SQLITE_DONE, so other results are errors. The
        // statement is finalized before the result is examined, which releases it on both paths.
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            error = QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db_)));
            return false;
        }
        return true;
    }

    bool close(QString &error)
    {
        const int result = sqlite3_close(db_);
        db_ = nullptr;
        if (result != SQLITE_OK) {
            error = QStringLiteral("cannot close the database");
            return false;
        }
        return true;
    }

private:
    sqlite3 *db_ = nullptr;
};

// Words of a text the way the app counts learnt words: the locale's word segmentation (which also
// splits Japanese), lower-cased, punctuation dropped.
QStringList wordsOf(const QString &text, const QString &tag)
{
    UErrorCode status = U_ZERO_ERROR;
    // The tag "us" is not a language code ICU knows as English, so it becomes en_US; other tags
    // are passed on as they are.
    const QByteArray locale = (tag == QLatin1String("us") ? QStringLiteral("en_US") : tag).toLatin1();
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale(locale.constData()), status));
    // Without a word iterator the text is split at spaces. Punctuation then stays on the words:
    // "Hi, you" gives "hi," and "you".
    if (U_FAILURE(status) || !iterator)
        return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // QString and ICU both count in UTF-16 units, so the iterator's positions can be used directly
    // in text.mid below.
    const icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    iterator->setText(unicode);
    QStringList words;
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        // The status describes the piece that ends at the current boundary. Spaces and punctuation
        // have UBRK_WORD_NONE, so "Hi, you!" yields "hi" and "you".
        if (iterator->getRuleStatus() == UBRK_WORD_NONE)
            continue;
        words.append(text.mid(start, end - start).toLower());
    }
    return words;
}

// The word ids a category teaches: its lessons' words and choices, its vocabulary and its
// conversation lines.
QList<int> taughtWordIds(const Course &course, int categoryId)
{
    QList<int> ids;
    // Keeps ids unique and in order of first appearance, so a word used in several places counts
    // once in the totals.
    const auto add = [&](int id) {
        if (!ids.contains(id))
            ids.append(id);
    };
    for (const CourseLesson &lesson : course.lessons) {
        if (lesson.categoryId != categoryId)
            continue;
        for (const CourseQuiz &quiz : lesson.quizzes) {
            add(quiz.wordId);
            for (int other : quiz.otherWordIds)
                add(other);
        }
    }
    if (const CourseCategory *category = course.category(categoryId))
        for (int id : category->vocabulary)
            add(id);
    for (const CourseConversation &conversation : course.conversations)
        if (conversation.categoryId == categoryId)
            for (int id : conversation.lineWordIds)
                add(id);
    return ids;
}

// 3 and 7 become "3,7"; an empty list gives an empty string.
QString joinIds(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

bool replaceFile(const QString &temporary, const QString &path, QString &error)
{
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        error = QStringLiteral("cannot move %1 to %2").arg(temporary, path);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Expects an open, empty database and returns at the first failure with the transaction still
// open; the caller then drops the file. The course must have a text for each word in each content
// tag and in English, because the result of course.text() is dereferenced right away.
bool writeContent(const Course &course, Database &db, QString &error)
{
    if (!db.exec(QStringLiteral("BEGIN"), error))
        return false;
    // Tables are created for the whole list of known languages, while rows below are written for
    // the course's content tags, so a language without content gets empty tables.
    for (auto tagView : ContentSchema::kLanguageTags) {
        const QString tag = fromView(tagView);
        for (auto statement : ContentSchema::kPerLanguageTables)
            if (!db.exec(fromView(statement).arg(tag), error))
                return false;
        for (auto statement : ContentSchema::kPerLanguageIndexes)
            if (!db.exec(fromView(statement).arg(tag), error))
                return false;
    }
    for (auto statement : ContentSchema::kSharedTables)
        if (!db.exec(fromView(statement), error))
            return false;
    for (auto statement : ContentSchema::kSharedIndexes)
        if (!db.exec(fromView(statement), error))
            return false;

    for (const QString &tag : course.contentTags) {
        const qint64 language = languageId(tag);
        for (const CourseWord &word : course.words) {
            const CourseText *text = course.text(word.id, tag);
            if (!db.insert(QStringLiteral("INSERT INTO word_sentence_%1 (id, text, phonetic, category) VALUES (?, ?, ?, ?)").arg(tag),
                           {qint64(word.id), text->text, text->phonetic, text->label}, error))
                return false;
        }
        for (const CourseCategory &category : course.categories) {
            // Takes the name in this language, else the one in its fallback language, else an
            // empty string.
            const QString name = category.names.value(tag, category.names.value(course.fallbacks.value(tag)));
            if (!db.insert(QStringLiteral("INSERT INTO category_%1 (id, name) VALUES (?, ?)").arg(tag),
                           {qint64(category.id), name}, error))
                return false;
        }
        for (const CourseConversation &conversation : course.conversations) {
            const QString name = conversation.names.value(tag, conversation.names.value(course.fallbacks.value(tag)));
            if (!db.insert(QStringLiteral("INSERT INTO dialogue_%1 (id, category_id, name) VALUES (?, ?, ?)").arg(tag),
                           {qint64(conversation.id), qint64(conversation.categoryId), name}, error))
                return false;
        }
        for (const CourseCategory &category : course.categories) {
            // Both totals are per category and language. Phrases are judged by the English text,
            // so their number is the same in each language; words are counted as distinct forms,
            // so "the red dog" and "the dog" together give 3.
            qint64 phrases = 0;
            QSet<QString> words;
            for (int id : taughtWordIds(course, category.id)) {
                if (CourseSource::isPhrase(course.text(id, QStringLiteral("en"))->text))
                    ++phrases;
                for (const QString &w : wordsOf(course.text(id, tag)->text, tag))
                    words.insert(w);
            }
            if (!db.insert(QStringLiteral("INSERT INTO total_text_resource (target_language_id, category_id, phrases, words) VALUES (?, ?, ?, ?)"),
                           {language, qint64(category.id), phrases, qint64(words.size())}, error))
                return false;
        }
    }

    for (const CourseWord &word : course.words) {
        // Without a file name of its own, word 12 gets "12.mp3".
        const QString audio = word.audio.isEmpty() ? QStringLiteral("%1.mp3").arg(word.id) : word.audio;
        if (!db.insert(QStringLiteral("INSERT INTO word_sentence_resource (id, audio, image) VALUES (?, ?, ?)"),
                       {qint64(word.id), audio, word.image}, error))
            return false;
        for (const CourseAlternative &alternative : word.alternatives) {
            // An alternative is either another word, given by its id, or a text of its own; the
            // columns of the other kind are NULL. An altWordId of 0 means that there is no such
            // word.
            const Value altWord = alternative.altWordId ? Value(qint64(alternative.altWordId)) : Value();
            const Value text = alternative.altWordId ? Value() : Value(alternative.text);
            const Value phonetic = alternative.altWordId ? Value() : Value(alternative.phonetic);
            if (!db.insert(QStringLiteral("INSERT INTO alternative (language_id, word_id, alt_word_id, alt_text, alt_phonetic) VALUES (?, ?, ?, ?, ?)"),
                           {qint64(languageId(alternative.tag)), qint64(word.id), altWord, text, phonetic}, error))
                return false;
        }
    }
    for (const CourseCategory &category : course.categories) {
        if (!db.insert(QStringLiteral("INSERT INTO category_resource (id, facebook_share, twitter_share) VALUES (?, ?, ?)"),
                       {qint64(category.id), qint64(category.facebookShare), qint64(category.twitterShare)}, error))
            return false;
        for (int id : category.vocabulary)
            if (!db.insert(QStringLiteral("INSERT INTO vocabulary (category_id, word_id) VALUES (?, ?)"),
                           {qint64(category.id), qint64(id)}, error))
                return false;
    }
    for (const CourseLesson &lesson : course.lessons) {
        if (!db.insert(QStringLiteral("INSERT INTO lesson (id, category_id, name) VALUES (?, ?, ?)"),
                       {qint64(lesson.id), qint64(lesson.categoryId), lesson.name}, error))
            return false;
        for (const CourseQuiz &quiz : lesson.quizzes) {
            // The quiz id also serves as the id of its link to the lesson, so a quiz can stand in
            // one lesson. The || skips the link if the quiz itself could not be written.
            if (!db.insert(QStringLiteral("INSERT INTO quiz (id, word_id, quiz_type, other_word_list, b) VALUES (?, ?, ?, ?, ?)"),
                           {qint64(quiz.id), qint64(quiz.wordId), qint64(quiz.type), joinIds(quiz.otherWordIds), qint64(quiz.b)}, error)
                || !db.insert(QStringLiteral("INSERT INTO lesson_quiz (id, lesson_id, quiz_id) VALUES (?, ?, ?)"),
                              {qint64(quiz.id), qint64(lesson.id), qint64(quiz.id)}, error))
                return false;
        }
    }
    for (const CourseConversation &conversation : course.conversations) {
        if (!db.insert(QStringLiteral("INSERT INTO dialogue_resource (id, background_sound) VALUES (?, ?)"),
                       {qint64(conversation.id), conversation.backgroundSound}, error))
            return false;
        for (int i = 0; i < conversation.lineWordIds.size(); ++i)
            if (!db.insert(QStringLiteral("INSERT INTO dialogue_item (id, dialogue_id, sentence_id) VALUES (?, ?, ?)"),
                           {qint64(conversation.id * 100 + i + 1), qint64(conversation.id), qint64(conversation.lineWordIds[i])}, error))
                return false;
    }
    for (int i = 0; i < course.contractions.size(); ++i)
        if (!db.insert(QStringLiteral("INSERT INTO contractions (id, expression, contraction) VALUES (?, ?, ?)"),
                       {qint64(i + 1), course.contractions[i].expression, course.contractions[i].contraction}, error))
            return false;
    for (const CourseLevel &level : course.levels)
        if (!db.insert(QStringLiteral("INSERT INTO level (id, score) VALUES (?, ?)"), {qint64(level.id), qint64(level.score)}, error))
            return false;
    // Keyed as the app names a daily lesson: "y-M-d", without padding.
    for (QDate date = course.dailyFirst; date.isValid() && date <= course.dailyLast; date = date.addDays(1))
        if (!db.insert(QStringLiteral("INSERT INTO daily_lesson (date, word_ids) VALUES (?, ?)"),
                       {QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day()),
                        joinIds(CourseSource::dailyWordIds(course, date))},
                       error))
            return false;

    return db.exec(QStringLiteral("COMMIT"), error)
           && db.exec(QStringLiteral("PRAGMA user_version = %1").arg(course.version), error);
}

} // namespace

bool CourseDatabaseWriter::writeContentDatabase(const Course &course, const QString &path, QString &error)
{
    const QString temporary = path + QStringLiteral(".part");
    // A .part file left by an earlier run could already hold tables, so the build starts by
    // removing it.
    QFile::remove(temporary);
    {
        // The block ends before the file is moved, so db is destroyed by then. The conditions run
        // in this order, and close() is among them because it can fail too.
        Database db;
        if (!db.open(temporary, error) || !writeContent(course, db, error) || !db.close(error)) {
            QFile::remove(temporary);
            return false;
        }
    }
    return replaceFile(temporary, path, error);
}

bool CourseDatabaseWriter::writeUserTemplate(const QString &path, QString &error)
{
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    {
        Database db;
        bool ok = db.open(temporary, error);
        // Once ok is false the remaining statements are skipped, so error keeps the message of the
        // first failure.
        for (auto statement : ContentSchema::kUserTemplateStatements)
            ok = ok && db.exec(fromView(statement), error);
        if (!ok || !db.close(error)) {
            QFile::remove(temporary);
            return false;
        }
    }
    return replaceFile(temporary, path, error);
}
