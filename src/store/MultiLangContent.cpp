// MultiLang: the languages the learner started, and the queries on the content database: words,
// verbs, categories, conversations, lessons, vocabularies, contractions.

#include "store/MultiLang.h"

#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"

namespace {

// ---- Content queries ----

SQLRows content(const QString &sql, const QVariantList &values = {})
{
    // The false selects the content database; the queries on the learner's own tables pass true
    // instead. Values are bound to the ? marks, so table names are all that gets pasted into the
    // SQL text.
    return ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{sql, values});
}

// No row and several rows both give nullopt, so a duplicated id reads as missing instead of
// yielding an arbitrary one of its rows.
std::optional<SQLRow> exactlyOne(const SQLRows &rows)
{
    if (rows.size() != 1)
        return std::nullopt;
    return rows.first();
}

// Unlike exactlyOne, this accepts several rows and keeps the first, so a join that repeats an item
// still finds it.
std::optional<SQLRow> firstRow(const SQLRows &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// A per-language table name. The tag comes from the languages table only, so nothing a caller
// passes can reach the SQL text; an unknown language has no table.
QString languageTable(const char *prefix, qint64 languageId)
{
    // With "word_sentence_" and the tag "en" the result is word_sentence_en. Failure is a null
    // string, which callers must test before they build a statement.
    const QString tag = MultiLang::getLanguageShortDesc(languageId);
    return tag.isEmpty() ? QString() : QLatin1String(prefix) + tag;
}

// Here the tag comes from the caller, so it is used only when it equals a tag of the languages
// table; anything else gives a null string and never reaches the SQL.
QString tableForTag(const char *prefix, const QString &tag)
{
    // The length is passed along with the data, so the comparison does not rely on a terminating
    // zero.
    for (const LanguageTable::Row &row : LanguageTable::kRows)
        if (tag == QLatin1String(row.languageTagName.data(), qsizetype(row.languageTagName.size())))
            return QLatin1String(prefix) + tag;
    return QString();
}

QStringList userColumn(const SQLRows &rows, const QString &column)
{
    QStringList values;
    for (const SQLRow &row : rows)
        values << row.value(column);
    return values;
}

// The started-language tables that exist in this user database (older ones lack some).
QStringList existingTables(const QStringList &tables)
{
    // The column is checked as well as the table: the callers join these tables into one
    // statement, and a single missing column would make all of it fail.
    QStringList found;
    for (const QString &table : tables)
        if (Util::tableExists(table) && Util::table(table, QStringLiteral("target_language_id")))
            found << table;
    return found;
}

} // namespace

// ---- Started languages ----

QStringList MultiLang::getStartedTargetLanguagesIds()
{
    // A language counts as started once any of these progress tables holds a row for it. Language
    // 0 is left out by the query below.
    const QStringList tables = existingTables({QStringLiteral("lesson_complete"), QStringLiteral("vocabulary_completed"),
                                               QStringLiteral("daily_lessons_completed"), QStringLiteral("weekly_lessons_completed"),
                                               QStringLiteral("time_spent")});
    // Without a table the FROM would have empty brackets, which is not valid SQL.
    if (tables.isEmpty())
        return {};
    QStringList selects;
    for (const QString &table : tables)
        selects << QStringLiteral("SELECT target_language_id FROM %1").arg(table);
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT DISTINCT target_language_id FROM (%1) WHERE target_language_id <> 0 ORDER BY target_language_id ASC")
                  .arg(selects.join(QStringLiteral(" UNION "))));
    return userColumn(rows, QStringLiteral("target_language_id"));
}

// Narrows the started languages to those with at least one learned word and at least one
// learned_phrase row marked is_phrase = 1. The order of the started list is kept.
QStringList MultiLang::getStartedAndTextResourcesComputedTargetLanguages()
{
    const QStringList started = getStartedTargetLanguagesIds();
    // The statement below names both tables, so either one missing means that no language can
    // qualify.
    if (started.isEmpty() || !Util::tableExists(QStringLiteral("learned_word")) || !Util::tableExists(QStringLiteral("learned_phrase")))
        return {};
    const QStringList computed = userColumn(
        ZivSQLiteHelper::readFromDBForUser(
            // The phrases' languages are read once, not once per learned word.
            true, QStringLiteral("SELECT DISTINCT target_language_id FROM learned_word WHERE target_language_id IN "
                                 "(SELECT target_language_id FROM learned_phrase WHERE is_phrase = 1)")),
        QStringLiteral("target_language_id"));
    QStringList result;
    for (const QString &id : started)
        if (computed.contains(id))
            result << id;
    return result;
}

