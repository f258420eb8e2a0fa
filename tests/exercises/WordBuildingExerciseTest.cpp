// The word-building exercise on real course words and a few rows of our own: its letter tokens and
// slots, the token sizes by word length, the grid that grows upwards on phones, Check while every
// slot is filled, the check through the container, the phonetic toggle, bad input and screenshots.

#include "ExercisePage.h"

#include "exercises/LessonW1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokensViewController.h"
#include "store/CoachMark.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"
#include "support/Screenshots.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/images/ImageView.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"

#include <QDir>
#include <QFile>
#include <set>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

// Splits by UTF-16 code unit and keeps blanks, so u"la leche" gives eight entries with " " as the
// third. A character outside the basic plane would come out as two halves; the Korean syllables
// used here are one unit each.
QStringList letters(const char16_t *text)
{
    QStringList list;
    for (const QChar c : QString::fromUtf16(text))
        list << QString(c);
    return list;
}

// Words the sample course lacks, in a copy of its content database that the page reads first:
// 9901 a one-letter word in both forms (its distractor 9902 has more phonetic than text letters),
// 9903 a word of two letters in both forms, 9905 a phrase of 28 letters, 9906 a one-letter word
// whose distractor has no row. None has a resource row.
class WordBuildingPage : public ExercisePage
{
protected:
    QString extraContent() const override
    {
        // Rows go in per language: 9902 has only a Korean row because it is needed as a
        // distractor, never shown as a word. The Spanish text of 9905 reaches 28 by counting its
        // five blanks along with 23 letters.
        return QStringLiteral(
            "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES (9901, 'flower', NULL, 'noun'), "
            "(9903, 'sea', NULL, 'noun'), (9905, 'return tickets', NULL, 'noun'), (9906, 'sun', NULL, 'noun');"
            "INSERT INTO word_sentence_ko (id, text, phonetic, category) VALUES (9901, '꽃', 'k', 'noun'), "
            "(9902, '설탕', 'seoltang', 'noun'), (9903, '바다', 'ba', 'noun'), (9906, '해', 'h', 'noun');"
            "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES "
            "(9905, 'los billetes de ida y vuelta', NULL, 'noun');");
    }

    // With reversed true the answer is the word in the target language, with false the one in the
    // mother language: 484 under English and Korean asks for "물" or for "water". Languages,
    // phonetic state and scripted draws have to be set before this call, since the screen builds
    // its letters while it is shown.
    LessonW1ViewController *showW1(int wordId, bool reversed, Device device = Device::Phone)
    {
        return show<LessonW1ViewController>(9, quizItem(wordId, reversed, 9), device);
    }
    static TokensViewController *board(LessonW1ViewController *screen) { return screen->tokensViewController(); }
    // Every token in the order made, and the answer slots.
    static QList<TokenButton *> tokens(LessonW1ViewController *screen) { return board(screen)->sourceTokenButtons(); }
    static QList<TokenPlaceholderView *> slotsOf(LessonW1ViewController *screen) { return board(screen)->targetTokenPlaceholderViews(); }
    // Collects the distinct top edges, compared exactly, so slots count as one row only when their
    // y values are identical. The set is sorted: begin() is the topmost row and rbegin() the
    // lowest.
    static std::set<double> rowsOf(const QList<TokenPlaceholderView *> &views)
    {
        std::set<double> ys;
        for (kit::View *view : views)
            ys.insert(view->frame().y());
        return ys;
    }
    // Taps the tokens, in this order, into the answer, each move finished.
    void place(const QList<TokenButton *> &order)
    {
        // Slots fill in tap order, so the order of the list decides the word that is spelled. The
        // clock is moved on after each tap because the test clock does not run by itself and the
        // next tap should meet a token at rest.
        kit::testing::Driver driver(*window());
        for (TokenButton *token : order) {
            driver.tap(token);
            clock_.advance(0.4);
        }
    }
    // Reads the container's button rather than asking the screen, so it also proves that the
    // screen's state has reached the container.
    bool checkEnabled() const { return container()->buttonContinue()->isEnabled(); }
    // The word's picture where the lesson's category keeps its downloaded pictures.
    static void installPicture(const QString &name)
    {
        // The folder name contains the current target language, so a test that changes languages
        // must do so before installing pictures, or the file lands where the screen does not look.
        const QString folder = QStringLiteral("%1/resources_%2/P_images")
                                   .arg(Util::downloadableContentPathFor(QStringLiteral("Downloads")), MultiLang::getTargetLanguageShortDesc());
        QDir().mkpath(folder);
        const QString own = kit::AppPaths::pathForResource(name);
        if (!own.isEmpty()) {
            // QFile::copy does not overwrite: a picture already in the folder stays as it is.
            QFile::copy(own, folder + QLatin1Char('/') + name);
            return;
        }
        // A picture the app does not ship: a plain card of the picture's size.
        QImage card(512, 512, QImage::Format_RGB32);
        // A QImage made from a size has undefined pixels until it is filled. The file format of
        // the save below follows from the suffix in the name.
        card.fill(QColor(214, 200, 236));
        card.save(folder + QLatin1Char('/') + name);
    }
};

