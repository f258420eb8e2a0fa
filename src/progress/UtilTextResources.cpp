// Util: the text resources (words and sentences) a unit teaches, as items with their texts in the
// mother language, the target language and English.

#include "store/Util.h"

#include "progress/LearnedWordsServices.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include <QSet>

namespace {

// The item statement over a list of word ids; the ids are whole numbers parsed by us, so they can
// stand in the text (a list can be longer than SQLite takes bound values).
const QString kItemsOfWordIds = QStringLiteral(
    "SELECT wst.id AS word_id, ? AS category_id, wsm.text AS mother_text, wst.text AS target_text, wse.text AS english_text\t\t"
    "FROM word_sentence_%1 AS wst\t\tJOIN word_sentence_%2 AS wsm ON wsm.id = wst.id\t\tJOIN word_sentence_en AS wse ON wse.id = wst.id"
    "\t\tWHERE wst.id IN %3");

// " 12" gives 12, while an empty text or "12a" gives none, so a damaged entry in an id list is
// dropped instead of becoming 0.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// 3 and 12 become "(3,12)". Numbers alone can enter the text, because the ids have been parsed
// before. An empty list is turned away by itemsOfWordIds.
QString idList(const QList<qint64> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (qint64 id : ids)
        texts << QString::number(id);
    return QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Reads from the content database, which holds the lessons, conversations, vocabularies and word
// texts; userRows in the learned-words code is its counterpart for the user database.
SQLRows contentRows(const QString &sql, const QVariantList &values)
{
    return ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{sql, values});
}

// The items of the ids in the target language (by its tag) and the current mother language. Tags
// come from the languages table only; an unknown language or no id gives no items.
SQLRows itemsOfWordIds(const QList<qint64> &ids, const QString &targetTag, int categoryId)
{
    const QString motherTag = MultiLang::getMotherLanguageShortDesc();
    // The tags become part of table names, so an empty one would name a table that does not fit
    // any language.
    if (ids.isEmpty() || targetTag.isEmpty() || motherTag.isEmpty())
        return {};
    // The category is the one bound value and comes back unchanged in each row. The inner joins
    // drop a word that lacks a text in one of the three languages, and the rows need not follow
    // the order of the ids.
    return contentRows(kItemsOfWordIds.arg(targetTag, motherTag, idList(ids)), {categoryId});
}

// The statements of one conversation's lines: all of them, or one ("di.id").
SQLRows conversationItems(const QString &where, int id, int targetLanguage)
{
    const QString targetTag = MultiLang::getLanguageShortDesc(targetLanguage);
    const QString motherTag = MultiLang::getMotherLanguageShortDesc();
    if (targetTag.isEmpty() || motherTag.isEmpty())
        return {};
    // The column name in %3 cannot be a bound value; it comes from the two callers below as fixed
    // text, while the id is bound.
    return contentRows(
        QStringLiteral("SELECT di.sentence_id AS word_id, di.dialogue_id AS category_id, wsm.text AS mother_text, wst.text AS target_text, "
                       "wse.text AS english_text\t\tFROM dialogue_item AS di\t\tJOIN word_sentence_%1 AS wst ON wst.id = di.sentence_id\t\t"
                       "JOIN word_sentence_%2 AS wsm ON wsm.id = di.sentence_id\t\tJOIN word_sentence_en AS wse ON wse.id = "
                       "di.sentence_id\t\tWHERE %3 = ?")
            .arg(targetTag, motherTag, where),
        {id});
}

// Gathers the ids of each row's word_id and its comma-separated other_word_list, each id once, in
// order of first appearance. A row with word 5 and the list "7,,5,9" gives 5, 7, 9. The value
// function hides whether a row comes from the database or from a map.
template <class Row, class Value>
QList<qint64> combinedIds(const QList<Row> &rows, Value value)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    auto add = [&](const QString &text) {
        if (const std::optional<qint64> id = wholeNumber(text); id && !seen.contains(*id)) {
            seen.insert(*id);
            ids << *id;
        }
    };
    for (const Row &row : rows) {
        add(value(row, QStringLiteral("word_id")));
        for (const QString &part : value(row, QStringLiteral("other_word_list")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            add(part);
    }
    return ids;
}

} // namespace

QList<qint64> Util::combineWordAndOtherWordsIds(const SQLRows &quizRows)
{
    return combinedIds(quizRows, [](const SQLRow &row, const QString &key) { return row.value(key); });
}

QList<qint64> Util::combineWordAndOtherWordsIds(const QList<QVariantMap> &quizItems)
{
    // Converting through text accepts ids held as numbers or as strings; a missing key gives an
    // empty text and so adds no id.
    return combinedIds(quizItems, [](const QVariantMap &item, const QString &key) { return item.value(key).toString(); });
}

SQLRows Util::getTextResourcesFromTutorialIntro()
{
    // The tutorial's items are the lesson engine's; none without it.
    QList<QVariantMap> items;
    // The provider is copied out of the services first, so it runs without their lock held.
    if (const auto provider = learnedWordsServices().tutorialIntroItems)
        items = provider();
    return itemsOfWordIds(combineWordAndOtherWordsIds(items), MultiLang::getTargetLanguageShortDesc(), 0);
}

// Collects the word ids through the lesson's quizzes, then reads the texts for those ids in a
// second query.
SQLRows Util::getTextResourcesFromLesson(int lesson, int targetLanguage)
{
    const SQLRows quizzes = contentRows(QStringLiteral("SELECT q.word_id, q.other_word_list, l.category_id FROM lesson as l JOIN lesson_quiz "
                                                       "AS lq ON lq.lesson_id = l.id JOIN quiz AS q ON q.id = lq.quiz_id WHERE l.id = ?"),
                                        {lesson});
    // The query is limited to one lesson, so each row carries the same category and the first will
    // do. The 0 has no effect on the result, as a lesson without quizzes has no items.
    const int category = quizzes.isEmpty() ? 0 : quizzes.first().value(QStringLiteral("category_id")).toInt();
    return itemsOfWordIds(combineWordAndOtherWordsIds(quizzes), MultiLang::getLanguageShortDesc(targetLanguage), category);
}

SQLRows Util::getTextResourcesFromPeriodicLessonWithDate(const QString &date, int targetLanguage, int type)
{
    // The lesson and its quizzes are in the user database but the word texts in the content
    // database, so the ids are carried from one query to the other instead of joined.
    const SQLRows quizzes = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT dq.word_id, dq.other_word_list\t\tFROM %1 AS dl\t\tJOIN %2 AS dlq ON dlq.lesson_id = dl.id"
                                          "\t\tJOIN %3 AS dq ON dq.id = dlq.quiz_id\t\tWHERE dl.date = ?")
                               .arg(getPeriodicLessonTableNameForType(type), getPeriodicLessonQuizTableNameForType(type),
                                    getPeriodicQuizTableNameForType(type)),
                           {date}});
    // These lessons have no category of their own; -1 is what ends up as the category of their
    // items on the brain map.
    return itemsOfWordIds(combineWordAndOtherWordsIds(quizzes), MultiLang::getLanguageShortDesc(targetLanguage), -1);
}

