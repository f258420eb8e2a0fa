// The content queries: on the built sample course (the real content database), on the small
// fixture database, and on a verb database written for the verb-block arithmetic.

#include "StoreTestSupport.h"

#include "store/schema/ContentSchema.h"
#include "store/MultiLang.h"
#include "store/schema/SQLite.h"
#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace {

using storetest::StoreTest;

// The built course database, read through the app's own resource lookup (generated folder first).
class CourseQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false)) << "build the course first";
        // Language 1 is English and 14 Korean, as the expected texts below show. Both are static
        // settings, so they are chosen anew for each test.
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(14);
    }
    void TearDown() override
    {
        // The helper holds the open database in static state; closing it lets the next fixture
        // open another one.
        ZivSQLiteHelper::closeDatabase();
    }
};

TEST_F(CourseQueriesTest, KoreanLessonQuizListWithEnglishAndKoreanTexts)
{
    const SQLRows quizzes = MultiLang::getQuizListOfLessonWithId(11);
    // An ASSERT, because the rows are indexed below and a shorter list would be read past its end.
    ASSERT_EQ(quizzes.size(), 10);
    for (const SQLRow &quiz : quizzes)
        EXPECT_EQ(QSet<QString>(quiz.keyBegin(), quiz.keyEnd()),
                  (QSet<QString>{"id", "word_id", "quiz_type", "other_word_list", "b"}));
    // In the lesson's exercise order, as the course lists them.
    const QStringList words = {"910", "913", "911", "5151", "918", "920", "5152", "5151", "1977", "915"};
    // Read together with the words by position: row 1 is word 913 with type 3. Word 5151 comes
    // twice, as type 1 in row 3 and type 4 in row 7, so a word id alone does not identify an
    // exercise.
    const QStringList types = {"0", "3", "7", "1", "2", "6", "5", "4", "9", "11"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(quizzes[i].value("word_id"), words[i]) << i;
        EXPECT_EQ(quizzes[i].value("quiz_type"), types[i]) << i;
    }
    // Column values arrive as text, lists and numbers included, so they are compared with strings.
    EXPECT_EQ(quizzes[0].value("other_word_list"), QStringLiteral("911,912,919"));
    EXPECT_EQ(quizzes[1].value("b"), QStringLiteral("0"));

    // The same exercises by another query: the first row's alternatives equal the first quiz's
    // other_word_list, and the last row has the last quiz's word.
    const SQLRows contentRows = MultiLang::getContentOfLessonWithId(11);
    ASSERT_EQ(contentRows.size(), 10);
    EXPECT_EQ(contentRows[0].value("alternatives"), QStringLiteral("911,912,919"));
    EXPECT_EQ(contentRows[9].value("word_id"), QStringLiteral("915"));

    // The same word id is looked up in each language's own table, so 910 gives "man" in one and
    // its Korean word in the other.
    const std::optional<SQLRow> english = MultiLang::localizedMotherWSItem(910);
    const std::optional<SQLRow> korean = MultiLang::localizedTargetWSItem(910);
    ASSERT_TRUE(english && korean);
    EXPECT_EQ(english->value("text"), QStringLiteral("man"));
    EXPECT_EQ(korean->value("text"), QStringLiteral("남자"));
    EXPECT_EQ(korean->value("phonetic"), QStringLiteral("namja"));
    // This lookup takes the language by its tag and not from the two settings.
    EXPECT_EQ(MultiLang::getTextInLanguageWithTag(QStringLiteral("ko"), 911), QStringLiteral("여자"));

    // One row joins both languages' texts with the media, the audio coming from the target
    // language's folder.
    const std::optional<SQLRow> resource = MultiLang::getResourceForWordId(910);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->value("mother_text"), QStringLiteral("man"));
    EXPECT_EQ(resource->value("target_text"), QStringLiteral("남자"));
    EXPECT_EQ(resource->value("target_phonetic"), QStringLiteral("namja"));
    EXPECT_TRUE(resource->value("audio").startsWith(QStringLiteral("lesson_ko/"))) << resource->value("audio").toStdString();
    EXPECT_EQ(resource->value("image"), QStringLiteral("man.jpg"));
    // The first quiz has type 0, one of the kinds with a picture.
    EXPECT_TRUE(MultiLang::isQuizTypeWithPicture(quizzes[0].value("quiz_type").toInt()));
}

