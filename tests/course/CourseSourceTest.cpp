// The course source format: parsing, verb expansion and the rules the builder enforces.

#include "store/schema/CourseSource.h"

#include <gtest/gtest.h>

namespace {

// A small course that follows every rule; each broken case below changes one thing in it.
const char *const kValidCourse = R"(# a comment
version 3
languages en us ko
fallback us en
phonetic ko
level 1 0
level 2 50
daily_dates 2020-01-01 2020-01-10
daily 10, 11
daily 12

pronouns ko = 나는 | naneun; 너는 | neoneun; 그는 | geuneun; 그녀는 | geunyeoneun; 그것은 | geugeoseun; 우리는 | urineun; 너희는 | neohuineun; 그들은 | geudeureun

category 2
  name.en = Food
  name.ko = 음식
  vocabulary = 10, 11, 12

word 10 image=apple.jpg
  en = apple
  ko = 사과 | sagwa
  alt.ko = #11
word 11 image=pear.jpg
  en = pear
  ko = 배 | bae
word 12
  en = I like apples.
  us = I like apples!
  ko = 저는 사과를 좋아해요. | jeoneun sagwareul joahaeyo.
  alt.en = I love apples.

lesson 21 Fruit
  quiz type=0 word=10 other=11
  quiz type=1 word=12 b=1

conversation 2
  name.en = At the market
  name.ko = 시장에서
  lines = 12

chatbot 4
  name = 10
  fallback = 11
  bot = 12
  emoji = 🍎
  learner = 10, 11
  bot = 11, 12

verb 1978
  en.label = to eat
  en.present = I eat; you eat; he eats; she eats; it eats; we eat; you eat; they eat
  en.past = I ate; you ate; he ate; she ate; it ate; we ate; you ate; they ate
  en.future = I will eat; you will eat; he will eat; she will eat; it will eat; we will eat; you will eat; they will eat
  ko.label = 먹다
  ko.present = 먹어요 | meogeoyo
  ko.past = 먹었어요 | meogeosseoyo
  ko.future = 먹을 거예요 | meogeul geoyeyo
)";

// Reads the text as a single file called test.txt, the name that comes back in front of the line
// numbers in messages. finish() runs only after parse() has succeeded; otherwise the course is
// returned as parse() left it and errors tells why.
Course parseCourse(const QString &text, QStringList &errors)
{
    Course course;
    if (CourseSource::parse(text, QStringLiteral("test.txt"), course, errors))
        CourseSource::finish(course, errors);
    return course;
}

// The rules that need a whole course (required ids, eight verbs) are left out of these checks.
QStringList localProblems(const Course &course)
{
    QStringList problems;
    for (const QString &problem : CourseSource::validate(course)) {
        // The two rules are recognised by the wording of their messages, so rewording them in
        // validate() means changing these strings as well, or every small course here would report
        // problems.
        if (!problem.contains(QLatin1String("course: word")) && !problem.contains(QLatin1String("8 or more")))
            problems.append(problem);
    }
    return problems;
}