// ---- Letters and slots ----

struct LettersCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    int wordId;
    bool reversed;
    // Expected button texts, in the order made. With the phonetic form off they equal the first
    // entry of lists.
    QStringList tokens;
    // Expected letter lists, text first and phonetic second. A word without a phonetic form in use
    // has one list only.
    QList<QStringList> lists;
    // Counts the letters of the answer alone: for 484 the distractor adds two tokens, giving three
    // tokens for one slot.
    int slotCount;
};

class WordBuildingLetters : public WordBuildingPage, public ::testing::WithParamInterface<LettersCase> {};

TEST_P(WordBuildingLetters, BuildsTheWordsLettersAndOneSlotPerLetter)
{
    const LettersCase &c = GetParam();
    setLanguages(c.mother, c.target);
    // The phonetic setting is static and outlives a screen, so it is put in a known state before
    // the screen is built.
    ControllerManager::setPhonetic(false);
    LessonW1ViewController *screen = showW1(c.wordId, c.reversed);
    ASSERT_TRUE(screen);
    // The expected lists are in spelling order, with distractor letters last. That relies on the
    // fixture's unscripted draws leaving the order alone; the shuffle has a test of its own below.
    EXPECT_EQ(screen->tokensCharacters(), c.lists);
    EXPECT_EQ(screen->tokensTextCharacters(), c.tokens);
    EXPECT_EQ(texts(tokens(screen)), c.tokens);
    EXPECT_EQ(slotsOf(screen).size(), c.slotCount);
    EXPECT_EQ(rowsOf(slotsOf(screen)).size(), 1u) << "one row of slots";
    // The distractor is drawn for every word.
    EXPECT_EQ(screen->tokensViewController()->tokensSize(), QSizeF(33, 33));
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordBuildingLetters,
    ::testing::Values(
        // The blank is a letter of its own.
        LettersCase{"SpanishPhraseWithABlank", LanguageTable::kEnglish, LanguageTable::kSpanish, 490, true, letters(u"la leche"), {letters(u"la leche")}, 8},
        // A one-letter word gets the distractor's (485 "설탕") letters; its phonetic form has three
        // letters of its own and gets none; equal lengths share one permutation.
        LettersCase{"KoreanOneLetter", LanguageTable::kEnglish, LanguageTable::kKorean, 484, true, {"물", "설", "탕"}, {{"물", "설", "탕"}, letters(u"mul")}, 1},
        // A mother-language answer: its letters only, whatever the target has.
        LettersCase{"MotherLanguageAnswer", LanguageTable::kEnglish, LanguageTable::kKorean, 484, false, letters(u"water"), {letters(u"water")}, 5},
        // The distractor 9907 has no row: the one letter alone.
        LettersCase{"DistractorWithoutRow", LanguageTable::kEnglish, LanguageTable::kKorean, 9906, true, {"해"}, {{"해"}, {"h"}}, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WordBuildingPage, ShufflesTheLettersWithTheDrawsAfterTheDistractor)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    // Distractor 484 + 1; then one permutation of both lists: swap 0 with 2, keep the rest.
    scriptDraws({0, 2, 0, 0});
    // The draws are used up while the screen is built, in the order distractor first, shuffle
    // second, which is why the script is set before this line.
    LessonW1ViewController *screen = showW1(484, true);
    ASSERT_TRUE(screen);
    // Trace: the swap of 0 and 2 turns 물, 설, 탕 into 탕, 설, 물 and m, u, l into l, u, m. Both lists
    // have three letters, so the same swaps serve both and the positions still correspond when the
    // phonetic form is toggled.
    EXPECT_EQ(screen->tokensCharacters(), (QList<QStringList>{{"탕", "설", "물"}, {"l", "u", "m"}}));
}

TEST_F(WordBuildingPage, WordWithoutRowsGivesNoSlotAndLetsTheLearnerContinue)
{
    // The analytics record is shared and may already hold calls, so the count taken here lets the
    // test look only at events logged by this screen.
    const qsizetype before = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")).size();
    LessonW1ViewController *screen = showW1(999999, true);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(slotsOf(screen).isEmpty());
    EXPECT_TRUE(tokens(screen).isEmpty());
    QStringList events;
    for (const kit::ServiceRecord::Call &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")).mid(before))
        events << call.arguments.value(0).toString();
    EXPECT_TRUE(events.contains(QStringLiteral("Bug: LessonW1ViewController: loadViews"))) << events.join(" | ").toStdString();
    // With no slots there is nothing to fill, so a button waiting for a full answer would leave
    // the learner stuck; it has to be enabled from the start.
    EXPECT_TRUE(checkEnabled());
    EXPECT_TRUE(screen->imageViewPicture()->image().isNull());
    EXPECT_TRUE(screen->audioFilePath().isNull());
}

TEST_F(WordBuildingPage, ShowsTheWordsPictureAndNoneWithoutAResourceRow)
{
    // Installed before the screen is shown, because the picture is checked straight after building
    // with no time passing in between.
    installPicture(QStringLiteral("milk.jpg"));
    LessonW1ViewController *screen = showW1(490, true);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->imageViewPicture()->image().isNull());
    EXPECT_EQ(screen->audioFilePath(), LessonViewController::getTargetAudioPath(490));
    // Word 9903 exists in English and Korean but not in Spanish, hence the change of target before
    // the second screen.
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    screen = showW1(9903, true);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->imageViewPicture()->image().isNull());
    EXPECT_TRUE(screen->audioFilePath().isNull());
}