std::optional<SQLRows> Util::getStaticTextResourcesFromDailyLesson(const QString &date, int targetLanguage)
{
    const SQLRows rows = contentRows(QStringLiteral("SELECT word_ids\t\tFROM %1\t\tWHERE date = ?").arg(QStringLiteral("daily_lesson")), {date});
    // No row for the date gives none, while a row whose words have no texts gives an empty list.
    // The periodic adder relies on this: it gives up on the first and marks the lesson as computed
    // on the second.
    if (rows.isEmpty())
        return std::nullopt;
    QList<qint64> ids;
    // Repeated ids may stay in the list, because IN matches a word once however often it is named.
    for (const QString &part : rows.first().value(QStringLiteral("word_ids")).split(QLatin1Char(',')))
        if (const std::optional<qint64> id = wholeNumber(part))
            ids << *id;
    return itemsOfWordIds(ids, MultiLang::getLanguageShortDesc(targetLanguage), -1);
}

// Gives the lines of the whole conversation, while getTextResourcesFromConversationItemId gives
// one line by its own id.
SQLRows Util::getTextResourcesFromConversation(int conversation, int targetLanguage)
{
    return conversationItems(QStringLiteral("di.dialogue_id"), conversation, targetLanguage);
}

SQLRows Util::getTextResourcesFromConversationItemId(int conversationItem, int targetLanguage)
{
    return conversationItems(QStringLiteral("di.id"), conversationItem, targetLanguage);
}

SQLRows Util::getTextResourcesFromVocabulary(int vocabulary, int targetLanguage)
{
    const QString targetTag = MultiLang::getLanguageShortDesc(targetLanguage);
    const QString motherTag = MultiLang::getMotherLanguageShortDesc();
    if (targetTag.isEmpty() || motherTag.isEmpty())
        return {};
    // The vocabulary number is matched against category_id, so it is also the category that each
    // returned item carries.
    return contentRows(QStringLiteral("SELECT v.word_id, v.category_id, wsm.text AS mother_text, wst.text AS target_text, wse.text AS "
                                      "english_text\t\tFROM vocabulary as v\t\tJOIN word_sentence_%1 AS wst ON wst.id = v.word_id\t\tJOIN "
                                      "word_sentence_%2 AS wsm ON wsm.id = v.word_id\t\tJOIN word_sentence_en AS wse ON wse.id = v.word_id"
                                      "\t\tWHERE v.category_id = ?")
                           .arg(targetTag, motherTag),
                       {vocabulary});
}

SQLRows Util::getTextResourcesFromWordId(int wordId, int categoryId)
{
    const QString targetTag = MultiLang::getTargetLanguageShortDesc();
    const QString motherTag = MultiLang::getMotherLanguageShortDesc();
    if (targetTag.isEmpty() || motherTag.isEmpty())
        return {};
    // The category is bound first because its placeholder stands in the SELECT list, ahead of the
    // word id in the WHERE clause. Swapping them would look up the wrong word.
    return contentRows(QStringLiteral("SELECT wst.id AS word_id, ? AS category_id, wsm.text AS mother_text, wst.text AS target_text, wse.text "
                                      "AS english_text\t\tFROM word_sentence_%1 AS wst\t\tJOIN word_sentence_%2 AS wsm ON wsm.id = wst.id\t\t"
                                      "JOIN word_sentence_en AS wse ON wse.id = wst.id\t\tWHERE wst.id = ?")
                           .arg(targetTag, motherTag),
                       {categoryId, wordId});
}