// Follows the sample course through parse() and finish() and checks that lists come out in the
// order they were written. The ASSERT lines guard the element accesses after them.
TEST(CourseSource, ValidCourseParsesAndKeepsItsOrder)
{
    QStringList errors;
    const Course course = parseCourse(QString::fromUtf8(kValidCourse), errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(localProblems(course).isEmpty()) << localProblems(course).join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(course.version, 3);
    EXPECT_EQ(course.contentTags, QStringList({"en", "us", "ko"}));
    ASSERT_EQ(course.lessons.size(), 1);
    const CourseLesson &lesson = course.lessons[0];
    // The lesson line names no category; the 2 comes from the category block that stands before
    // it.
    EXPECT_EQ(lesson.categoryId, 2);
    EXPECT_EQ(lesson.name, QStringLiteral("Fruit"));
    ASSERT_EQ(lesson.quizzes.size(), 2);
    // An exercise id is the lesson id times 100 plus its position counted from 1: 21 * 100 + 1 =
    // 2101 for the first, 2102 for the second.
    EXPECT_EQ(lesson.quizzes[0].id, 2101);
    EXPECT_EQ(lesson.quizzes[0].otherWordIds, QList<int>({11}));
    // The first quiz has no b field, which reads as false; the second sets b=1.
    EXPECT_FALSE(lesson.quizzes[0].b);
    EXPECT_EQ(lesson.quizzes[1].id, 2102);
    EXPECT_TRUE(lesson.quizzes[1].b);
    EXPECT_EQ(course.category(2)->vocabulary, QList<int>({10, 11, 12}));
    // An alternative written as #11 points to word 11, while one without the # is kept as its own
    // text, as for word 12 below.
    EXPECT_EQ(course.words[10].alternatives[0].altWordId, 11);
    EXPECT_EQ(course.words[12].alternatives[0].text, QStringLiteral("I love apples."));

    ASSERT_EQ(course.chatbots.size(), 1);
    const CourseChatbot &chatbot = *course.chatbot(4);
    EXPECT_EQ(chatbot.nameWordId, 10);
    EXPECT_EQ(chatbot.fallbackLineId, 11);
    // Each bot line opens a turn, and the emoji and learner lines after it belong to that turn.
    // The sample has two bot lines, so two turns.
    ASSERT_EQ(chatbot.turns.size(), 2);
    EXPECT_EQ(chatbot.turns[0].botLineIds, QList<int>({12}));
    EXPECT_EQ(chatbot.turns[0].answerLineIds, QList<int>({10, 11}));
    EXPECT_EQ(chatbot.turns[0].emoji, QStringLiteral("🍎"));
    EXPECT_EQ(chatbot.turns[1].botLineIds, QList<int>({11, 12}));
    // The last turn closes the talk, so it has no answers, and the emoji may be left out.
    EXPECT_TRUE(chatbot.turns[1].answerLineIds.isEmpty());
    EXPECT_TRUE(chatbot.turns[1].emoji.isEmpty());
}

// The sample says "fallback us en". Word 10 has no us text and takes "apple" from en, while word
// 12 keeps its own us text.
TEST(CourseSource, AmericanEnglishFallsBackToEnglishOnlyWhereItHasNoText)
{
    QStringList errors;
    const Course course = parseCourse(QString::fromUtf8(kValidCourse), errors);
    EXPECT_EQ(course.text(10, QStringLiteral("us"))->text, QStringLiteral("apple"));
    EXPECT_EQ(course.text(12, QStringLiteral("us"))->text, QStringLiteral("I like apples!"));
    // A language with neither text nor fallback, and a word that does not exist, both give a null
    // pointer, so callers have to check before reading the text.
    EXPECT_EQ(course.text(10, QStringLiteral("fr")), nullptr);
    EXPECT_EQ(course.text(999, QStringLiteral("en")), nullptr);
}

// A verb fills 24 ids in a row: the tenses present, past and future, with eight persons each. The
// id is the first id + tense * 8 + (person - 1), with tense counted from 0. The Korean tenses have
// one form each, which is joined to each of the eight entries of the pronouns line; the English
// ones list all eight.
TEST(CourseSource, VerbFormsWithoutPersonGetThePronounsInFront)
{
    QStringList errors;
    const Course course = parseCourse(QString::fromUtf8(kValidCourse), errors);
    ASSERT_EQ(course.verbBlocks, QList<int>({1978}));
    // Present, person 1: the pronoun and the single form, also in the romanised spelling.
    const CourseText *present = course.text(1978, QStringLiteral("ko"));
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->text, QStringLiteral("나는 먹어요"));
    EXPECT_EQ(present->phonetic, QStringLiteral("naneun meogeoyo"));
    EXPECT_EQ(present->label, QStringLiteral("먹다"));
    // Future, person 8: the last id of the block.
    EXPECT_EQ(course.text(1978 + 23, QStringLiteral("ko"))->text, QStringLiteral("그들은 먹을 거예요"));
    // Written-out forms stay as written; the label is the infinitive.
    EXPECT_EQ(course.text(1978 + 10, QStringLiteral("en"))->text, QStringLiteral("he ate"));
    EXPECT_EQ(course.text(1978 + 10, QStringLiteral("en"))->label, QStringLiteral("to eat"));
}