TEST_F(CourseQueriesTest, CategoriesInEveryContentLanguage)
{
    // With two arguments the language comes first and the category second; with one argument the
    // mother language is used, here English.
    EXPECT_EQ(MultiLang::localizedCategoryItem(14, 1)->value("name"), QStringLiteral("첫 단어"));
    EXPECT_EQ(MultiLang::localizedCategoryItem(1)->value("name"), QStringLiteral("First words"));
    // A known language with an unknown category gives no row, which is an empty optional and not
    // an empty row.
    EXPECT_FALSE(MultiLang::localizedCategoryItem(1, 999));
    EXPECT_FALSE(MultiLang::localizedCategoryItem(0, 1)); // no language, no table
    EXPECT_EQ(MultiLang::localizedAllCategoryList(1).size(), 15);
    EXPECT_EQ(MultiLang::localizedAllCategoryList(1).first().value("id"), QStringLiteral("1"));
    // A language number without a table gives an empty list, where the single-item lookup gives an
    // empty optional.
    EXPECT_TRUE(MultiLang::localizedAllCategoryList(-1).isEmpty());
    EXPECT_EQ(MultiLang::getVocabulariesOfCategory(1).size(), 1);
    EXPECT_EQ(MultiLang::getContentOfVocabularyWithId(1).first().value("word_id"), QStringLiteral("913"));
}

// A mother language and a tense number with the name they must give.
struct TenseCase
{
    const char *name;
    qint64 mother;
    int tense;
    const char *expected; // nullptr: no name
};

// Tenses 0, 1 and 2 are present, past and future. The numbers just outside, -1 and 3, and a
// language that has no texts must give a null name.
const TenseCase kTenses[] = {
    {"EnglishPresent", 1, 0, "Present"}, {"EnglishPast", 1, 1, "Past"},       {"EnglishFuture", 1, 2, "Future"},
    {"GermanPast", 2, 1, "Vergangenheit"}, {"SpanishPresent", 4, 0, "Presente"}, {"NoSuchTense", 1, 3, nullptr},
    {"NegativeTense", 1, -1, nullptr},   {"LanguageWithoutTexts", 35, 0, nullptr},
};

// The course fixture is already a test class, so the parameter comes in through WithParamInterface
// and not TestWithParam.
class TenseNameTest : public CourseQueriesTest, public ::testing::WithParamInterface<TenseCase>
{
};

TEST_P(TenseNameTest, NameOfTheTense)
{
    // Replaces the English that SetUp has chosen.
    MultiLang::setMotherLanguage(GetParam().mother);
    const QString name = MultiLang::getNameForTenseType(GetParam().tense);
    if (GetParam().expected)
        EXPECT_EQ(name, QString::fromUtf8(GetParam().expected));
    else
        EXPECT_TRUE(name.isNull()) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tenses, TenseNameTest, ::testing::ValuesIn(kTenses), [](const auto &row) { return std::string(row.param.name); });

TEST_F(CourseQueriesTest, VerbBlockOfTheCourse)
{
    // The flag picks the language searched: true the mother language, false the target.
    EXPECT_EQ(MultiLang::checkForVerbConjugation(QStringLiteral("eats"), true), 1978);
    EXPECT_EQ(MultiLang::checkForVerbConjugation(QStringLiteral("EATS"), true), 1978); // LIKE ignores ASCII case
    const SQLRows target = MultiLang::returnVerbConjugation(1978);
    const SQLRows mother = MultiLang::returnVerbConjugationTranslated(1978);
    const SQLRows both = MultiLang::getVerbConjugationsForWordId(1978);
    ASSERT_EQ(target.size(), 24);
    ASSERT_EQ(mother.size(), 24);
    ASSERT_EQ(both.size(), 24);
    EXPECT_EQ(mother[0].value("text"), QStringLiteral("I eat"));
    EXPECT_EQ(mother[8].value("text"), QStringLiteral("I ate"));
    EXPECT_EQ(mother[16].value("text"), QStringLiteral("I will eat"));
    // The joined query must pair the rows by position, so its row 8 agrees with row 8 of each
    // single-language list.
    EXPECT_EQ(both[8].value("mother_text"), QStringLiteral("I ate"));
    EXPECT_EQ(both[8].value("target_text"), target[8].value("text"));
    EXPECT_EQ(both[0].value("mother_category"), QStringLiteral("to eat"));
    EXPECT_EQ(MultiLang::returnVerbCategory(1978), target[0].value("category"));
}

