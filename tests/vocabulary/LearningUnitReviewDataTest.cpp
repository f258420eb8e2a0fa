// What the unit review collects from the course: the sections a unit gets, words with and without
// pictures, alternatives, verbs from blocks of 24 forms, and the cloud it feeds.
#include "LearningUnitReviewTestSupport.h"

namespace {

using namespace reviewtest;

struct SectionsCase
{
    const char *name;
    int type;
    int unitId;
    int category;
    int top, words, phrases, verbs, bottom, count;
    int cloudArea;
};

class ReviewSections : public ReviewTest, public ::testing::WithParamInterface<SectionsCase> {};

TEST_P(ReviewSections, CollapseInOrderWhereASetIsEmpty)
{
    const SectionsCase c = GetParam();
    auto *screen = open(c.type, c.unitId, c.category);
    EXPECT_EQ(screen->topSectionIndex(), c.top);
    EXPECT_EQ(screen->wordsSectionIndex(), c.words);
    EXPECT_EQ(screen->phrasesSectionIndex(), c.phrases);
    EXPECT_EQ(screen->verbsSectionIndex(), c.verbs);
    EXPECT_EQ(screen->bottomSectionIndex(), c.bottom);
    EXPECT_EQ(screen->sectionsCount(), c.count);
    EXPECT_EQ(list()->numberOfSections(), c.count);
    if (c.count == 0)
        return;
    EXPECT_EQ(list()->numberOfRowsInSection(c.top), 1);
    EXPECT_EQ(list()->numberOfRowsInSection(c.bottom), 1);
    // The cloud shows every word and phrase of the unit, in the area of the unit's kind.
    ASSERT_TRUE(screen->wordCloudView());
    EXPECT_EQ(screen->wordCloudView()->area(), c.cloudArea);
    QList<int> ids;
    for (const QString &id : screen->wordIds())
        ids << id.toInt();
    EXPECT_EQ(screen->wordCloudView()->learnedTextResourcesIds(), std::optional<QList<int>>(ids));
}

INSTANTIATE_TEST_SUITE_P(
    Units, ReviewSections,
    ::testing::Values(
        // Every quiz shows a picture: its alternatives are words too, and nothing is a phrase.
        SectionsCase{"lesson_of_picture_quizzes", 0, kPictureLesson, kFood, 0, 1, -1, 2, 3, 4, 0},
        SectionsCase{"lesson_with_every_section", 0, 23, kFood, 0, 1, 2, 3, 4, 5, 0},
        // Conversation lines and vocabulary words never come with pictures.
        SectionsCase{"conversation", 5, kCafe, kCafe, 0, -1, 1, 2, 3, 4, 3},
        SectionsCase{"vocabulary", 4, kFood, kFood, 0, -1, 1, -1, 2, 3, 2},
        SectionsCase{"daily_lesson", 1, 1, kFood, -1, -1, -1, -1, -1, 0, 0},
        SectionsCase{"unknown_type", 7, 23, kFood, -1, -1, -1, -1, -1, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReviewTest, ALessonOfPictureQuizzesListsEachWordOnceWithItsPicture)
{
    unpackCategory(kFood);
    auto *screen = open(0, kPictureLesson);
    // 5201 is a quiz's word and later another quiz's alternative.
    EXPECT_EQ(idsOf(screen->wordItems()), QList<int>({5201, 5202, 5203, 5204, 5205, kEatSentence, 5206}));
    EXPECT_EQ(screen->wordIds(), QStringList({"5201", "5202", "5203", "5204", "5205", "5255", "5206"}));
    EXPECT_TRUE(screen->phraseItems().isEmpty());
    const auto &apple = screen->wordItems().first();
    EXPECT_EQ(apple->targetText(), QStringLiteral("der Apfel"));
    EXPECT_EQ(apple->motherText(), QStringLiteral("apple"));
    EXPECT_FALSE(apple->picture().isNull()) << "apple.jpg of the downloaded category";
    // Read only as large as the row shows it.
    EXPECT_EQ(apple->picture().size(), LearningUnitReviewPhraseTableViewCell::pictureSize());
    EXPECT_TRUE(screen->wordItems().at(5)->picture().isNull()) << "the sentence has no picture";
    EXPECT_EQ(apple->audioName(), QStringLiteral("lesson_de/5201.mp3"));
}

TEST_F(ReviewTest, AWordFirstListedAsAPhraseIsAlsoListedWithItsPictureButNotTheOtherWayRound)
{
    // Lesson 21: 5201 is a picture quiz's word and another picture quiz's alternative; 5203 is a
    // picture quiz's alternative before its own quiz without a picture.
    auto *screen = open(0, 21);
    QList<int> words = idsOf(screen->wordItems());
    QList<int> phrases = idsOf(screen->phraseItems());
    EXPECT_EQ(words.count(5201), 1);
    EXPECT_EQ(screen->wordIds().count(QStringLiteral("5201")), 1);
    EXPECT_TRUE(words.contains(5203));
    EXPECT_FALSE(phrases.contains(5203));

    // Lesson 61: 1615, 1618 and 1619 are alternatives of a quiz without a picture before they
    // come with one.
    screen = open(0, 61, 6);
    words = idsOf(screen->wordItems());
    phrases = idsOf(screen->phraseItems());
    for (int id : {1615, 1618, 1619}) {
        EXPECT_TRUE(words.contains(id)) << id;
        EXPECT_TRUE(phrases.contains(id)) << id;
        EXPECT_EQ(screen->wordIds().count(QString::number(id)), 1) << id;
    }
}

TEST_F(ReviewTest, AVerbInBothTextsOfASentenceIsOneVerbWithSevenFormsPerTense)
{
    auto *screen = open(0, 23);
    ASSERT_EQ(idsOf(screen->verbItems()), QList<int>{kEatBlock});
    const VerbItem &eat = *screen->verbItems().first();
    EXPECT_EQ(eat.targetCategory(), QStringLiteral("essen"));
    EXPECT_EQ(eat.motherCategory(), QStringLiteral("to eat"));
    ASSERT_EQ(eat.presentPhraseItems().size(), 7);
    ASSERT_EQ(eat.pastPhraseItems().size(), 7);
    ASSERT_EQ(eat.futurePhraseItems().size(), 7);
    // The fifth person of each tense is never shown: "we" follows "she".
    EXPECT_EQ(eat.presentPhraseItems().at(3).targetText(), QStringLiteral("sie isst"));
    EXPECT_EQ(eat.presentPhraseItems().at(4).targetText(), QStringLiteral("wir essen"));
    EXPECT_EQ(eat.presentPhraseItems().at(4).motherText(), QStringLiteral("we eat"));
    EXPECT_EQ(eat.pastPhraseItems().first().targetText(), QStringLiteral("ich habe gegessen"));
    EXPECT_EQ(eat.futurePhraseItems().last().motherText(), QStringLiteral("they will eat"));
}

TEST_F(ReviewTest, ATargetLanguageVerbAloneIsFoundInTheTargetForms)
{
    // "Of course, coming right up!" / "Gern, kommt sofort!": only the German names the verb.
    auto *screen = open(5, kCafe, kCafe);
    ASSERT_EQ(screen->verbItems().size(), 1);
    EXPECT_EQ(screen->verbItems().first()->targetCategory(), QStringLiteral("kommen"));
}

TEST_F(ReviewTest, AlternativesAreAddedOneByOneWithoutAVerbSearchAndUnknownIdsAddNothing)
{
    auto *screen = open(0, kAlternativesLesson);
    EXPECT_EQ(idsOf(screen->wordItems()), QList<int>({5201, kEatSentence, 5202}));
    EXPECT_EQ(screen->wordIds(), QStringList({"5201", "5255", "5202"}));
    EXPECT_TRUE(screen->verbItems().isEmpty()) << "the verb of an alternative is not looked for";
    EXPECT_EQ(screen->verbsSectionIndex(), -1);

    EXPECT_EQ(screen->addPhraseItemForWordId(99999, false), nullptr);
    EXPECT_EQ(screen->wordIds().size(), 3);
    EXPECT_EQ(screen->phraseItems().size(), 0);
}

TEST_F(ReviewTest, AVerbBlockWithoutItsTwentyFourFormsIsIgnored)
{
    storetest::changeContent({{QStringLiteral("DELETE FROM word_sentence_de WHERE id = ?"), {kEatBlock + 23}}});
    auto *screen = open(0, 23);
    EXPECT_TRUE(screen->verbItems().isEmpty());
    EXPECT_EQ(screen->verbsSectionIndex(), -1);
    EXPECT_EQ(screen->bottomSectionIndex(), 3);
    EXPECT_TRUE(idsOf(screen->phraseItems()).contains(kEatSentence)) << "the sentence itself is still listed";
}

} // namespace