// The list is chosen by the days since the first date, modulo the number of daily lines. With two
// lines, 1 January is day 0 and takes the first, 2 January the second, and 3 January is day 2,
// which gives the first again. Outside the dates the result is empty.
TEST(CourseSource, DailyListsRepeatFromTheFirstDateAndStopAfterTheLast)
{
    QStringList errors;
    const Course course = parseCourse(QString::fromUtf8(kValidCourse), errors);
    EXPECT_EQ(CourseSource::dailyWordIds(course, QDate(2020, 1, 1)), QList<int>({10, 11}));
    EXPECT_EQ(CourseSource::dailyWordIds(course, QDate(2020, 1, 2)), QList<int>({12}));
    EXPECT_EQ(CourseSource::dailyWordIds(course, QDate(2020, 1, 3)), QList<int>({10, 11}));
    EXPECT_TRUE(CourseSource::dailyWordIds(course, QDate(2019, 12, 31)).isEmpty());
    EXPECT_TRUE(CourseSource::dailyWordIds(course, QDate(2020, 1, 11)).isEmpty());
}

// Only the first character counts: "G", "8" and "¿" stay the same in upper case, while the "a" of
// "apple" changes. Empty text is not a phrase.
TEST(CourseSource, PhrasesStartWithACharacterUpperCasingLeavesAlone)
{
    EXPECT_TRUE(CourseSource::isPhrase(QStringLiteral("Good morning!")));
    EXPECT_TRUE(CourseSource::isPhrase(QStringLiteral("8 apples")));
    EXPECT_TRUE(CourseSource::isPhrase(QStringLiteral("¿Qué?")));
    EXPECT_FALSE(CourseSource::isPhrase(QStringLiteral("apple")));
    EXPECT_FALSE(CourseSource::isPhrase(QString()));
}

// One change to the valid course and the message it must produce.
struct BrokenCase
{
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char *name;
    // Must occur in the sample course, and each occurrence is replaced. It has to be long enough
    // to hit only the intended place: "other=11" occurs once, but a bare "11" also stands in the
    // daily and vocabulary lines.
    const char *from;
    const char *to;
    // A part of the expected message is enough; other problems may be reported beside it.
    const char *message;
    bool parseError; // reported while reading rather than by validate()
};

class BrokenCourse : public ::testing::TestWithParam<BrokenCase>
{
};

// Makes the one replacement, reads the changed course and looks for the message in the list where
// it belongs: the reading errors for a parseError case, the result of validate() for the others.
TEST_P(BrokenCourse, IsReported)
{
    const BrokenCase &c = GetParam();
    QString text = QString::fromUtf8(kValidCourse);
    // If the sample course is edited and the text is gone, the case stops here instead of testing
    // an unchanged course.
    ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.from;
    text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
    QStringList errors;
    const Course course = parseCourse(text, errors);
    const QStringList reported = c.parseError ? errors : localProblems(course);
    if (c.parseError) {
        EXPECT_FALSE(errors.isEmpty()) << "expected a reading error";
    }
    const QString all = reported.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QString::fromUtf8(c.message))) << "got:\n" << all.toStdString();
}