TEST_F(CourseQueriesTest, ContractionsTableFeedsTheAnswerHelper)
{
    const QList<KVXUtilities::Contraction> rows = MultiLang::getContractions();
    for (const KVXUtilities::Contraction &row : rows)
        EXPECT_FALSE(row.expression.isEmpty());
    // A known expression comes back as its contraction; one that is not in the table comes back
    // null, as the next check shows.
    EXPECT_EQ(MultiLang::getContraction(QStringLiteral("you all are")), QStringLiteral("y'all are"));
    EXPECT_TRUE(MultiLang::getContraction(QStringLiteral("zzz")).isNull());
    EXPECT_EQ(MultiLang::motherLanguageLocale().language(), QLocale::English);
}

// A content database holding only verb forms at the edges of the verb range.
class VerbSearchTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // Runs first because it prepares resources_, which the path below needs.
        StoreTest::SetUp();
        const QString path = resources_ + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName();
        // Removes the fixture's own content database, so the tables below are created in an empty
        // file.
        QFile::remove(path);
        sqlite::Database db;
        // The passphrase must be the helper's, since the helper opens this same file afterwards.
        ASSERT_TRUE(db.open(path, QByteArray(ZivSQLiteHelper::kPassphrase)));
        // One table for each language set below. The Korean one stays empty, so a search in the
        // target language finds nothing.
        for (const char *tag : {"en", "ko"}) {
            ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE word_sentence_%1 (id INTEGER PRIMARY KEY, text TEXT, phonetic TEXT, "
                                               "category TEXT)")
                                    .arg(QLatin1String(tag))));
        }
        // 1978 and 4377 are the first and last ids of the verb range, 1977 and 4378 its neighbours
        // just outside. The range has 2400 ids, or 100 blocks of 24. Rows 1541 and 1542 serve the
        // tense names.
        const std::pair<int, const char *> rows[] = {
            {1977, "they sing"}, {1978, "I walk"},  {2005, "you run"},        {4377, "they swim"}, {4378, "they fly"},
            {3000, "he said it's mine"}, {3001, "I am 100% sure"}, {3002, "ab"}, {1542, "x"}, {1541, "past"},
        };
        for (const auto &[id, text] : rows)
            ASSERT_TRUE(db.run({QStringLiteral("INSERT INTO word_sentence_en (id, text) VALUES (?, ?)"), {id, QString::fromUtf8(text)}}));
        // Closed before the helper opens the same file.
        db.close();
        ZivSQLiteHelper::initializeSQLiteDBForUser(false);
        // MultiLang's state is static and outlives a test, so it is reset before the languages are
        // chosen.
        MultiLang::resetForNewRun();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(14);
    }
};

// A text to search for and the first id of the block it belongs to, or 0 when it is no verb form.
struct VerbCase
{
    const char *name;
    const char *text; // nullptr: a null text
    qint64 expected;
};

// The block start is 1978 + 24 * ((id - 1978) / 24) in whole numbers. "run" is in row 2005: 27 /
// 24 = 1, giving 2002. "swim" is in 4377: 2399 / 24 = 99, giving 4354. Rows 3000 and 3001 both
// fall in block 42 and give 2986. A percent sign must match only itself, and "un" must not match
// inside "run".
const VerbCase kVerbs[] = {
    {"InsideABlock", "run", 2002},       {"FirstIdOfTheRange", "walk", 1978}, {"LastIdOfTheRange", "swim", 4354},
    {"BelowTheRange", "sing", 0},        {"AboveTheRange", "fly", 0},         {"UnderscoresRemoved", "r_u_n", 2002},
    {"OnlyUnderscores", "___", 0},       {"Apostrophe", "it's mine", 2986},   {"PercentIsNoWildcard", "100% sure", 2986},
    {"PercentAloneFindsNothing", "%", 0}, {"NullText", nullptr, 0},           {"NotAWholeWord", "un", 0},
};

