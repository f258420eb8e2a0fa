// Checks of the built course: the encrypted content database and the user template, opened through
// SQLCipher with the passphrase, as the app will read them.

#include "kit/foundation/AppPaths.h"
#include "kit/BuildConfig.h"
#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Row = QMap<QString, QString>;

// Tags of the languages that carry course texts. The schema has tables for more languages than
// these, and the tests expect the word and category tables of the others to be empty.
const QStringList kContentTags = {"en", "us", "es", "de", "fr", "ko", "ja", "ar"};
// Languages whose words need a phonetic text too. Each must also be in kContentTags, since the
// check runs inside the loop over that list.
const QStringList kPhoneticTags = {"ko", "ja", "ar"};
// total_text_resource names its language by number and not by tag. Nothing ties this list to
// kContentTags, so a language added there needs its id added here.
const QList<int> kContentLanguageIds = {1, 19, 4, 2, 5, 14, 17, 22};

// The macro is a string literal joined to the file name at compile time, so the path points into
// the folder of generated resources and doesn't depend on the working directory.
QString contentPath()
{
    return QStringLiteral(ZENTRA_GENERATED_RESOURCES "/appDataCrypt.sqlite");
}

// A keyed, read-only connection that returns rows as column name -> text, NULL as "<null>".
class Database
{
public:
    explicit Database(const QString &path)
    {
        // Opening read-only keeps SQLite from creating an empty file when the database is missing,
        // and keeps the tests from changing the built one.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            const auto &key = ContentSchema::kPassphrase;
            // The key must be set before the first statement touches the file. SQLCipher doesn't
            // check it here: a wrong key shows up as an error when the first page is read.
            sqlite3_key(db_, key.data(), int(key.size()));
        }
    }
    // sqlite3_close does nothing for a null handle. It refuses to close while statements are open,
    // which is why rows() finalizes each one it prepared.
    ~Database() { sqlite3_close(db_); }

    // Runs one statement and copies out the result. SQL that can't be prepared is reported as a
    // test failure together with SQLite's message and gives an empty list, so callers that index
    // into the result must check its size first.
    QList<Row> rows(const QString &sql) const
    {
        QList<Row> result;
        sqlite3_stmt *statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            // Nothing has to be finalized on this path, because a failed prepare leaves the
            // statement null.
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_);
            return result;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite owns this text and may drop it at the next step, so it is copied into a
                // QString within the loop. A null pointer means SQL NULL and becomes "<null>",
                // which keeps it apart from an empty text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                // The column name is the key, so two result columns with the same name would
                // overwrite each other. Joins that select similar columns therefore rename them
                // with AS.
                row.insert(QString::fromUtf8(sqlite3_column_name(statement, i)),
                           text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            result.append(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

    // Meant for queries with one column. A Row is sorted by column name, so first() would
    // otherwise pick the alphabetically first column and not the first one selected. No row gives
    // an empty string.
    QString value(const QString &sql) const
    {
        const QList<Row> result = rows(sql);
        return result.isEmpty() || result[0].isEmpty() ? QString() : result[0].first();
    }
    // Also used to read a single number such as an id or user_version. No row, or text that is not
    // a number, gives 0.
    int count(const QString &sql) const { return value(sql).toInt(); }

    // table_info lists the columns in the order they were defined, so comparing the list checks
    // order as well as names. A table that doesn't exist gives no rows, and so an empty list.
    QStringList columns(const QString &table) const
    {
        QStringList names;
        for (const Row &row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names.append(row.value(QStringLiteral("name")));
        return names;
    }

private:
    sqlite3 *db_ = nullptr;
};

class ContentDatabase : public ::testing::Test
{
protected:
    // One connection serves the whole suite, so the file is opened and keyed once and not for each
    // test. Sharing it is possible because the tests just read.
    static void SetUpTestSuite() { db_ = new Database(contentPath()); }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }
    const Database &db() const { return *db_; }

    // The word ids a lesson's exercises use: each quiz word, then its other words.
    QList<int> lessonWordIds(int lessonId) const
    {
        QList<int> ids;
        for (const Row &row : db().rows(QStringLiteral(
                 "SELECT q.word_id, q.other_word_list FROM lesson_quiz AS lq JOIN quiz AS q ON q.id = lq.quiz_id WHERE lq.lesson_id = %1")
                                            .arg(lessonId))) {
            ids.append(row.value(QStringLiteral("word_id")).toInt());
            for (const QString &other : row.value(QStringLiteral("other_word_list")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids.append(other.toInt());
        }
        return ids;
    }

    static Database *db_;
};

Database *ContentDatabase::db_ = nullptr;

// Reads the course sources again and compares their version with the one stamped into the
// database, so a database left over from an older version of the sources fails here.
TEST_F(ContentDatabase, HasTheVersionOfTheSources)
{
    Course course;
    QStringList errors;
    // An ASSERT, because the version of a course that failed to load would mean nothing. The
    // loader's messages are printed one to a line.
    ASSERT_TRUE(CourseSource::loadFolder(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course"), course, errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    // SQLite reports user_version 0 for a database where it was never set, so a version of at
    // least 1 can't be mistaken for that.
    EXPECT_GE(course.version, 1);
    EXPECT_EQ(db().count(QStringLiteral("PRAGMA user_version")), course.version);
}

TEST_F(ContentDatabase, HasEveryTableAndColumnTheAppReads)
{
    const QList<std::pair<QString, QStringList>> shared = {
        {"word_sentence_resource", {"id", "audio", "image"}},
        {"category_resource", {"id", "facebook_share", "twitter_share"}},
        {"lesson", {"id", "category_id", "name"}},
        {"lesson_quiz", {"id", "lesson_id", "quiz_id"}},
        {"quiz", {"id", "word_id", "quiz_type", "other_word_list", "b"}},
        {"dialogue_resource", {"id", "background_sound"}},
        {"dialogue_item", {"id", "dialogue_id", "sentence_id"}},
        {"vocabulary", {"category_id", "word_id"}},
        {"alternative", {"language_id", "word_id", "alt_word_id", "alt_text", "alt_phonetic"}},
        {"contractions", {"id", "expression", "contraction"}},
        {"total_text_resource", {"target_language_id", "category_id", "phrases", "words"}},
        {"level", {"id", "score"}},
        {"audio_segment", {"language_id", "word_id", "start", "duration"}},
        {"daily_lesson", {"date", "word_ids"}},
    };
    // Compares the whole list, so an extra, missing or moved column fails, not just a renamed one.
    for (const auto &[table, columns] : shared) {
        EXPECT_EQ(db().columns(table), columns) << table.toStdString();
    }
    for (auto tagView : ContentSchema::kLanguageTags) {
        // The length is passed along because a view need not end in a zero byte.
        const QString tag = QString::fromUtf8(tagView.data(), qsizetype(tagView.size()));
        EXPECT_EQ(db().columns(QStringLiteral("word_sentence_") + tag), QStringList({"id", "text", "phonetic", "category"}));
        EXPECT_EQ(db().columns(QStringLiteral("category_") + tag), QStringList({"id", "name"}));
        EXPECT_EQ(db().columns(QStringLiteral("dialogue_") + tag), QStringList({"id", "category_id", "name"}));
        // A language without course texts still needs its tables, so that a query built from its
        // tag finds a table; they just have to be empty.
        if (!kContentTags.contains(tag)) {
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM word_sentence_%1").arg(tag)), 0) << tag.toStdString();
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM category_%1").arg(tag)), 0) << tag.toStdString();
        }
    }
    // The word timings of the spoken audio (tests/media checks them against the audio).
    EXPECT_GT(db().count(QStringLiteral("SELECT count(*) FROM audio_segment")), 0);
    // The lookups by lesson, conversation and vocabulary are indexed.
    const QString plan = db().rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = 11"))
                             .value(0)
                             .value(QStringLiteral("detail"));
    // SQLite's plan says "USING INDEX" or "USING COVERING INDEX" for an indexed lookup and "SCAN"
    // for a read of the whole table. A missing plan row gives an empty text, which fails too.
    EXPECT_TRUE(plan.contains(QLatin1String("INDEX"))) << plan.toStdString();
}

TEST_F(ContentDatabase, EveryWordHasATextInEveryContentLanguage)
{
    // The resource table holds one row per word and sets the number each language has to reach, so
    // a single missing or empty text makes the counts differ.
    const int words = db().count(QStringLiteral("SELECT count(*) FROM word_sentence_resource"));
    EXPECT_GT(words, 300);
    for (const QString &tag : kContentTags) {
        EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM word_sentence_%1 WHERE text IS NOT NULL AND text <> ''").arg(tag)), words)
            << tag.toStdString();
        if (kPhoneticTags.contains(tag)) {
            // A NULL phonetic is left out of the count as well, since comparing NULL with '' is
            // not true in SQL.
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM word_sentence_%1 WHERE phonetic <> ''").arg(tag)), words)
                << tag.toStdString();
        }
    }
}

TEST_F(ContentDatabase, EveryQuizWordExistsAndPictureQuizzesHavePictures)
{
    const QList<Row> quizzes = db().rows(QStringLiteral("SELECT id, word_id, quiz_type, other_word_list, b FROM quiz"));
    ASSERT_FALSE(quizzes.isEmpty());
    for (const Row &quiz : quizzes) {
        QList<int> ids = {quiz.value(QStringLiteral("word_id")).toInt()};
        // The list is stored as text such as "489,491,484". Skipping empty parts matters for a
        // quiz with no other words: an empty part would turn into word id 0, which the checks
        // below would then look up.
        for (const QString &other : quiz.value(QStringLiteral("other_word_list")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids.append(other.toInt());
        const int type = quiz.value(QStringLiteral("quiz_type")).toInt();
        // For these four quiz types each word, the quiz word as well as the others, is checked for
        // an image.
        const bool picture = type == 0 || type == 6 || type == 7 || type == 9;
        for (int id : ids) {
            for (const QString &tag : kContentTags) {
                // Expecting exactly 1 catches an id that is missing from a language and one whose
                // text is empty.
                EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM word_sentence_%1 WHERE id = %2 AND text <> ''").arg(tag).arg(id)), 1)
                    << "quiz " << quiz.value(QStringLiteral("id")).toStdString() << " word " << id << " in " << tag.toStdString();
            }
            if (picture) {
                EXPECT_FALSE(db().value(QStringLiteral("SELECT image FROM word_sentence_resource WHERE id = %1").arg(id)).isEmpty())
                    << "quiz " << quiz.value(QStringLiteral("id")).toStdString() << " word " << id << " has no picture";
            }
        }
        // The values arrive as text, so the column is compared with "0" and "1"; NULL would read
        // "<null>" and fail.
        EXPECT_TRUE(quiz.value(QStringLiteral("b")) == QLatin1String("0") || quiz.value(QStringLiteral("b")) == QLatin1String("1"));
    }
}

// The verb forms lie in ids 1978 to 4377, which is 2400 ids or 100 blocks of 24. A verb's block is
// found by arithmetic on the id, so a gap or a block of another size would lead to the wrong verb.
TEST_F(ContentDatabase, VerbBlocksAreCompleteAndFoundByTheirForms)
{
    for (const QString &tag : kContentTags) {
        const QList<Row> forms = db().rows(QStringLiteral("SELECT id, category FROM word_sentence_%1 WHERE id BETWEEN 1978 AND 4377 ORDER BY id").arg(tag));
        // At least 8 full blocks, which is 192 rows. The remainder check after it makes sure that
        // the last block is not cut short.
        ASSERT_GE(forms.size(), 8 * 24) << tag.toStdString();
        ASSERT_EQ(forms.size() % 24, 0) << tag.toStdString();
        for (qsizetype i = 0; i < forms.size(); ++i) {
            // Blocks start at 1978 + 24k and follow each other without gaps.
            EXPECT_EQ(forms[i].value(QStringLiteral("id")).toInt(), 1978 + int(i)) << tag.toStdString();
            // i - i % 24 is the position of the block's first row. For i = 50 the remainder is 2,
            // so row 50 is compared with row 48.
            EXPECT_EQ(forms[i].value(QStringLiteral("category")), forms[i - i % 24].value(QStringLiteral("category")))
                << "one infinitive per block, " << tag.toStdString();
            EXPECT_FALSE(forms[i].value(QStringLiteral("category")).isEmpty());
        }
    }
    // The conjugation lookup: a form ending in a blank and the word, reduced to its block's start.
    const int id = db().count(QStringLiteral("SELECT id FROM word_sentence_en WHERE text LIKE '% drank' AND id BETWEEN 1978 AND 4377 LIMIT 1"));
    // The remainder is the form's place in its block, and taking it away leaves the block's first
    // id. A form at 2010 is 32 past 1978, 32 % 24 is 8, and 2010 - 8 is 2002, the start of the
    // second block. If no form is found the id is 0 and the result is 10, so the check fails.
    EXPECT_EQ(id - (id - 1978) % 24, 2002);
    const int korean = db().count(QStringLiteral("SELECT id FROM word_sentence_ko WHERE text LIKE '% 갔어요' AND id BETWEEN 1978 AND 4377 LIMIT 1"));
    // 2026 is 1978 + 48, the start of the third block.
    EXPECT_EQ(korean - (korean - 1978) % 24, 2026);
}

TEST_F(ContentDatabase, TheIdsTheAppNamesExist)
{
    // Word ids the app refers to by number. Renumbering words in the course would break those
    // places without any compile error, so each id must exist once in each content language.
    const QList<int> ids = {484, 486, 489, 491, 4980, 4981, 10223, 10224, 8103, 10044, 9177, 9361,
                            490, 913, 1249, 1253, 1506, 1619, 1977, 1536, 1541, 1542};
    for (int id : ids)
        for (const QString &tag : kContentTags) {
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM word_sentence_%1 WHERE id = %2").arg(tag).arg(id)), 1)
                << id << " in " << tag.toStdString();
        }
    // The tutorial's drag and swipe pages show pictures of these words.
    for (int id : {484, 486, 489, 491}) {
        EXPECT_FALSE(db().value(QStringLiteral("SELECT image FROM word_sentence_resource WHERE id = %1").arg(id)).isEmpty()) << id;
    }
    // Conversation 5 is named by number as well and must have at least three lines.
    EXPECT_GE(db().count(QStringLiteral("SELECT count(*) FROM dialogue_item WHERE dialogue_id = 5")), 3);
    EXPECT_EQ(db().value(QStringLiteral("SELECT text FROM word_sentence_en WHERE id = 1542")), QStringLiteral("present"));
}

TEST_F(ContentDatabase, CategoriesAreConsistentAndFourAreFullyBuilt)
{
    for (const QString &tag : kContentTags) {
        // Counts just the categories with a name. Together with the next check this asks for the
        // ids 1 to 15 in each language.
        EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM category_%1 WHERE name <> ''").arg(tag)), 15) << tag.toStdString();
        // Packs two checks into one number: a smallest id of 1 and a largest of 15 give 1 * 100 +
        // 15 = 115.
        EXPECT_EQ(db().count(QStringLiteral("SELECT min(id) * 100 + max(id) FROM category_%1").arg(tag)), 115) << tag.toStdString();
    }
    int fullyBuilt = 0;
    // Filled from the fully built categories alone, so that what these offer is compared as a
    // whole after the loop.
    QSet<int> typesOfFullCategories;
    QSet<QString> directions;
    for (int category = 1; category <= 15; ++category) {
        const QList<Row> lessons = db().rows(QStringLiteral("SELECT id, category_id, name FROM lesson WHERE category_id = %1").arg(category));
        // Each category needs at least one lesson and six vocabulary words. The higher numbers
        // below decide only whether it counts as fully built.
        EXPECT_GE(lessons.size(), 1) << "category " << category;
        const int vocabulary = db().count(QStringLiteral("SELECT count(*) FROM vocabulary WHERE category_id = %1").arg(category));
        EXPECT_GE(vocabulary, 6) << "category " << category;
        // The category screen's vocabulary query gives one row, with the category id as its id.
        const QList<Row> vocabularyRow = db().rows(
            QStringLiteral("SELECT category_id AS id, category_id, word_id FROM vocabulary WHERE category_id = %1 GROUP BY category_id").arg(category));
        ASSERT_EQ(vocabularyRow.size(), 1);
        EXPECT_EQ(vocabularyRow[0].value(QStringLiteral("id")).toInt(), category);
        // Exactly one resource row, so a join on the category id neither loses the category nor
        // doubles it.
        EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM category_resource WHERE id = %1").arg(category)), 1);
        // Section headers show how many words and phrases the category teaches in each language.
        for (const int language : kContentLanguageIds) {
            // The category's row must be there once for the language, with both counts above zero.
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM total_text_resource WHERE target_language_id = %1 "
                                                "AND category_id = %2 AND words > 0 AND phrases > 0").arg(language).arg(category)),
                      1)
                << "language " << language << ", category " << category;
        }

        // First half of the test for a full category: three lessons and twelve vocabulary words.
        // The conversation and its six lines are added further down, once they have been counted.
        bool full = lessons.size() >= 3 && vocabulary >= 12;
        for (const Row &lesson : lessons) {
            // The limits of 8 and 12 exercises hold for each lesson, whether or not its category
            // is fully built.
            const int exercises = db().count(QStringLiteral("SELECT count(*) FROM lesson_quiz WHERE lesson_id = %1").arg(lesson.value(QStringLiteral("id"))));
            EXPECT_GE(exercises, 8) << "lesson " << lesson.value(QStringLiteral("id")).toStdString();
            EXPECT_LE(exercises, 12) << "lesson " << lesson.value(QStringLiteral("id")).toStdString();
        }
        // The category's conversation carries the category id and has a background-sound row.
        const int lines = db().count(QStringLiteral("SELECT count(*) FROM dialogue_item WHERE dialogue_id = %1").arg(category));
        // Looks for a conversation whose own id equals its category id; arg() fills both places
        // marked %1. The English table stands in for the other languages here.
        const bool conversation = db().count(QStringLiteral("SELECT count(*) FROM dialogue_en WHERE id = %1 AND category_id = %1").arg(category)) == 1;
        // A category may go without a conversation. Once it has lines, though, it needs the
        // conversation row and exactly one background-sound row.
        if (lines > 0) {
            EXPECT_TRUE(conversation) << "category " << category;
            EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM dialogue_resource WHERE id = %1").arg(category)), 1);
        }
        full = full && conversation && lines >= 6;
        // A category that falls short is not an error; it is left out of the count and of the two
        // sets.
        if (!full)
            continue;
        ++fullyBuilt;
        for (const Row &row : db().rows(QStringLiteral(
                 "SELECT q.quiz_type, q.b FROM lesson AS l JOIN lesson_quiz AS lq ON lq.lesson_id = l.id JOIN quiz AS q ON q.id = lq.quiz_id WHERE l.category_id = %1")
                                            .arg(category))) {
            typesOfFullCategories.insert(row.value(QStringLiteral("quiz_type")).toInt());
            directions.insert(row.value(QStringLiteral("b")));
        }
    }
    EXPECT_GE(fullyBuilt, 4);
    // The sets must match exactly. Type 8 is not in the list, so a full category using it fails,
    // just as one of the listed types being used nowhere does.
    EXPECT_EQ(typesOfFullCategories, QSet<int>({0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
    // Both values of b must appear among the exercises of the full categories.
    EXPECT_EQ(directions, QSet<QString>({"0", "1"}));
}

TEST_F(ContentDatabase, EnglishWordsAreLowerCaseAndSentencesCapitalised)
{
    // The learned-words count takes an English text that starts with a capital as a phrase.
    for (const Row &row : db().rows(QStringLiteral(
             "SELECT w.text FROM vocabulary AS v JOIN word_sentence_en AS w ON w.id = v.word_id")))
        EXPECT_FALSE(CourseSource::isPhrase(row.value(QStringLiteral("text")))) << row.value(QStringLiteral("text")).toStdString();
    // Conversation lines are held to the opposite result: one that starts in lower case would be
    // counted as a word.
    for (const Row &row : db().rows(QStringLiteral(
             "SELECT w.text FROM dialogue_item AS d JOIN word_sentence_en AS w ON w.id = d.sentence_id")))
        EXPECT_TRUE(CourseSource::isPhrase(row.value(QStringLiteral("text")))) << row.value(QStringLiteral("text")).toStdString();
}

// Follows lesson 51 along the path the app takes: from the lesson to its quizzes, from each quiz
// to its word, and from the word to its texts, sound and picture.
TEST_F(ContentDatabase, KoreanLessonQueryReturnsItsExercisesWithEnglishAndKoreanTexts)
{
    // The lesson content query of the review and the exercise query of the lesson engine.
    const QList<Row> content = db().rows(QStringLiteral(
        "SELECT q.word_id, q.other_word_list AS alternatives, q.quiz_type FROM lesson AS l JOIN lesson_quiz AS lq "
        "ON lq.lesson_id = l.id JOIN quiz AS q ON q.id = lq.quiz_id WHERE l.id = %1").arg(51));
    // An ASSERT, since the next checks read the first row.
    ASSERT_GE(content.size(), 8);
    // The first exercise is pinned, with its other words in their stored order. The query has no
    // ORDER BY, so this also checks that the rows arrive in the order of the lesson.
    EXPECT_EQ(content[0].value(QStringLiteral("word_id")), QStringLiteral("486"));
    EXPECT_EQ(content[0].value(QStringLiteral("alternatives")), QStringLiteral("489,491,484"));
    EXPECT_EQ(content[0].value(QStringLiteral("quiz_type")), QStringLiteral("7"));
    const QList<Row> links = db().rows(QStringLiteral("SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = 51"));
    // The loop uses one position for both lists, so they must be equally long before it starts.
    ASSERT_EQ(links.size(), content.size());
    for (qsizetype page = 0; page < links.size(); ++page) {
        const QList<Row> item = db().rows(QStringLiteral("SELECT id, word_id, quiz_type, other_word_list, b FROM quiz WHERE id = %1")
                                              .arg(links[page].value(QStringLiteral("quiz_id"))));
        ASSERT_EQ(item.size(), 1);
        // Both queries must agree page by page. If they returned the exercises in different
        // orders, the review would list other words than the lesson shows at the same place.
        EXPECT_EQ(item[0].value(QStringLiteral("word_id")), content[page].value(QStringLiteral("word_id")));
        for (const QString &tag : {QStringLiteral("en"), QStringLiteral("ko")}) {
            const QList<Row> word = db().rows(QStringLiteral("SELECT id, text, phonetic, category FROM word_sentence_%1 WHERE id = %2")
                                                  .arg(tag, item[0].value(QStringLiteral("word_id"))));
            ASSERT_EQ(word.size(), 1) << tag.toStdString();
            EXPECT_FALSE(word[0].value(QStringLiteral("text")).isEmpty());
            // Phonetic text is demanded for Korean alone; English has no need of it.
            if (tag == QLatin1String("ko")) {
                EXPECT_FALSE(word[0].value(QStringLiteral("phonetic")).isEmpty());
            }
        }
    }
    // The review's word item joins mother, target and resource rows in one query.
    const QList<Row> resource = db().rows(QStringLiteral(
        "SELECT wsm.text AS mother_text, wst.text AS target_text, wst.phonetic AS target_phonetic, ('lesson_ko/' || wsr.audio) AS audio, wsr.image "
        "FROM word_sentence_en AS wsm JOIN word_sentence_ko AS wst ON wst.id = wsm.id JOIN word_sentence_resource AS wsr ON wsr.id = wsm.id WHERE wsm.id = 486"));
    ASSERT_EQ(resource.size(), 1);
    EXPECT_EQ(resource[0].value(QStringLiteral("mother_text")), QStringLiteral("coffee"));
    EXPECT_EQ(resource[0].value(QStringLiteral("target_text")), QStringLiteral("커피"));
    EXPECT_EQ(resource[0].value(QStringLiteral("target_phonetic")), QStringLiteral("keopi"));
    // The query itself puts the language's folder in front of the stored file name, so the column
    // holds "486.mp3" and the result is "lesson_ko/486.mp3".
    EXPECT_EQ(resource[0].value(QStringLiteral("audio")), QStringLiteral("lesson_ko/486.mp3"));
}

TEST_F(ContentDatabase, LevelsContractionsAlternativesAndDailyLessons)
{
    const QList<Row> levels = db().rows(QStringLiteral("SELECT id, score FROM level"));
    ASSERT_GE(levels.size(), 40);
    // Starts at 1 because each level is compared with the one before it. Scores must rise
    // strictly, as two levels with the same score could not be told apart by the lookup below.
    for (qsizetype i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i].value(QStringLiteral("score")).toInt(), levels[i - 1].value(QStringLiteral("score")).toInt());
    }
    EXPECT_EQ(levels[0].value(QStringLiteral("score")), QStringLiteral("0"));
    // The level of a score is the row with the largest score below it.
    EXPECT_EQ(db().value(QStringLiteral("SELECT id FROM level WHERE score < 100 ORDER BY score DESC LIMIT 1")), QStringLiteral("2"));

    EXPECT_EQ(db().value(QStringLiteral("SELECT contraction FROM contractions WHERE expression = 'I am'")), QStringLiteral("I'm"));

    // Alternatives written out and by word id, found from either side.
    EXPECT_GT(db().count(QStringLiteral("SELECT count(*) FROM alternative WHERE alt_word_id IS NULL AND alt_text <> ''")), 20);
    // The OR finds the pair whichever of the two words is asked for. The LEFT JOIN keeps
    // alternatives that are written out and have no word id; a plain join would drop them.
    const QList<Row> spelled = db().rows(QStringLiteral(
        "SELECT a.alt_text, a.alt_phonetic, wst.text AS alt_db_text, wst.phonetic AS alt_db_phonetic FROM alternative AS a "
        "LEFT JOIN (SELECT id, text, phonetic FROM word_sentence_en) AS wst ON wst.id = a.alt_word_id "
        "WHERE a.language_id = 1 AND (a.word_id = 5808 OR a.alt_word_id = 5808)"));
    ASSERT_EQ(spelled.size(), 1);
    EXPECT_EQ(spelled[0].value(QStringLiteral("alt_text")), QStringLiteral("color"));
    // This alternative is spelled out in alt_text, so the joined word columns stay NULL and come
    // back as "<null>".
    EXPECT_EQ(spelled[0].value(QStringLiteral("alt_db_text")), QStringLiteral("<null>"));
    EXPECT_GE(db().count(QStringLiteral("SELECT count(*) FROM alternative WHERE alt_word_id IS NOT NULL")), 1);

    // Keyed by the daily key, without padding.
    for (const char *key : {"2015-1-1", "2017-3-5", "2027-12-31"})
        EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM daily_lesson WHERE date = '%1'").arg(QLatin1String(key))), 1) << key;
    // Dates are compared as text, so a key padded with zeros must find nothing. Code that builds a
    // key has to write 2015-1-1.
    EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM daily_lesson WHERE date = '2015-01-01'")), 0);
    // daysTo leaves out the starting day, hence the + 1. The 13 years hold three leap days, so the
    // table needs 13 * 365 + 3 = 4748 rows. With that total, a missing day can be hidden only by a
    // doubled or foreign one.
    EXPECT_EQ(db().count(QStringLiteral("SELECT count(*) FROM daily_lesson")), int(QDate(2015, 1, 1).daysTo(QDate(2027, 12, 31))) + 1);
    // A leap day, which a table built from fixed month lengths would miss.
    const QString words = db().value(QStringLiteral("SELECT word_ids FROM daily_lesson WHERE date = '2024-2-29'"));
    ASSERT_FALSE(words.isEmpty());
    const QList<Row> items = db().rows(QStringLiteral("SELECT wst.id FROM word_sentence_ko AS wst JOIN word_sentence_en AS wse ON wse.id = wst.id WHERE wst.id IN (%1)").arg(words));
    // word_ids is a list parted by commas and goes straight into IN. An id that is missing in
    // Korean or English, or one listed twice, makes the number of rows smaller than the number of
    // ids.
    EXPECT_EQ(items.size(), words.split(QLatin1Char(',')).size());
}

// Uses a bare connection, because Database sets the right key and reports a failed query as a test
// failure, while here the failure is what is wanted.
TEST_F(ContentDatabase, AWrongPassphraseReadsNothing)
{
    sqlite3 *raw = nullptr;
    // Opening succeeds even for a file that can't be decrypted, since SQLite doesn't read the
    // contents yet. The error comes with the first query.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(contentPath()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_key(raw, "wrong", 5);
    EXPECT_NE(sqlite3_exec(raw, "SELECT count(*) FROM quiz", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST(CourseDatabaseFiles, TheSqlcipherShellOpensTheContentDatabaseWithThePassphrase)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // The command-line shell is an extra tool, so a machine without it skips the test and doesn't
    // fail it.
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlcipher shell is not installed";
    // Feeds the script to the shell as if it were typed. Output and error text are joined so that
    // a failed check shows the shell's own message, and the trimming removes the last line break,
    // which endsWith below relies on.
    const auto run = [&](const QString &script) {
        QProcess process;
        process.start(shell, {contentPath()});
        process.write(script.toUtf8());
        // Closing the input tells the shell that the script is over. Without it the shell would
        // wait for more and the test would sit until the 30 seconds ran out.
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    };
    // The key has to come first in the script, before the SELECT reads the file.
    const QString keyed = run(QStringLiteral("PRAGMA key='%1';\nSELECT text FROM word_sentence_ko WHERE id = 10224;\n")
                                  .arg(QString::fromUtf8(ContentSchema::kPassphrase.data(), qsizetype(ContentSchema::kPassphrase.size()))));
    EXPECT_TRUE(keyed.endsWith(QStringLiteral("커피 한 잔 주세요."))) << keyed.toStdString();
    const QString unkeyed = run(QStringLiteral("SELECT text FROM word_sentence_ko WHERE id = 10224;\n"));
    // Without the key the same SELECT must not show the text. What the shell prints instead is
    // left open, as its wording may vary.
    EXPECT_FALSE(unkeyed.contains(QStringLiteral("커피"))) << unkeyed.toStdString();
}

TEST(CourseDatabaseFiles, TheAppFindsTheBuiltDatabasesAndTheTexts)
{
    // Comparing QFileInfo objects asks whether both paths lead to the same file, so a different
    // spelling of the path doesn't matter.
    EXPECT_EQ(QFileInfo(kit::AppPaths::pathForResource(QStringLiteral("appDataCrypt.sqlite"))), QFileInfo(contentPath()));
    // An empty path stands for a resource that was not found.
    EXPECT_FALSE(kit::AppPaths::pathForResource(QStringLiteral("userDataCrypt.sqlite")).isEmpty());
    EXPECT_FALSE(kit::AppPaths::pathForResource(QStringLiteral("Texts.bundle/ko.lproj/Localizable.strings")).isEmpty());
}

TEST(CourseDatabaseFiles, UserTemplateHoldsTheTablesNoCodeCreates)
{
    // Opens its own connection, as the user template is a separate file. Database applies the same
    // passphrase to it, so this also shows that the template is encrypted with that key.
    const Database db(QStringLiteral(ZENTRA_GENERATED_RESOURCES "/userDataCrypt.sqlite"));
    const QList<std::pair<QString, QStringList>> required = {
        {"lesson_complete", {"lesson_id", "finished_count", "last_updated"}},
        {"dialogue_complete", {"dialogue_id", "recorded_audio", "sentence_id", "created_time"}},
        {"dialogue_recorded", {"dialogue_id", "recorded_audio", "mode", "created_time"}},
        {"my_score", {"target_language_id", "score", "level", "date"}},
        {"daily_lessons_completed", {"target_language_id", "date", "finished_count"}},
    };
    for (const auto &[table, columns] : required) {
        const QStringList present = db.columns(table);
        // Unlike the content tables, these may have more columns and in another order; just the
        // ones listed must be there.
        for (const QString &column : columns) {
            EXPECT_TRUE(present.contains(column)) << table.toStdString() << "." << column.toStdString();
        }
        // The template must come without rows, or each new user would start with somebody's
        // progress and scores.
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table.toStdString();
    }
}

} // namespace