const BrokenCase kBrokenCases[] = {
    {"MissingTranslation", "  ko = 배 | bae\n", "", "word 11 has no \"ko\" text", false},
    {"MissingPhonetic", "배 | bae", "배", "word 11 has no \"ko\" phonetic", false},
    {"TextInAnUnlistedLanguage", "  en = pear\n", "  en = pear\n  fr = poire\n", "which is no content language", false},
    {"UnknownOtherWord", "other=11", "other=77", "other word 77 does not exist", false},
    {"PictureQuizWordWithoutPicture", "word 11 image=pear.jpg", "word 11", "word 11 of a picture quiz has no picture", false},
    {"ChoiceQuizWithoutChoices", "quiz type=0 word=10 other=11", "quiz type=0 word=10", "needs other words to choose from", false},
    {"QuizTypeEight", "quiz type=1 word=12", "quiz type=8 word=12", "quiz type 8 does not exist", false},
    {"QuizWordAmongItsChoices", "other=11", "other=11,10", "also among its other words", false},
    {"ConversationIdIsNotTheCategoryId", "conversation 2\n", "conversation 7\n", "must carry its category's id", false},
    {"CategoryWithoutVocabulary", "  vocabulary = 10, 11, 12\n", "", "category 2 has no vocabulary", false},
    {"CategoryWithoutName", "  name.ko = 음식\n", "", "category 2 has no \"ko\" name", false},
    {"LevelsNotRising", "level 2 50", "level 2 0", "level 2 needs more points than level 1", false},
    {"WordInsideTheVerbRange", "word 12\n", "word 2100\n", "lies in the verb range but belongs to no verb", false},
    {"VerbBlockOffTheGrid", "verb 1978", "verb 1980", "a verb block starts at 1978 + 24k", true},
    {"TenseWithSevenForms", "I ate; you ate; he ate; she ate; it ate; we ate; you ate; they ate",
     "I ate; you ate; he ate; she ate; it ate; we ate; you ate", "needs 8 forms per tense", true},
    {"DuplicateWord", "word 11 image=pear.jpg", "word 10 image=pear.jpg", "word 10 is defined twice", true},
    {"UnknownKeyword", "version 3", "verison 3", "unknown keyword \"verison\"", true},
    {"BadQuizField", "b=1", "b=yes", "bad quiz field \"b=yes\"", true},
    {"UnknownLanguageTag", "languages en us ko", "languages en us kr", "unknown language tag \"kr\"", true},
    {"LessonOutsideACategory", "category 2\n", "# no category\n", "a lesson belongs to the category its file starts with", true},
    // Exercises and lines are numbered id * 100 + position: an id whose numbers do not fit an int.
    {"LessonIdBeyondItsExerciseNumbers", "lesson 21 Fruit", "lesson 99999999 Fruit",
     "test.txt:32: lesson id 99999999 is out of range (1 to 21474835)", true},
    {"ConversationIdBeyondItsLineNumbers", "conversation 2\n", "conversation 21474836\n",
     "test.txt:36: conversation id 21474836 is out of range", true},
    // Chatbots: each message names the file and line of the part at fault.
    {"ChatbotLineUnknown", "  learner = 10, 11\n", "  learner = 10, 77\n", "test.txt:46: line 77 does not exist", false},
    {"ChatbotBotLineUnknown", "  bot = 11, 12\n", "  bot = 11, 78\n", "test.txt:47: line 78 does not exist", false},
    {"ChatbotNameUnknown", "  name = 10\n", "  name = 79\n", "test.txt:41: name word 79 does not exist", false},
    {"ChatbotFallbackUnknown", "  fallback = 11\n", "  fallback = 80\n", "test.txt:41: fallback line 80 does not exist", false},
    {"ChatbotWithoutScript", "  bot = 12\n  emoji = 🍎\n  learner = 10, 11\n  bot = 11, 12\n", "", "test.txt:41: chatbot 4 has no script", false},
    {"ChatbotWithoutFallback", "  fallback = 11\n", "", "test.txt:41: chatbot 4 has no fallback line", false},
    {"ChatbotTurnWithoutAnswers", "  learner = 10, 11\n", "", "test.txt:44: chatbot 4: a turn before the last needs the learner's answers", false},
    {"ChatbotAnswersAfterTheEnd", "  bot = 11, 12\n", "  bot = 11, 12\n  learner = 10\n", "test.txt:48: chatbot 4: the last turn ends", false},
    {"ChatbotAnswerBeforeAnyTurn", "  name = 10\n", "  name = 10\n  learner = 10\n", "test.txt:43: \"learner\" belongs to a turn", true},
    {"ChatbotEmojiAsHex", "emoji = 🍎", "emoji = 1F34E", "test.txt:45: emoji takes one emoji as it is shown", true},
    {"ChatbotEmojiAsText", "emoji = 🍎", "emoji = 🍎 apple", "test.txt:45: emoji takes one emoji", true},
    {"ChatbotLineNotANumber", "  bot = 11, 12\n", "  bot = 11, twelve\n", "test.txt:47: bot takes the word ids", true},
    {"ChatbotTwoNames", "  name = 10\n", "  name = 10, 11\n", "test.txt:42: name takes one word id", true},
    {"ChatbotUnknownField", "  fallback = 11\n", "  fallback = 11\n  voice = 3\n", "test.txt:44: unknown chatbot field \"voice\"", true},
    {"ChatbotDefinedTwice", "chatbot 4\n", "chatbot 4\n  name = 10\nchatbot 4\n", "test.txt:43: chatbot 4 is defined twice (first at test.txt:41)", true},
    // Dates read before, from this file or an earlier one, do not make up for a malformed line.
    {"DailyDatesLineWithOneDate", "daily_dates 2020-01-01 2020-01-10\n", "daily_dates 2020-01-01 2020-01-10\ndaily_dates 2020-02-01\n",
     "test.txt:9: daily_dates takes a first and a last date", true},
    {"LessonIdBeyond64Bits", "lesson 21 Fruit", "lesson 99999999999999999999 Fruit", "test.txt:32: lesson id 99999999999999999999 is out of range", true},
};

