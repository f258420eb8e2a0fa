#pragma once

#include "store/schema/SQLRow.h"
#include "toolkit/text/StringKVXUtilities.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The current mother and target languages, right-to-left tests, the interface texts by key, the
// languages a learner has started, and the queries on the content database (words, verbs,
// categories, conversations, lessons, resource folders). Class operations only.
//
// Threads: the texts may be read from any thread (the search index reads English texts on a
// background queue while the main thread shows the mother language's); each language's table is
// loaded once and never changed, so a lookup in one language cannot change what another shows.
// The content queries are safe from any thread (one shared serialized connection, bound values).
class MultiLang
{
public:
    MultiLang() = delete;

    // ---- Active lists ----
    static void loadActiveMotherLanguages();
    static void loadActiveTargetLanguages();
    // The active lists, or no value before they are built.
    static std::optional<QList<qint64>> getMotherLanguageIds();
    static std::optional<QList<qint64>> getTargetLanguageIds();
    static bool isTargetLanguageActive(qint64 languageId);

    // ---- Current languages ----
    // Never 0: on first use chosen from the desktop's preferred languages, else English.
    static qint64 getMotherLanguage();
    static void setMotherLanguage(qint64 languageId);
    // "TargetLang_Key", 14 when absent or 0.
    static qint64 getTargetLanguage();
    static void setTargetLanguage(qint64 languageId);
    // The interface's direction for the mother language: at launch and on every change.
    static void installLayoutDirection();
    // The on-screen keyboard's layouts for the target language: at launch and on every change.
    static void installKeyboards();
    static bool isMotherRTL();
    static bool isTargetRTL();
    static bool isRTL(qint64 languageId);
    // A right-to-left target laid out right to left, unless its romanised spelling is shown.
    static bool targetShouldShowRTL();

    // The first of the 32 tags that the locale list (best first, "de-DE", "pt-BR", ...) matches,
    // or 1. Exposed for tests; getMotherLanguage() asks it with QLocale::uiLanguages().
    static qint64 preferredMotherLanguage(const QStringList &uiLanguages);

    // ---- Names and codes ----
    static QString getLanguageString(qint64 languageId);
    // The language's name as a sentence of the mother language's texts writes it ("Escribe en
    // español" where the name alone reads "Español"; toolkit's languageNameInSentence).
    static QString getLanguageStringInSentence(qint64 languageId);
    static QString getMotherLanguageString();
    static QString getTargetLanguageString();
    static QString getLanguageShortDesc(qint64 languageId);
    static QString getMotherLanguageShortDesc();
    static QString getTargetLanguageShortDesc();
    static QString getLanguageISOTagName(qint64 languageId);
    static QString getTargetLanguageCode();
    static QString appNameLocalized();
    // The locale of the current mother language (toolkit's rule for the tags that are no locale codes).
    static QLocale motherLanguageLocale();
    // A whole number in the mother language's digits (no group separators), at least `digits`
    // digits long: every number a screen shows, so that one screen never mixes two digit sets.
    static QString localizedNumber(qint64 number, int digits = 1);
    // The text with its digits 0-9 written in the mother language's digits; the rest stays.
    static QString localizedDigits(const QString &text);

    // ---- Interface texts ----
    static QString localizedStringForKey(const QString &key);
    // The key's text in that language; the key itself when the language's texts have no such key.
    // A language without its own texts folder reads the English texts.
    static QString localizedStringForKey(const QString &key, qint64 languageId);
    // The mother language's text of a counted key for that count ("1 día seguido", "2 días
    // seguidos"): the key's text is a plural pattern (toolkit's pluralText) read by the plural
    // rules of the language the texts are in. The key itself when there is no such text.
    static QString localizedStringForCount(const QString &key, qint64 count);
    // Forgets every loaded table (tests that change the texts folders).
    static void reloadTexts();

    // ---- Started languages (user database) ----
    static QStringList getStartedTargetLanguagesIds();
    static QStringList getStartedAndTextResourcesComputedTargetLanguages();
    // Rows "target_language_id", "score".
    static SQLRows getStartedTargetLanguagesScores();