// ---- Token sizes by word length ----

struct SizeCase
{
    const char *name;
    Device device;
    int letters;
    // Side first, font size second. No value means the length needs no reduction and the ordinary
    // sizes stay in force.
    std::optional<LessonW1ViewController::TokenMeasures> measures;
};

// The size table is a static function, so these cases run without a page, a window or a course.
class WordBuildingSizes : public ::testing::TestWithParam<SizeCase>
{
protected:
    // The current device is global state; left on a pad it would change the sizes seen by whatever
    // test runs next.
    void TearDown() override { kit::Device::setCurrent(Device::Phone); }
};

TEST_P(WordBuildingSizes, LongWordsGetSmallerTokens)
{
    // The function takes only the letter count and reads the device from the global setting, so
    // this has to come first.
    kit::Device::setCurrent(GetParam().device);
    EXPECT_EQ(LessonW1ViewController::tokenMeasuresForLettersCount(GetParam().letters), GetParam().measures);
}

using Measures = LessonW1ViewController::TokenMeasures;
// Rows sit on both sides of each step. On a pad 24 letters keep the ordinary size, 25 and 27 give
// 42, 28 and 30 give 36, and 31 gives 32. The small phone steps earlier, at 18, 19 and 21; 40
// letters on a phone show that no further step follows by then.
INSTANTIATE_TEST_SUITE_P(
    Table, WordBuildingSizes,
    ::testing::Values(SizeCase{"Pad24", Device::Pad, 24, std::nullopt}, SizeCase{"Pad25", Device::Pad, 25, Measures{42, 30}},
                      SizeCase{"Pad27", Device::Pad, 27, Measures{42, 30}}, SizeCase{"Pad28", Device::Pad, 28, Measures{36, 28}},
                      SizeCase{"Pad30", Device::Pad, 30, Measures{36, 28}}, SizeCase{"Pad31", Device::Pad, 31, Measures{32, 24}},
                      SizeCase{"Phone24", Device::Phone, 24, std::nullopt}, SizeCase{"Phone25", Device::Phone, 25, Measures{30, 20}},
                      SizeCase{"Phone27", Device::Phone, 27, Measures{30, 20}}, SizeCase{"Phone28", Device::Phone, 28, Measures{26, 20}},
                      SizeCase{"Phone40", Device::Phone, 40, Measures{26, 20}},
                      SizeCase{"Phone4_17", Device::Phone4, 17, std::nullopt}, SizeCase{"Phone4_18", Device::Phone4, 18, Measures{30, 20}},
                      SizeCase{"Phone4_19", Device::Phone4, 19, Measures{26, 20}}, SizeCase{"Phone4_20", Device::Phone4, 20, Measures{26, 20}},
                      SizeCase{"Phone4_21", Device::Phone4, 21, Measures{24, 18}}),
    [](const auto &row) { return std::string(row.param.name); });