SQLRows MultiLang::getStartedTargetLanguagesScores()
{
    QStringList parts;
    // A row earns 9 plus the mean of its non-zero star counts, times finished_count: stars 3, 2
    // and 0 finished 4 times give (9 + 5 / 2) * 4 = 46. The 1.0 keeps the division from being cut
    // to a whole number. With no stars at all the division by zero is NULL in SQLite, and SUM
    // skips that row.
    for (const QString &table : existingTables({QStringLiteral("lesson_complete"), QStringLiteral("vocabulary_completed")}))
        parts << QStringLiteral("SELECT target_language_id, SUM((9 + (stars_beginner + stars_intermediate + stars_advanced) * 1.0 / "
                                "((stars_beginner <> 0) + (stars_intermediate <> 0) + (stars_advanced <> 0))) * finished_count) AS "
                                "score FROM %1 GROUP BY target_language_id")
                     .arg(table);
    // Daily and weekly lessons have no star term: each finish is worth a flat 12, so 3 finishes
    // add 36.
    for (const QString &table : existingTables({QStringLiteral("daily_lessons_completed"), QStringLiteral("weekly_lessons_completed")}))
        parts << QStringLiteral("SELECT target_language_id, SUM(12 * finished_count) AS score FROM %1 GROUP BY target_language_id").arg(table);
    if (parts.isEmpty())
        return {};
    // UNION ALL is needed because UNION would merge two tables that happen to give a language the
    // same score, and one of them would be lost. IFNULL turns a language whose rows were all
    // skipped into a score of 0.
    return ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT target_language_id, IFNULL(SUM(score), 0) AS score FROM (%1) GROUP BY target_language_id")
                  .arg(parts.join(QStringLiteral(" UNION ALL "))));
}

// ---- Words ----

std::optional<SQLRow> MultiLang::localizedWordItem(qint64 languageId, qint64 wordId)
{
    const QString table = languageTable("word_sentence_", languageId);
    if (table.isNull())
        return std::nullopt;
    return exactlyOne(content(QStringLiteral("SELECT id, text, phonetic, category FROM %1 WHERE id = ?").arg(table), {wordId}));
}

// The language is asked for on each call and not kept here, so the two shortcuts differ only in
// which word table they read.
std::optional<SQLRow> MultiLang::localizedMotherWSItem(qint64 wordId) { return localizedWordItem(getMotherLanguage(), wordId); }
std::optional<SQLRow> MultiLang::localizedTargetWSItem(qint64 wordId) { return localizedWordItem(getTargetLanguage(), wordId); }

QString MultiLang::getTextInLanguageWithTag(const QString &tag, qint64 wordId)
{
    const QString table = tableForTag("word_sentence_", tag);
    // Word 0 is treated as no word and answered without a query, as is a tag without a table.
    if (wordId == 0 || table.isNull())
        return QString();
    const SQLRows rows = content(QStringLiteral("SELECT text FROM %1 WHERE id = ?").arg(table), {wordId});
    // An id that is not in the table also gives a null string, so callers cannot tell it from an
    // unknown language.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("text"));
}

QString MultiLang::getEnglishTextForWordId(qint64 wordId) { return getTextInLanguageWithTag(QStringLiteral("en"), wordId); }
QString MultiLang::getMotherTextForWordId(qint64 wordId) { return getTextInLanguageWithTag(getMotherLanguageShortDesc(), wordId); }
QString MultiLang::getTargetTextForWordId(qint64 wordId) { return getTextInLanguageWithTag(getTargetLanguageShortDesc(), wordId); }

