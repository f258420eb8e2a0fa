#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The course as written in resources/course/: words and sentences in every content language,
// categories with their lessons, vocabularies and conversations, verbs, levels, contractions,
// daily word lists and the chatbots' scripts. `CourseSource::loadFolder` reads it; the course
// builder turns it into the content database, and the local server plays the chatbots' scripts.
struct CourseText
{
    QString text;
    QString phonetic;
    QString label; // the `category` column: a verb's infinitive, else usually empty
};

// An accepted alternative answer of a word in one language: written out, or another word's text.
struct CourseAlternative
{
    QString tag;
    int altWordId = 0; // 0: written out in text / phonetic
    QString text;
    QString phonetic;
};

// One word or sentence: the same id in every language.
struct CourseWord
{
    int id = 0;
    QString image;
    QString audio;
    QMap<QString, CourseText> texts; // by language tag
    QList<CourseAlternative> alternatives;
    QString origin; // "file:line", for messages
};

// One exercise page of a lesson.
struct CourseQuiz
{
    int id = 0; // lesson id * 100 + position (from 1)
    int type = 0;
    int wordId = 0;
    bool b = false;
    QList<int> otherWordIds;
    QString origin;
};

struct CourseLesson
{
    int id = 0;
    int categoryId = 0;
    QString name;
    QList<CourseQuiz> quizzes;
    QString origin;
};

struct CourseConversation
{
    int id = 0;
    int categoryId = 0;
    QMap<QString, QString> names; // by language tag
    QString backgroundSound;
    QList<int> lineWordIds;
    QString origin;
};

// One turn of a chatbot's script: what the bot says, then what the learner may answer (each answer
// one line). The last turn ends the conversation and has no answers.
struct CourseChatbotTurn
{
    QList<int> botLineIds;
    QList<int> answerLineIds;
    QString emoji; // as written (the emoji itself); empty: none
    QString origin;        // of the bot's lines
    QString answersOrigin; // of the learner's
};

// A chatbot: its name (a word), the line it says when it does not understand, and its script.
struct CourseChatbot
{
    int id = 0;
    int nameWordId = 0;
    int fallbackLineId = 0;
    QList<CourseChatbotTurn> turns;
    QString origin;
};

struct CourseCategory
{
    int id = 0;
    QMap<QString, QString> names; // by language tag
    bool facebookShare = true;
    bool twitterShare = true;
    QList<int> vocabulary;
    QString origin;
};

struct CourseLevel
{
    int id = 0;
    int score = 0;
};

struct CourseContraction
{
    QString expression;
    QString contraction;
};

// A verb as written: per language its infinitive and three tenses of forms, expanded into its
// block of 24 words once every file (and so every pronoun list) has been read.
struct CourseVerbSource
{
    int firstId = 0;
    QMap<QString, QString> labels;              // by language tag
    QMap<QString, QStringList> tenses[3];       // by language tag: present, past, future forms
    QString origin;
};

struct Course
{
    int version = 0;
    QStringList contentTags;           // languages with content, e.g. "en", "us", "ko"
    QMap<QString, QString> fallbacks;  // a language whose missing texts are those of another
    QMap<int, CourseWord> words;       // by word id
    QList<int> verbBlocks;             // first word id of each verb block
    QList<CourseCategory> categories;  // in file order
    QList<CourseLesson> lessons;       // in file order
    QList<CourseConversation> conversations;
    QList<CourseChatbot> chatbots;     // in file order
    QList<CourseLevel> levels;
    QList<CourseContraction> contractions;
    QDate dailyFirst;
    QDate dailyLast;
    QList<QList<int>> dailySets; // cycled through day by day from dailyFirst
    QStringList phoneticTags;    // languages whose every text needs a romanised spelling
    QMap<QString, QList<CourseText>> pronouns; // eight persons per language, for short verb forms
    QList<CourseVerbSource> verbSources;

    // The text of a word in a language, following the fallbacks; null when it has none.
    const CourseText *text(int wordId, const QString &tag) const;
    const CourseCategory *category(int id) const;
    const CourseChatbot *chatbot(int id) const;
};

// Reads and checks the course sources.
class CourseSource
{
public:
    // Reads every "*.txt" file of the folder (in name order) into `course`. Returns false and fills
    // `errors` ("file:line: message") when a file cannot be read or a line is malformed.
    static bool loadFolder(const QString &folder, Course &course, QStringList &errors);

    // Reads one source text; `fileName` names it in messages. `finish` then expands the verbs.
    static bool parse(const QString &text, const QString &fileName, Course &course, QStringList &errors);
    static bool finish(Course &course, QStringList &errors);

    // The rules the app relies on (every referenced word exists in every content language, picture
    // quizzes have pictures, verb blocks are complete, ...). Returns the broken ones.
    static QStringList validate(const Course &course);

    // The daily word list of a date, or an empty list outside the course's dates.
    static QList<int> dailyWordIds(const Course &course, const QDate &date);

    // A phrase starts with a character that upper-casing leaves unchanged (capital, digit, sign);
    // the learned-words rule reads the English text this way.
    static bool isPhrase(const QString &englishText);

    // Word ids the app itself names (tutorial, intro, tense names): the course must have them.
    static QList<int> requiredWordIds();
};