struct LongWordCase
{
    const char *name;
    Device device;
    double side;
    double fontSize;
};

class WordBuildingLongWord : public WordBuildingPage, public ::testing::WithParamInterface<LongWordCase> {};

TEST_P(WordBuildingLongWord, TakesTheSizeOfItsLength)
{
    const LongWordCase &c = GetParam();
    LessonW1ViewController *screen = showW1(9905, true, c.device);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->lettersCount(), 28);
    // Side and font size are static values of the class, while the board holds its own; both are
    // checked, as a change to one need not reach the other.
    EXPECT_EQ(LessonW1ViewController::tokenSide(), c.side);
    EXPECT_EQ(board(screen)->tokensSize(), QSizeF(c.side, c.side));
    EXPECT_EQ(LessonW1ViewController::fontSize(), c.fontSize);
    EXPECT_EQ(board(screen)->tokensFont(), KVXUtilities::lightFontWithSize(c.fontSize));
    for (TokenButton *token : tokens(screen))
        EXPECT_EQ(token->frame().size(), QSizeF(c.side, c.side));
    // A new screen starts from the ordinary values again.
    LessonW1ViewController fresh;
    // Constructing a screen is enough to reset the static side, from 36 to 44 on a pad and from 26
    // to 33 on a phone. Without that reset a short word following a long one would inherit the
    // small tokens.
    EXPECT_EQ(LessonW1ViewController::tokenSide(), c.device == Device::Pad ? 44 : 33);
}