std::optional<SQLRow> MultiLang::getResourceForWordId(qint64 wordId)
{
    const QString mother = languageTable("word_sentence_", getMotherLanguage());
    const QString target = languageTable("word_sentence_", getTargetLanguage());
    if (mother.isNull() || target.isNull())
        return std::nullopt;
    // The inner joins need the id in both language tables and in the resource table; if one lacks
    // it there is no result. The first ? stands in the select list, so the tag is bound before the
    // word id: tag "en" and audio "a.mp3" give "lesson_en/a.mp3".
    return firstRow(content(QStringLiteral("SELECT m.text AS mother_text, t.text AS target_text, t.phonetic AS target_phonetic, "
                                           "'lesson_' || ? || '/' || r.audio AS audio, r.image AS image FROM %1 m JOIN %2 t ON t.id = m.id "
                                           "JOIN word_sentence_resource r ON r.id = m.id WHERE m.id = ?")
                                .arg(mother, target),
                            {getTargetLanguageShortDesc(), wordId}));
}

std::optional<SQLRow> MultiLang::getWSResourceItem(qint64 wordId)
{
    // The audio name is returned as stored, without the language folder that getResourceForWordId
    // puts before it.
    return exactlyOne(content(QStringLiteral("SELECT id, audio, image FROM word_sentence_resource WHERE id = ?"), {wordId}));
}

// ---- Verbs ----

qint64 MultiLang::checkForVerbConjugation(const QString &text, bool lagB)
{
    if (text.isNull())
        return 0;
    // Underscores are dropped before the search. If nothing is left, the pattern would be just "%
    // " and match unrelated texts, so the method returns 0 first.
    QString searched = text;
    searched.remove(QLatin1Char('_'));
    if (searched.isEmpty())
        return 0;
    const QString table = languageTable("word_sentence_", lagB ? getMotherLanguage() : getTargetLanguage());
    if (table.isNull())
        return 0;
    // The pattern asks for a text that ends in a space followed by the searched text, so a row
    // holding only that text does not match. The ESCAPE clause must name the same character that
    // getEscapedLikeCopy uses. The range 1978 to 4377 holds 2400 ids, which is 100 blocks of 24.
    const SQLRows rows = content(
        QStringLiteral("SELECT id FROM %1 WHERE text LIKE ? ESCAPE '\\' AND id BETWEEN ? AND ? LIMIT 1").arg(table),
        {QStringLiteral("% ") + IOUtilities::getEscapedLikeCopy(searched), 1978, 4377});
    if (rows.isEmpty())
        return 0;
    const qint64 id = rows.first().value(QStringLiteral("id")).toLongLong();
    // Rounds down to the first id of the block, the value the conjugation methods below expect.
    // For id 2010 the distance is 32, 32 % 24 is 8, and the result is 2002.
    return id - ((id - 1978) % 24);
}

namespace {

SQLRows verbBlock(qint64 languageId, qint64 blockStart)
{
    const QString table = languageTable("word_sentence_", languageId);
    if (table.isNull())
        return {};
    // BETWEEN includes both ends, hence 23 for a block of 24: a start of 1978 reads 1978 to 2001.
    // The start is not aligned here, so it should come from checkForVerbConjugation.
    return content(QStringLiteral("SELECT id, text, phonetic, category FROM %1 WHERE id BETWEEN ? AND ? ORDER BY id").arg(table),
                   {blockStart, blockStart + 23});
}

} // namespace

// Called with the same start, this and the translated variant return rows in id order, so they can
// be matched up by id.
SQLRows MultiLang::returnVerbConjugation(qint64 blockStart) { return verbBlock(getTargetLanguage(), blockStart); }
SQLRows MultiLang::returnVerbConjugationTranslated(qint64 blockStart) { return verbBlock(getMotherLanguage(), blockStart); }

SQLRows MultiLang::getVerbConjugationsForWordId(qint64 blockStart)
{
    const QString mother = languageTable("word_sentence_", getMotherLanguage());
    const QString target = languageTable("word_sentence_", getTargetLanguage());
    if (mother.isNull() || target.isNull())
        return {};
    // Both languages come back in one row per id. An id missing from either table is dropped by
    // the join, so a block may have fewer than 24 rows.
    return content(QStringLiteral("SELECT m.id AS id, m.text AS mother_text, m.phonetic AS mother_phonetic, m.category AS mother_category, "
                                  "t.text AS target_text, t.phonetic AS target_phonetic, t.category AS target_category FROM %1 m JOIN %2 t "
                                  "ON t.id = m.id WHERE m.id BETWEEN ? AND ? ORDER BY m.id")
                       .arg(mother, target),
                   {blockStart, blockStart + 23});
}

