// A cloud opened from a brain-map dot: the dot's words of the current target language, in word
// order with the categories stored with them, and smaller words once the dot holds more than its
// capacity.

#include "WordCloudTestSupport.h"

#include "support/Deadline.h"

#include "progress/BrainMapDotButton.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/graphics/FontKVXUtilities.h"

using namespace wordcloudtest;

namespace {

// ASSERT_TRUE returns from this helper only: after a failed insert the test is marked failed but
// its body still runs on.
void addDotWord(int language, int area, int dot, int word, int category)
{
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id, category_id) VALUES (?, ?, ?, ?, ?)"),
         {language, area, dot, word, category}}));
}

class WordCloudDot : public WordCloudTest
{
protected:
    void TearDown() override
    {
        // The fixture owns the dots through raw pointers, so each one made by dot() is freed here,
        // before the base class tears down.
        for (BrainMapDotButton *dot : dots_)
            delete dot;
        WordCloudTest::TearDown();
    }
    // Makes a dot that is ready to be a cloud's source. The tests insert their rows first and call
    // this afterwards.
    BrainMapDotButton *dot(int area, int index)
    {
        BrainMapDotButton *made = BrainMapDotButton::dotWithSize(20);
        made->setArea(area);
        made->setIndex(index);
        made->load();
        // The capacity counts as loaded once it is above zero, so the wait ends there. EXPECT
        // rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(settleOn(clock_, [made] { return made->maximumTextResourcesPerDot() > 0; }));
        dots_.append(made);
        return made;
    }
    QList<BrainMapDotButton *> dots_;
};

TEST_F(WordCloudDot, ShowsTheDotsWordsOfTheCurrentLanguageInWordOrderWithTheirCategories)
{
    // Inserted in descending word order, so the ascending order expected below cannot come from
    // the order of insertion.
    addDotWord(LanguageTable::kGerman, 2, 3, 205, 4);
    addDotWord(LanguageTable::kGerman, 2, 3, 203, 7);
    addDotWord(LanguageTable::kGerman, 2, 3, 201, 5);
    addDotWord(LanguageTable::kSpanish, 2, 3, 202, 6); // another language
    addDotWord(LanguageTable::kGerman, 2, 4, 206, 6);  // another dot
    addDotWord(LanguageTable::kGerman, 1, 3, 207, 6);  // another area
    BrainMapDotButton *source = dot(2, 3);
    WordCloudView *cloud = makeCloud(std::nullopt, [&](WordCloudView *c) {
        // Deliberately not the dot's area: the words and the glow must still come out with area 2,
        // taken from the dot.
        c->setArea(0);
        c->setDotButton(source);
    });
    QStringList seen;
    for (WordButton *word : cloud->wordButtons())
        seen << QStringLiteral("%1:c%2:a%3").arg(word->wordId()).arg(word->categoryId()).arg(word->area());
    EXPECT_EQ(seen, QStringList({QStringLiteral("201:c5:a2"), QStringLiteral("203:c7:a2"), QStringLiteral("205:c4:a2")}));
    EXPECT_EQ(cloud->glowImageView()->image(), WordCloudView::getImageForArea(2));
    EXPECT_EQ(cloud->dotButton(), source);
}

TEST_F(WordCloudDot, WordsAfterADroppedDuplicateKeepTheirOwnCategories)
{
    // 204 and 214 share the mother text "dog": one of them is dropped, and the words after it must
    // not take the category of the row at their new position.
    addDotWord(LanguageTable::kGerman, 2, 3, 203, 7);
    addDotWord(LanguageTable::kGerman, 2, 3, 204, 5);
    addDotWord(LanguageTable::kGerman, 2, 3, 214, 6);
    addDotWord(LanguageTable::kGerman, 2, 3, 220, 8);
    addDotWord(LanguageTable::kGerman, 2, 3, 230, 3);
    BrainMapDotButton *source = dot(2, 3);
    WordCloudView *cloud = makeCloud(std::nullopt, [&](WordCloudView *c) { c->setDotButton(source); });
    // Looked up by word id, so the test accepts either 204 or 214 as the survivor. With 214
    // dropped, a lookup by position would give 220 the 6 of the third row and 230 the 8 of the
    // fourth.
    const QHash<int, int> categories{{203, 7}, {204, 5}, {214, 6}, {220, 8}, {230, 3}};
    ASSERT_EQ(cloud->wordButtons().size(), 4);
    for (WordButton *word : cloud->wordButtons())
        EXPECT_EQ(word->categoryId(), categories.value(word->wordId())) << "word " << word->wordId();
}

TEST_F(WordCloudDot, GivenIdsWinOverTheDotsRowsAndTakeTheCloudsCategory)
{
    addDotWord(LanguageTable::kGerman, 2, 3, 205, 4);
    BrainMapDotButton *source = dot(2, 3);
    // 202 is not among the dot's rows, and the expected category 9 differs from the 4 stored
    // there, so neither value can come from the table.
    WordCloudView *cloud = makeCloud(QList<int>{202}, [&](WordCloudView *c) { c->setDotButton(source); });
    ASSERT_EQ(cloud->wordButtons().size(), 1);
    EXPECT_EQ(cloud->wordButtons().at(0)->wordId(), 202);
    EXPECT_EQ(cloud->wordButtons().at(0)->categoryId(), 9);
}

TEST_F(WordCloudDot, WordsBeyondTheCapacityShrinkTheFontAPointPerThree)
{
    // Area 3 holds 25 words a dot.
    struct Case
    {
        int words;
        double size;
    };
    // One point off 18 for each full three words above 25: 27 is two over and stays at 18, 28 is
    // three over and gives 17, 39 is fourteen over, four full threes, and gives 14.
    for (const Case &c : {Case{25, 18}, Case{27, 18}, Case{28, 17}, Case{39, 14}}) {
        // Every round fills the same dot, so the previous round's rows have to go or they would
        // add to the count.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM brain_map_dot")));
        for (int id : firstIds(c.words))
            addDotWord(LanguageTable::kGerman, 3, 0, id, 1);
        BrainMapDotButton *source = dot(3, 0);
        // The expected sizes hold only for this capacity, so a change to it stops the test here.
        ASSERT_EQ(source->maximumTextResourcesPerDot(), 25);
        WordCloudView *cloud = makeCloud(std::nullopt, [&](WordCloudView *cl) { cl->setDotButton(source); });
        // Words above the capacity are still shown; only their size changes.
        ASSERT_EQ(cloud->wordButtons().size(), c.words);
        EXPECT_EQ(cloud->wordButtons().at(0)->titleLabel()->font(), KVXUtilities::regularFontWithSize(c.size)) << c.words;
    }
}

} // namespace