class VerbCaseTest : public VerbSearchTest, public ::testing::WithParamInterface<VerbCase>
{
};

TEST_P(VerbCaseTest, FirstIdOfTheBlock)
{
    // A null pointer becomes a null QString, a case of its own beside texts that are merely
    // unusable.
    const QString text = GetParam().text ? QString::fromUtf8(GetParam().text) : QString();
    EXPECT_EQ(MultiLang::checkForVerbConjugation(text, true), GetParam().expected);
    // The target language (Korean here) has no such forms.
    EXPECT_EQ(MultiLang::checkForVerbConjugation(text, false), 0);
}

INSTANTIATE_TEST_SUITE_P(Verbs, VerbCaseTest, ::testing::ValuesIn(kVerbs), [](const auto &row) { return std::string(row.param.name); });

TEST_F(VerbSearchTest, OneLetterTenseHasNoName)
{
    // Tense 0 finds the one-letter text "x" in row 1542, which does not count as a name. Tense 1
    // finds "past" in row 1541 and returns it with a capital.
    EXPECT_TRUE(MultiLang::getNameForTenseType(0).isNull());
    EXPECT_EQ(MultiLang::getNameForTenseType(1), QStringLiteral("Past"));
    EXPECT_TRUE(MultiLang::getNameForTenseType(2).isNull()); // no row
}

// The small fixture database: single-row rules and unknown ids.
class FixtureQueriesTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
        MultiLang::resetForNewRun();
        // German is the mother language and Spanish the target, as "hallo" and "hola" show.
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(4);
    }
};

TEST_F(FixtureQueriesTest, RowsAndUnknownIds)
{
    EXPECT_EQ(MultiLang::getMotherTextForWordId(1), QStringLiteral("hallo"));
    EXPECT_EQ(MultiLang::getTargetTextForWordId(1), QStringLiteral("hola"));
    // Both kinds of quotation mark must come back unchanged.
    EXPECT_EQ(MultiLang::getEnglishTextForWordId(4), QStringLiteral("It's a \"nice\" day; isn't it?"));
    EXPECT_TRUE(MultiLang::getEnglishTextForWordId(0).isNull());
    // Word tables are named after the language tag, and SQL cannot bind a table name as a value,
    // so a tag that is no known language must yield null and leave the tables alone.
    EXPECT_TRUE(MultiLang::getTextInLanguageWithTag(QStringLiteral("en; DROP TABLE quiz"), 1).isNull());
    EXPECT_FALSE(MultiLang::localizedWordItem(1, 99));
    // The row exists but its column is NULL; that is reported as the marker text and not as a
    // missing key.
    EXPECT_EQ(MultiLang::localizedWordItem(1, 2)->value("phonetic"), sqlNullText());
    EXPECT_EQ(MultiLang::getWSResourceItem(3)->value("image"), QStringLiteral("3.jpg"));
    EXPECT_EQ(MultiLang::getCategoryResourceItem(2)->value("twitter_share"), QStringLiteral("1"));
    EXPECT_EQ(MultiLang::getLessonsOfCategory(1).size(), 2);
    EXPECT_EQ(MultiLang::getConversationsOfCategory(1).first().value("name"), QStringLiteral("de conversation"));
    EXPECT_EQ(MultiLang::localizedConversationItem(4, 1)->value("name"), QStringLiteral("es conversation"));
    EXPECT_EQ(MultiLang::getConversationResourceItem(1)->value("background_sound"), QStringLiteral("cafe.mp3"));
    // Items are checked by position, because a conversation depends on their order; the third is
    // sentence 4.
    const SQLRows items = MultiLang::getItemsOfConversation(1);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2].value("sentence_id"), QStringLiteral("4"));
    EXPECT_EQ(MultiLang::getContentOfConversationWithId(1).size(), 3);
    const SQLRows vocabulary = MultiLang::getVocabulariesOfCategory(1);
    ASSERT_EQ(vocabulary.size(), 1);
    EXPECT_EQ(vocabulary[0].value("id"), QStringLiteral("1"));
    EXPECT_EQ(vocabulary[0].value("word_id"), QStringLiteral("1"));
    // Unknown parents give empty lists, not errors.
    EXPECT_TRUE(MultiLang::getVocabulariesOfCategory(7).isEmpty());
    EXPECT_TRUE(MultiLang::getContentOfLessonWithId(42).isEmpty());
}