QString MultiLang::returnVerbCategory(qint64 wordId)
{
    const std::optional<SQLRow> row = localizedTargetWSItem(wordId);
    return row ? row->value(QStringLiteral("category")) : QString();
}

QString MultiLang::getNameForTenseType(int tenseType)
{
    // Word ids indexed by tense type. The range check below must follow the length of this array.
    static const int words[] = {1542, 1541, 1536};
    if (tenseType < 0 || tenseType > 2)
        return QString();
    const std::optional<SQLRow> row = localizedMotherWSItem(words[tenseType]);
    if (!row)
        return QString();
    QString name = row->value(QStringLiteral("text"));
    if (name.size() < 2)
        return QString();
    // Only the first character is raised and the rest keeps its case. The upper-case form can be
    // longer than what it replaces, as "ß" becomes "SS", so it is put in as a string.
    name.replace(0, 1, name.left(1).toUpper());
    return name;
}

// ---- Categories and conversations ----

std::optional<SQLRow> MultiLang::localizedCategoryItem(qint64 languageId, qint64 categoryId)
{
    const QString table = languageTable("category_", languageId);
    if (table.isNull())
        return std::nullopt;
    return exactlyOne(content(QStringLiteral("SELECT id, name FROM %1 WHERE id = ?").arg(table), {categoryId}));
}

std::optional<SQLRow> MultiLang::localizedCategoryItem(qint64 categoryId) { return localizedCategoryItem(getMotherLanguage(), categoryId); }

SQLRows MultiLang::localizedAllCategoryList(qint64 languageId)
{
    const QString table = languageTable("category_", languageId);
    if (table.isNull())
        return {};
    // The list follows the order of the rows in the table, not the ids or the names, so that order
    // decides what callers see.
    return content(QStringLiteral("SELECT id, name FROM %1 ORDER BY rowid").arg(table));
}

SQLRows MultiLang::localizedAllCategoryList() { return localizedAllCategoryList(getMotherLanguage()); }

std::optional<SQLRow> MultiLang::getCategoryResourceItem(qint64 categoryId)
{
    // Resource rows are shared by all languages, so this needs no language table and works
    // whatever languages are chosen.
    return exactlyOne(content(QStringLiteral("SELECT id, facebook_share, twitter_share FROM category_resource WHERE id = ?"), {categoryId}));
}

std::optional<SQLRow> MultiLang::localizedConversationItem(qint64 languageId, qint64 conversationId)
{
    const QString table = languageTable("dialogue_", languageId);
    if (table.isNull())
        return std::nullopt;
    return exactlyOne(content(QStringLiteral("SELECT id, category_id, name FROM %1 WHERE id = ?").arg(table), {conversationId}));
}

std::optional<SQLRow> MultiLang::localizedConversationItem(qint64 conversationId)
{
    return localizedConversationItem(getMotherLanguage(), conversationId);
}

SQLRows MultiLang::localizedAllConversationList(qint64 languageId, qint64 categoryId)
{
    const QString table = languageTable("dialogue_", languageId);
    if (table.isNull())
        return {};
    // Conversations are filtered by category within one language's table, so both the names and
    // the set of conversations come from that language.
    return content(QStringLiteral("SELECT id, category_id, name FROM %1 WHERE category_id = ? ORDER BY rowid").arg(table), {categoryId});
}

SQLRows MultiLang::localizedAllConversationList(qint64 categoryId) { return localizedAllConversationList(getMotherLanguage(), categoryId); }
// Gives the same rows as localizedAllConversationList with one argument: the conversations in the
// mother language.
SQLRows MultiLang::getConversationsOfCategory(qint64 categoryId) { return localizedAllConversationList(getMotherLanguage(), categoryId); }

std::optional<SQLRow> MultiLang::getConversationResourceItem(qint64 conversationId)
{
    return exactlyOne(content(QStringLiteral("SELECT id, background_sound FROM dialogue_resource WHERE id = ?"), {conversationId}));
}

SQLRows MultiLang::getItemsOfConversation(qint64 conversationId)
{
    // Row order is the order of the conversation; sentence_id points to a word table entry and
    // need not rise from line to line.
    return content(QStringLiteral("SELECT id, sentence_id FROM dialogue_item WHERE dialogue_id = ? ORDER BY rowid"), {conversationId});
}