// Position 100 in lesson 21 would give 21 * 100 + 100 = 2200, a number in the block of lesson 22.
// The test checks both sides of the limit, 99 exercises and 100, and calls parse() directly
// because its return value matters here.
TEST(CourseSource, AHundredthExerciseWouldTakeTheNextLessonsNumber)
{
    QString text = QString::fromUtf8(kValidCourse);
    QString quizzes;
    // The sample lesson already has two exercises, so 97 more make 99.
    for (int i = 0; i < 97; ++i)
        quizzes += QStringLiteral("  quiz type=1 word=12\n");
    text.replace(QStringLiteral("  quiz type=1 word=12 b=1\n"), QStringLiteral("  quiz type=1 word=12 b=1\n") + quizzes);
    QStringList errors;
    Course course;
    EXPECT_TRUE(CourseSource::parse(text, QStringLiteral("test.txt"), course, errors)) << errors.join('\n').toStdString();
    ASSERT_EQ(course.lessons.size(), 1);
    EXPECT_EQ(course.lessons.first().quizzes.size(), 99);
    EXPECT_EQ(course.lessons.first().quizzes.last().id, 2199);

    // The added quizzes have no b=1, so this search text still occurs once and exactly one
    // exercise is added, the hundredth.
    text.replace(QStringLiteral("  quiz type=1 word=12 b=1\n"), QStringLiteral("  quiz type=1 word=12 b=1\n  quiz type=1 word=12\n"));
    errors.clear();
    // A new course keeps the words and the lesson of the first reading out of the second.
    Course tooMany;
    EXPECT_FALSE(CourseSource::parse(text, QStringLiteral("test.txt"), tooMany, errors));
    EXPECT_TRUE(errors.join('\n').contains(QStringLiteral("test.txt:132: lesson 21 has more than 99 exercises"))) << errors.join('\n').toStdString();
}

// Names each test after its table row instead of a running number, so a failure shows the case
// directly and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Course, BrokenCourse, ::testing::ValuesIn(kBrokenCases),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