TEST(QuizTypes, PictureKinds)
{
    // Starts at -1, below the first kind, to show that a number outside the kinds has no picture
    // either.
    for (int kind = -1; kind <= 11; ++kind)
        EXPECT_EQ(MultiLang::isQuizTypeWithPicture(kind), kind == 0 || kind == 6 || kind == 7 || kind == 9) << kind;
}

// A category, its language and the current target language, with the folder they must give.
struct FolderCase
{
    const char *name;
    qint64 category;
    qint64 language;
    qint64 target;
    const char *expected; // relative to Documents; nullptr: no folder
};

// Category -1 goes to DailyLesson. Category 1 has no folder when Korean is both language and
// target, but has one for German, so what is built in depends on the language and not on the
// category alone. Category 0 gets a folder where category 1 gets none. Language 6 has no folder
// name and gives null.
const FolderCase kFolders[] = {
    {"PeriodicLessons", -1, 14, 14, "DailyLesson"},
    {"BuiltInFirstCategory", 1, 14, 14, nullptr},
    {"FirstCategoryOfAnotherTarget", 1, 2, 2, "Downloads/resources_de"},
    {"CzechCategory", 5, 9, 14, "Downloads/resources_cz"},
    {"CategoryZero", 0, 14, 14, "Downloads/resources_ko"},
    {"LanguageOutsideTheTable", 5, 6, 14, nullptr},
};

class ResourceFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(ResourceFolderTest, FolderOfTheCategory)
{
    const FolderCase &c = GetParam();
    // Set for each row, since the target is static and the row before may have left another.
    MultiLang::setTargetLanguage(c.target);
    const QString path = MultiLang::getResourcePathForCategory(c.category, c.language);
    if (!c.expected) {
        EXPECT_TRUE(path.isNull()) << path.toStdString();
        return;
    }
    EXPECT_EQ(path, kit::AppPaths::documentsDirectory() + QLatin1Char('/') + QString::fromLatin1(c.expected));
    // The parent folder ("Downloads" or "DailyLesson" itself) exists and is kept out of backups.
    const QString made = c.category == -1 ? path : QFileInfo(path).absolutePath();
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(kit::AppPaths::excludedFromBackup().contains(made));
}

INSTANTIATE_TEST_SUITE_P(Folders, ResourceFolderTest, ::testing::ValuesIn(kFolders),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(ResourceFolders, TargetAndMotherFolders)
{
    MultiLang::resetForNewRun();
    MultiLang::setMotherLanguage(5);
    MultiLang::setTargetLanguage(17);
    // Target 17 leads to the Japanese folder and mother language 5 to the French one, so each
    // function must follow its own setting.
    EXPECT_TRUE(MultiLang::getIAPDownloadableResourcePath(3).endsWith(QStringLiteral("/Downloads/resources_ja")));
    EXPECT_TRUE(MultiLang::getMotherLanguageResourcePath(3).endsWith(QStringLiteral("/Downloads/resources_fr")));
    // Answers that default resources are present for whatever language is asked, which makes
    // category 1 built in for Japanese as well.
    MultiLang::setDefaultResourcesProvider([](qint64) { return true; });
    EXPECT_TRUE(MultiLang::getIAPDownloadableResourcePath(1).isNull());
    EXPECT_FALSE(MultiLang::getIAPDownloadableResourcePath(2).isNull()); // only category 1 or less ships with the app
    // The provider is static too; left in place it would change the folders that later tests get.
    MultiLang::setDefaultResourcesProvider(nullptr);
    MultiLang::resetForNewRun();
}

} // namespace