// ---- Lessons, exercises, vocabularies ----

SQLRows MultiLang::getLessonsOfCategory(qint64 categoryId)
{
    // Lessons are sorted by id, unlike the lists above that follow row order. Their table has no
    // language in its name, so the name is the same for every learner.
    return content(QStringLiteral("SELECT id, category_id, name FROM lesson WHERE category_id = ? ORDER BY id"), {categoryId});
}

SQLRows MultiLang::getVocabulariesOfCategory(qint64 categoryId)
{
    // A vocabulary has no row of its own: it is the set of rows sharing a category_id. LIMIT 1
    // reduces them to one entry whose id is the category id, which getContentOfVocabularyWithId
    // takes.
    return content(QStringLiteral("SELECT category_id AS id, category_id, word_id FROM vocabulary WHERE category_id = ? ORDER BY rowid LIMIT 1"),
                   {categoryId});
}

SQLRows MultiLang::getContentOfLessonWithId(qint64 lessonId)
{
    // The order of exercises comes from the linking table lesson_quiz, not from the quiz ids.
    // Because the query starts at lesson, links to a lesson that does not exist give nothing.
    return content(QStringLiteral("SELECT q.word_id AS word_id, q.other_word_list AS alternatives, q.quiz_type AS quiz_type FROM lesson l "
                                  "JOIN lesson_quiz lq ON lq.lesson_id = l.id JOIN quiz q ON q.id = lq.quiz_id WHERE l.id = ? "
                                  "ORDER BY lq.rowid"),
                   {lessonId});
}

SQLRows MultiLang::getQuizListOfLessonWithId(qint64 lessonId)
{
    // Uses the same links and order as getContentOfLessonWithId but does not look at the lesson
    // table, and adds the quiz id and b.
    return content(QStringLiteral("SELECT q.id AS id, q.word_id AS word_id, q.quiz_type AS quiz_type, q.other_word_list AS other_word_list, "
                                  "q.b AS b FROM lesson_quiz lq JOIN quiz q ON q.id = lq.quiz_id WHERE lq.lesson_id = ? ORDER BY lq.rowid"),
                   {lessonId});
}

SQLRows MultiLang::getContentOfConversationWithId(qint64 conversationId)
{
    // sentence_id is renamed word_id, so the rows can be read like those of lessons and
    // vocabularies. The join requires the conversation to exist in the English table, whatever the
    // learner's languages are.
    return content(QStringLiteral("SELECT di.sentence_id AS word_id FROM dialogue_item di JOIN dialogue_en d ON d.id = di.dialogue_id "
                                  "WHERE d.id = ? ORDER BY di.rowid"),
                   {conversationId});
}

SQLRows MultiLang::getContentOfVocabularyWithId(qint64 categoryId)
{
    return content(QStringLiteral("SELECT word_id FROM vocabulary WHERE category_id = ? ORDER BY rowid"), {categoryId});
}

bool MultiLang::isQuizTypeWithPicture(int quizType)
{
    // 0x2c1 has bits 0, 6, 7 and 9 set, and those are the types with a picture: for 6 the shift
    // leaves 11, which is odd, while for 8 it leaves 2. The range test comes first because
    // shifting by a negative or too large count is undefined.
    return quizType >= 0 && quizType <= 9 && ((0x2c1 >> quizType) & 1) != 0;
}

// ---- English contractions ----

QList<KVXUtilities::Contraction> MultiLang::getContractions()
{
    QList<KVXUtilities::Contraction> rows;
    // A content database without this table gives an empty list instead of a failed query.
    if (!ZivSQLiteHelper::hasContentTable(QStringLiteral("contractions")))
        return rows;
    for (const SQLRow &row : content(QStringLiteral("SELECT id, expression, contraction FROM contractions ORDER BY rowid")))
        rows << KVXUtilities::Contraction{row.value(QStringLiteral("expression")), row.value(QStringLiteral("contraction"))};
    return rows;
}

// The whole table is read again on each call; for many texts, fetch the list once and pass it to
// KVXUtilities directly.
QString MultiLang::getContraction(const QString &text) { return KVXUtilities::getContraction(text, getContractions()); }