    // ---- Words ----
    static std::optional<SQLRow> localizedWordItem(qint64 languageId, qint64 wordId);
    static std::optional<SQLRow> localizedMotherWSItem(qint64 wordId);
    static std::optional<SQLRow> localizedTargetWSItem(qint64 wordId);
    static QString getTextInLanguageWithTag(const QString &tag, qint64 wordId);
    static QString getEnglishTextForWordId(qint64 wordId);
    static QString getMotherTextForWordId(qint64 wordId);
    static QString getTargetTextForWordId(qint64 wordId);
    static std::optional<SQLRow> getResourceForWordId(qint64 wordId);
    static std::optional<SQLRow> getWSResourceItem(qint64 wordId);

    // ---- Verbs ----
    // The first id of the verb block whose form ends with a blank and the text; 0 when none.
    // `lagB` true searches the mother language's forms, false the target language's.
    static qint64 checkForVerbConjugation(const QString &text, bool lagB);
    static SQLRows returnVerbConjugation(qint64 blockStart);
    static SQLRows returnVerbConjugationTranslated(qint64 blockStart);
    static SQLRows getVerbConjugationsForWordId(qint64 blockStart);
    static QString returnVerbCategory(qint64 wordId);
    // The mother-language name of tense 0 (present), 1 (past) or 2 (future), first letter upper-cased.
    static QString getNameForTenseType(int tenseType);

    // ---- Categories and conversations ----
    static std::optional<SQLRow> localizedCategoryItem(qint64 languageId, qint64 categoryId);
    static std::optional<SQLRow> localizedCategoryItem(qint64 categoryId);
    static SQLRows localizedAllCategoryList(qint64 languageId);
    static SQLRows localizedAllCategoryList();
    static std::optional<SQLRow> getCategoryResourceItem(qint64 categoryId);
    static std::optional<SQLRow> localizedConversationItem(qint64 languageId, qint64 conversationId);
    static std::optional<SQLRow> localizedConversationItem(qint64 conversationId);
    static SQLRows localizedAllConversationList(qint64 languageId, qint64 categoryId);
    static SQLRows localizedAllConversationList(qint64 categoryId);
    static SQLRows getConversationsOfCategory(qint64 categoryId);
    static std::optional<SQLRow> getConversationResourceItem(qint64 conversationId);
    static SQLRows getItemsOfConversation(qint64 conversationId);

    // ---- Lessons, exercises, vocabularies ----
    static SQLRows getLessonsOfCategory(qint64 categoryId);
    static SQLRows getVocabulariesOfCategory(qint64 categoryId);
    // Rows "word_id", "alternatives", "quiz_type" in the lesson's exercise order.
    static SQLRows getContentOfLessonWithId(qint64 lessonId);
    // The lesson's exercise items: "id", "word_id", "quiz_type", "other_word_list", "b".
    static SQLRows getQuizListOfLessonWithId(qint64 lessonId);
    static SQLRows getContentOfConversationWithId(qint64 conversationId);
    static SQLRows getContentOfVocabularyWithId(qint64 categoryId);
    static bool isQuizTypeWithPicture(int quizType);

    // ---- English contractions (answer checking) ----
    // The contractions table's rows, in table order.
    static QList<KVXUtilities::Contraction> getContractions();
    // KVXUtilities::getContraction with those rows.
    static QString getContraction(const QString &text);

    // ---- Resource folders ----
    static QString getResourcePathForCategory(qint64 categoryId, qint64 languageId);
    static QString getIAPDownloadableResourcePath(qint64 categoryId);
    static QString getMotherLanguageResourcePath(qint64 categoryId);

    // ---- Seams other subsystems fill ----
    // The lesson engine's phonetic display (ControllerManager::isPhonetic); unset: off.
    static void setPhoneticDisplayProvider(std::function<bool()> provider);
    // Whether a category's pictures and audio ship with the app (the downloader's rule); unset:
    // category 1 while the target language is 14.
    static void setDefaultResourcesProvider(std::function<bool(qint64 categoryId)> provider);
    // Run on a background queue after the mother language changed (the search index rebuild).
    static void setMotherLanguageChangedHandler(std::function<void()> handler);
    // Forgets the cached mother id and the active lists, as a new run starts (tests).
    static void resetForNewRun();
};