INSTANTIATE_TEST_SUITE_P(Devices, WordBuildingLongWord,
                         ::testing::Values(LongWordCase{"Pad", Device::Pad, 36, 28}, LongWordCase{"Phone", Device::Phone, 26, 20}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The grid ----

TEST_F(WordBuildingPage, SecondLineOfSlotsOnAPhoneGrowsIntoThePicture)
{
    installPicture(QStringLiteral("milk.jpg"));
    installPicture(QStringLiteral("bill.jpg"));
    // "la leche" fills one row of eight; "la cuenta" (494) needs two.
    LessonW1ViewController *screen = showW1(490, true);
    ASSERT_TRUE(screen);
    // The frames are copied as values because screen is pointed at another exercise further down,
    // and the comparison needs the one-row layout.
    const QRectF picture = screen->imageViewPicture()->frame();
    const QRectF wrapper = screen->viewTargetTokensWrapper()->frame();
    const QRectF target = screen->viewTarget()->frame();
    EXPECT_EQ(wrapper.height(), 33);
    const double slotTop = slotsOf(screen).first()->frame().y();

    screen = showW1(494, true);
    ASSERT_TRUE(screen);
    // Height of one extra row: a token side of 33 plus a gap of 2, so 35.
    const double e = 2 + 33;
    EXPECT_EQ(rowsOf(slotsOf(screen)).size(), 2u);
    EXPECT_EQ(screen->imageViewPicture()->frame().height(), picture.height() - e);
    // Only the top edge moves: the wrapper goes from 33 to 68 high while its bottom stays where it
    // was.
    EXPECT_EQ(screen->viewTargetTokensWrapper()->frame(), wrapper.adjusted(0, -e, 0, 0));
    // On a phone the extra row is paid for by the picture, so the answer area itself must not
    // change.
    EXPECT_EQ(screen->viewTarget()->frame(), target);
    EXPECT_EQ(*rowsOf(slotsOf(screen)).begin(), slotTop - e) << "the rows grow upwards";
    EXPECT_EQ(*rowsOf(slotsOf(screen)).rbegin(), slotTop);
    // The slots stay inside the answer area, below the picture.
    const QRectF area = screen->viewTarget()->frame();
    // The picture's frame is relative to its own parent, whereas the slots are placed in the
    // screen's view; the conversion brings both into one coordinate system. An edge that merely
    // touches passes.
    const double pictureBottom = IOUtilities::getAbsoluteFrameInView(screen->imageViewPicture(), screen->view()).bottom();
    for (TokenPlaceholderView *slot : slotsOf(screen)) {
        EXPECT_TRUE(area.contains(slot->frame())) << slot->frame().y();
        EXPECT_GE(slot->frame().top(), pictureBottom);
    }
}

TEST_F(WordBuildingPage, SecondLineOfSlotsOnAPadGrowsTheAnswerArea)
{
    LessonW1ViewController *screen = showW1(9905, true, Device::Pad);
    ASSERT_TRUE(screen);
    // 28 letters of 36 points at 10 apart: 15 a row.
    EXPECT_EQ(rowsOf(slotsOf(screen)).size(), 2u);
    // At a pitch of 46 the 28 letters split into 15 and 13. Unlike on a phone, the area around the
    // slots gets taller, so the source area has to move down and take its tokens along, which the
    // checks below cover.
    const QRectF area = screen->viewTarget()->frame();
    for (TokenPlaceholderView *slot : slotsOf(screen))
        EXPECT_TRUE(area.contains(slot->frame()));
    EXPECT_GE(screen->viewSource()->frame().top(), area.bottom());
    for (TokenButton *token : tokens(screen))
        EXPECT_TRUE(screen->viewSource()->frame().contains(token->frame()));
}

// ---- Check ----

TEST_F(WordBuildingPage, CheckOnlyWhileEverySlotIsFilled)
{
    LessonW1ViewController *screen = showW1(490, true);
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    const QList<TokenButton *> all = tokens(screen);
    EXPECT_FALSE(checkEnabled());
    // This word has eight tokens for eight slots, so Check must stay disabled for i from 0 to 6
    // and turn on at 7.
    for (qsizetype i = 0; i < all.size(); ++i) {
        driver.tap(all[i]);
        clock_.advance(0.4);
        EXPECT_EQ(checkEnabled(), i == all.size() - 1) << i;
    }
    // A token taken out again disables it.
    driver.tap(all[3]);
    clock_.advance(0.4);
    EXPECT_FALSE(checkEnabled());
    // Seven slots are still full, so the token can only return to the one left free and the answer
    // is complete again.
    driver.tap(all[3]);
    clock_.advance(0.4);
    EXPECT_TRUE(checkEnabled());
}

TEST_F(WordBuildingPage, ExactWordTurnsGreenAndContinues)
{
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    LessonW1ViewController *screen = showW1(490, true);
    ASSERT_TRUE(screen);
    place(tokens(screen));
    tapButton();
    // Stops between two stages: at 0.35 seconds the colours are set but the exercise has not moved
    // on, and by 1.35 it has. A longer step here would miss the first stage.
    clock_.advance(0.35);
    // The answer is joined from the tokens as they stand, so the blank between the words comes
    // from a token too.
    EXPECT_EQ(screen->answer(), QStringLiteral("la leche"));
    EXPECT_EQ(screen->solutionWords(), letters(u"la leche"));
    for (TokenButton *token : screen->targetTokenButtons())
        EXPECT_EQ(token->backgroundColor(), screen->correctAnswerBackgroundColor()) << token->getText().toStdString();
    EXPECT_EQ(screen->solutionRowView(), nullptr);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(1.0);
    EXPECT_TRUE(container()->isQuizDone()) << "continued by itself";
}

TEST_F(WordBuildingPage, WrongWordShowsTheExpectedLetters)
{
    LessonW1ViewController *screen = showW1(490, true);
    ASSERT_TRUE(screen);
    QList<TokenButton *> reversed = tokens(screen);
    std::reverse(reversed.begin(), reversed.end());
    place(reversed);
    tapButton();
    clock_.advance(0.35);
    EXPECT_EQ(screen->answer(), QStringLiteral("ehcel al"));
    // No position of "ehcel al" holds the letter of "la leche": every token dark red.
    const QList<TokenButton *> answer = screen->targetTokenButtons();
    // Guards the loop below, which would pass without checking anything on an empty list.
    ASSERT_EQ(answer.size(), 8);
    for (TokenButton *token : answer)
        EXPECT_EQ(token->backgroundColor(), screen->wrongAnswerBackgroundColor()) << token->getText().toStdString();
    ASSERT_TRUE(screen->solutionRowView());
    EXPECT_EQ(texts(screen->solutionTokenButtons()), letters(u"la leche"));
    // Gives the solution tokens time to fade in. They end fully opaque while the row view behind
    // them rests at half opacity.
    clock_.advance(1.5);
    for (TokenButton *token : screen->solutionTokenButtons())
        EXPECT_EQ(token->alpha(), 1);
    EXPECT_EQ(screen->solutionRowView()->alpha(), 0.5);
    // A wrong answer waits for the learner: 1.85 seconds after the tap it has still not continued,
    // although a correct one would have by 1.35.
    EXPECT_FALSE(container()->isQuizDone());
}

// ---- Phonetic toggle ----

struct ToggleCase
{
    const char *name;
    int wordId;
    QStringList text;
    QStringList phonetic;
    // Slots follow the answer's phonetic letters, not the token count: 9901 shows nine tokens, "k"
    // and the eight of "seoltang", over a single slot.
    int phoneticSlots;
    // True when the text and phonetic lists differ in length, even if the answer itself has
    // equally many letters in both.
    bool rebuilds;
};

class WordBuildingToggle : public WordBuildingPage, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(WordBuildingToggle, SwapsLettersInPlaceOrRebuilds)
{
    const ToggleCase &c = GetParam();
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    LessonW1ViewController *screen = showW1(c.wordId, true);
    ASSERT_TRUE(screen);
    ASSERT_EQ(texts(tokens(screen)), c.text);
    const QList<TokenButton *> before = tokens(screen);
    // One token is in the answer before the toggle, so the test sees both outcomes: it has to
    // change its letter in place, or the answer has to be empty after a rebuild.
    place({before.first()});

    screen->phonetic();
    clock_.advance(0.4);
    EXPECT_EQ(screen->shouldReplaceTokenButtons(), c.rebuilds);
    EXPECT_EQ(texts(tokens(screen)), c.phonetic) << "every token shows a letter of the list in use";
    EXPECT_EQ(slotsOf(screen).size(), c.phoneticSlots);
    // Compares the buttons by address to tell kept tokens from new ones. After a rebuild the old
    // pointers may no longer be valid, so they are compared but not dereferenced.
    EXPECT_EQ(tokens(screen) == before, !c.rebuilds);
    if (c.rebuilds) {
        EXPECT_TRUE(board(screen)->targetTokenButtons().isEmpty());
    }

    screen->phonetic();
    clock_.advance(0.4);
    // Toggling back must restore the first texts in their first order, so a rebuild may not
    // reshuffle or draw another distractor.
    EXPECT_EQ(texts(tokens(screen)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordBuildingToggle,
    ::testing::Values(
        // Two letters in both forms: the tokens stay and change their letters.
        ToggleCase{"SameLetterCounts", 9903, {"바", "다"}, {"b", "a"}, 2, false},
        // One letter in text, three in phonetic: a new board.
        ToggleCase{"DifferentLetterCounts", 484, {"물", "설", "탕"}, letters(u"mul"), 3, true},
        // One letter in both forms, but the distractor brings 2 text and 8 phonetic letters: the
        // lists differ, so the board is rebuilt rather than refreshed for tokens it does not have.
        ToggleCase{"OneLetterBothFormsListsDiffer", 9901, {"꽃", "설", "탕"}, letters(u"kseoltang"), 1, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Screenshots ----

struct ShotCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    bool reversed;
    bool phonetic;
    // Defaulted so that most pages can leave it out; only the two-line page names another word.
    int wordId = 490;
};

struct Shot
{
    ShotCase page;
    Device device;
};

class WordBuildingScreens : public WordBuildingPage, public ::testing::WithParamInterface<Shot> {};

TEST_P(WordBuildingScreens, BeforeAndAfterAWrongCheck)
{
    const Shot &shot = GetParam();
    setLanguages(shot.page.mother, shot.page.target);
    ControllerManager::setPhonetic(false);
    installPicture(QStringLiteral("milk.jpg"));
    installPicture(QStringLiteral("bill.jpg"));
    LessonW1ViewController *screen = showW1(shot.page.wordId, shot.page.reversed, shot.device);
    ASSERT_TRUE(screen);
    if (shot.page.phonetic) {
        // A toggle, not a setter: it turns the phonetic form on only because the setting was
        // switched off above.
        screen->phonetic();
        clock_.advance(0.4);
    }
    const QString name = QStringLiteral("w1-%1-%2").arg(QString::fromLatin1(shot.page.name), kit::Device::name(shot.device));
    // Tokens and slots live in the exercise's view: all of them inside its frame.
    const QRectF exercise = screen->view()->bounds();
    // Half a point of slack on each side keeps fractional positions from failing the check.
    auto inside = [&](kit::View *view) { return exercise.adjusted(-0.5, -0.5, 0.5, 0.5).contains(view->frame()); };
    for (TokenButton *token : tokens(screen))
        EXPECT_TRUE(inside(token)) << token->getText().toStdString();
    for (TokenPlaceholderView *slot : slotsOf(screen))
        EXPECT_TRUE(inside(slot));
    // The picture is written for people to look at; the test itself asserts only that saving
    // succeeded.
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(name + QStringLiteral("-before"))));

    QList<TokenButton *> order = tokens(screen);
    std::reverse(order.begin(), order.end());
    place(order);
    tapButton();
    // Long enough for the colours and the solution row to finish, so the second picture shows the
    // final state.
    clock_.advance(2.5);
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(name + QStringLiteral("-after"))));
}

// Pairs five pages with three devices, 15 shots in all. The list is built while tests are being
// registered, before any fixture is set up, so it may use constants only.
std::vector<Shot> shots()
{
    const ShotCase pages[] = {{"mother-en", LanguageTable::kEnglish, LanguageTable::kSpanish, false, false},
                              {"mother-ar", LanguageTable::kArabic, LanguageTable::kSpanish, false, false},
                              {"target-ar", LanguageTable::kEnglish, LanguageTable::kArabic, true, false},
                              {"target-ar-phonetic", LanguageTable::kEnglish, LanguageTable::kArabic, true, true},
                              // "la cuenta": two lines of slots on phones.
                              {"two-lines", LanguageTable::kEnglish, LanguageTable::kSpanish, true, false, 494}};
    std::vector<Shot> all;
    for (const ShotCase &page : pages)
        for (Device device : {Device::Phone, Device::Phone4, Device::Pad})
            all.push_back(Shot{page, device});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Pages, WordBuildingScreens, ::testing::ValuesIn(shots()), [](const auto &row) {
    // Test names may hold only letters, digits and underscores, so "two-lines" becomes "two_lines"
    // here, while the picture files keep the hyphen.
    return (QString::fromLatin1(row.param.page.name).replace('-', '_') + QLatin1Char('_') + kit::Device::name(row.param.device)).toStdString();
});

} // namespace
