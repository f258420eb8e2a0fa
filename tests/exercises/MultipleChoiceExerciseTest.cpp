// The multiple-choice exercise on real course words: the options it builds from the quiz word and
// the other words, their order under fixed draws and their place per device, the sounds of the
// options, picking, the check with its outcome on the column, the phonetic toggle, what the
// first-run tutorial asks of it, a question too long for any font size and bad quiz items.

#include "ExercisePage.h"

#include "exercises/LessonQViewController.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/StringMeasuring.h"

#include "kit/controls/Button.h"
#include "kit/media/AudioPlayer.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"
#include "kit/text/Font.h"

#include <cmath>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

// Drives the multiple-choice page the way a learner does, by showing it for a quiz item, tapping
// options and the container's button, and moving a test clock by hand to look at animations
// midway. Most tests share one fixture, which builds the page from a quiz word and a
// comma-separated list of other words. Draws, languages, phonetic state and tutorial state are set
// before the page is shown, because the page reads them while it builds its options. Tables of
// cases cover the variations in content, device, language and outcome, and the last tests feed the
// page unusual or bad data.
QVariantMap itemQ(int wordId, bool reversed, const QString &others)
{
    QVariantMap item = quizItem(wordId, reversed, 3);
    item.insert(QStringLiteral("other_word_list"), others);
    return item;
}

// Reads the titles from the buttons in column order, so a comparison covers both the texts and the
// shuffle.
QStringList titles(const LessonQViewController *screen)
{
    QStringList list;
    for (kit::Button *button : screen->optionButtons())
        list << button->titleForState(kit::Control::Normal);
    return list;
}

// The audio file of a word's target-language lesson audio, as the player names it.
QString audioFileOf(int wordId) { return LessonViewController::getTargetAudioPath(wordId).section(QLatin1Char('/'), -1); }

const QString kCoffee = QStringLiteral("Un café, por favor.");
const QString kTea = QStringLiteral("Un té, por favor.");
const QString kWater = QStringLiteral("Un vaso de agua, por favor.");
const QString kJuice = QStringLiteral("Un zumo de naranja, por favor.");
// Tea, water and juice, in that order. With the coffee sentence, 10224, as quiz word and no
// scripted draws, the options stand as coffee, tea, water, juice, and many tests below rely on
// those positions.
const QString kOthers = QStringLiteral("10223,4980,4981");

class MultipleChoiceExercise : public ExercisePage
{
protected:
    // Preference 2 makes the page move on by itself after a right answer. It is switched off here
    // so that tests can look at the page long after the check; AutoContinue switches it on again.
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
    }
    LessonQViewController *showQ(const QVariantMap &item, Device device = Device::Phone)
    {
        return show<LessonQViewController>(3, item, device);
    }
    // The tap goes through the window, so the page must already be shown, and index counts
    // positions in the shuffled column, not in the item's word list.
    void tapOption(LessonQViewController *screen, int index)
    {
        kit::testing::Driver driver(*window());
        driver.tap(screen->optionButtons().at(index));
    }
    // qFuzzyCompare compares relative to the size of its arguments, so it is useless when one of
    // them is 0. Adding 1 to both sides makes a fully faded view comparable too.
    static bool alphaIs(kit::View *view, double alpha) { return qFuzzyCompare(1 + view->alpha(), 1 + alpha); }
};

// ---- Options ----

struct OptionCase
{
    const char *name;
    int word;
    // True puts the options in the target language and the question in the mother language; false
    // swaps them.
    bool reversed;
    QString others;
    // One draw per shuffle step, each an offset from the current position: at step 0 a draw of 3
    // swaps positions 0 and 3, and at step 2 a draw of 1 swaps 2 and 3.
    QList<qsizetype> draws;
    QStringList options;
    int correctIndex;
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class Options : public MultipleChoiceExercise, public ::testing::WithParamInterface<OptionCase>
{
};

TEST_P(Options, QuizWordAndDistinctOtherWordsShuffled)
{
    const OptionCase &c = GetParam();
    // Has to come before the page is shown, since the options are shuffled while it loads.
    scriptDraws(c.draws);
    auto *screen = showQ(itemQ(c.word, c.reversed, c.others));
    ASSERT_TRUE(screen);
    EXPECT_EQ(titles(screen), c.options);
    EXPECT_EQ(screen->correctAnswerIndex(), c.correctIndex);
    ASSERT_EQ(screen->optionButtons().size(), c.options.size());
    EXPECT_EQ(screen->correctOptionButton(), screen->optionButtons().at(c.correctIndex));
    for (qsizetype i = 0; i < c.options.size(); ++i) {
        // Tags follow the position after the shuffle, not the word: the third option from the top
        // has tag 502, whatever it says.
        EXPECT_EQ(screen->optionButtons().at(i)->tag(), 500 + i);
        EXPECT_EQ(screen->view()->viewWithTag(int(500 + i)), screen->optionButtons().at(i));
    }
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_Q_TITLE")));
    EXPECT_FALSE(container()->buttonContinue()->isEnabled()) << "Check waits for a pick";
}

// The quiz word leads the list before the shuffle, so a single draw of 1 swaps it with the tea and
// makes the correct index 1. In "10223,10224,10223,4980" the second 10223 and the quiz word's own
// id drop out, which leaves three options.
INSTANTIATE_TEST_SUITE_P(
    Items, Options,
    ::testing::Values(
        // Draws of 0 keep the list order: the quiz word first, then the others as listed.
        OptionCase{"targetOptionsInListOrder", 10224, true, kOthers, {}, {kCoffee, kTea, kWater, kJuice}, 0},
        // Fisher-Yates from the front: swap 0 with 3, 1 stays, swap 2 with 3.
        OptionCase{"scriptedShuffle", 10224, true, kOthers, {3, 0, 1}, {kJuice, kTea, kCoffee, kWater}, 2},
        OptionCase{"motherOptions", 10224, false, kOthers, {1}, {QStringLiteral("A tea, please."), QStringLiteral("A coffee, please."),
                                                                 QStringLiteral("A glass of water, please."), QStringLiteral("An orange juice, please.")}, 1},
        // The quiz word itself and a repeated word appear once.
        OptionCase{"repeatedWordsOnce", 10224, true, QStringLiteral("10223,10224,10223,4980"), {}, {kCoffee, kTea, kWater}, 0},
        // Empty pieces, ids of 0 or below, text and ids without a row make no option.
        OptionCase{"badPiecesMakeNoOption", 10224, true, QStringLiteral(",0,-4,abc, ,987654,10223,"), {}, {kCoffee, kTea}, 0},
        OptionCase{"noOtherWords", 10224, true, QString(), {}, {kCoffee}, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct GeometryCase
{
    const char *name;
    Device device;
    double top;
    double height;
    // Distance from the top of one option to the top of the next, so the gap between them is step
    // minus height: 30 on the pad, 20 on the phone and 12 on the phone4.
    double step;
    double fontSize;
};

void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

class OptionColumn : public MultipleChoiceExercise, public ::testing::WithParamInterface<GeometryCase>
{
};

// On the phone the fourth option starts at 76 + 3 × 80 = 316 and ends at 376. Changing a height or
// a step moves this last edge first, and it must stay within the page.
TEST_P(OptionColumn, FullWidthOptionsOneStepApartInsideThePage)
{
    const GeometryCase &c = GetParam();
    auto *screen = showQ(itemQ(10224, true, kOthers), c.device);
    ASSERT_TRUE(screen);
    const QList<kit::Button *> buttons = screen->optionButtons();
    ASSERT_EQ(buttons.size(), 4);
    const QRectF page = screen->view()->bounds();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->frame(), QRectF(0, c.top + double(i) * c.step, page.width(), c.height)) << i;
        EXPECT_TRUE(page.contains(buttons[i]->frame())) << i;
        EXPECT_EQ(kit::Font::size(buttons[i]->titleLabel()->font()), c.fontSize);
    }
    // The question row ends above the first option.
    EXPECT_LE(screen->defaultLabelQuestion()->frame().bottom(), c.top);
    EXPECT_LE(screen->soundPlayButton()->frame().bottom(), c.top);
}

INSTANTIATE_TEST_SUITE_P(Devices, OptionColumn,
                         ::testing::Values(GeometryCase{"pad", Device::Pad, 127, 100, 130, 26},
                                           GeometryCase{"phone", Device::Phone, 76, 60, 80, 20},
                                           GeometryCase{"phone4", Device::Phone4, 76, 50, 62, 20}),
                         [](const auto &row) { return std::string(row.param.name); });

struct AlignmentCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    bool reversed;
    bool phonetic;
    kit::Control::ContentHorizontalAlignment alignment;
};

void PrintTo(const AlignmentCase &c, std::ostream *os) { *os << c.name; }

class OptionAlignment : public MultipleChoiceExercise, public ::testing::WithParamInterface<AlignmentCase>
{
};

// The side depends on the script the options are shown in, not on the mother language or the
// interface. Languages and phonetic state are set first because the page aligns its buttons as it
// is built.
TEST_P(OptionAlignment, FollowsTheOptionLanguagesDirection)
{
    const AlignmentCase &c = GetParam();
    setLanguages(c.mother, c.target);
    ControllerManager::setPhonetic(c.phonetic);
    auto *screen = showQ(itemQ(10224, c.reversed, kOthers));
    ASSERT_TRUE(screen);
    for (kit::Button *button : screen->optionButtons())
        EXPECT_EQ(button->contentHorizontalAlignment(), c.alignment);
}

using Align = kit::Control::ContentHorizontalAlignment;
// Arabic options sit on the right whether Arabic is the mother or the target language. Romanised
// Arabic is read left to right and goes left, as do Spanish options for an Arabic speaker.
INSTANTIATE_TEST_SUITE_P(Languages, OptionAlignment,
                         ::testing::Values(AlignmentCase{"englishOptions", LanguageTable::kEnglish, LanguageTable::kSpanish, false, false, Align::Left},
                                           AlignmentCase{"arabicMotherOptions", LanguageTable::kArabic, LanguageTable::kSpanish, false, false, Align::Right},
                                           AlignmentCase{"arabicTargetOptions", LanguageTable::kEnglish, LanguageTable::kArabic, true, false, Align::Right},
                                           AlignmentCase{"arabicTargetRomanised", LanguageTable::kEnglish, LanguageTable::kArabic, true, true, Align::Left},
                                           AlignmentCase{"arabicMotherSpanishOptions", LanguageTable::kArabic, LanguageTable::kSpanish, true, false, Align::Left}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(MultipleChoiceExercise, LogsTheWordItsRowAndItsText)
{
    // Created before the page, because these lines are logged while it loads.
    LogCapture log;
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Q: wordId: 10224")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Q: word_t: ") + kCoffee));
    bool row = false;
    // The id and the text must be in the same line, which shows that the logged row is the quiz
    // word's own; a match spread over two lines does not count.
    for (const QString &line : log.lines())
        row = row || (line.startsWith(QStringLiteral("Q: target_wordItem: {")) && line.contains(QStringLiteral("id = 10224;"))
                      && line.contains(QStringLiteral("text = ") + kCoffee));
    EXPECT_TRUE(row);
}

// ---- Sounds ----

struct SoundCase
{
    const char *name;
    QList<int> taps;
    QList<float> rates;
};

void PrintTo(const SoundCase &c, std::ostream *os) { *os << c.name; }

class OptionSounds : public MultipleChoiceExercise, public ::testing::WithParamInterface<SoundCase>
{
};

// Tapping the same option again switches between normal speed and 0.7. The page goes by the last
// option tapped and keeps no speed per option: in taps 1, 2, 1 the third plays at 1.0, though
// option 1 had been heard once already.
TEST_P(OptionSounds, SameOptionAlternatesAndAnotherRestartsAtNormal)
{
    const SoundCase &c = GetParam();
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    // Word ids by position for the unshuffled column, the quiz word first and then kOthers; it
    // must change together with that list.
    const QList<int> words = {10224, 10223, 4980, 4981};
    for (qsizetype i = 0; i < c.taps.size(); ++i) {
        tapOption(screen, c.taps[i]);
        kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
        ASSERT_TRUE(player && player->isPlaying()) << i;
        EXPECT_TRUE(player->path().endsWith(audioFileOf(words[c.taps[i]]))) << i << " " << player->path().toStdString();
        EXPECT_FLOAT_EQ(player->rate(), c.rates[i]) << "tap " << i;
        clock_.advance(0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, OptionSounds,
                         ::testing::Values(SoundCase{"sameThreeTimes", {1, 1, 1}, {1.0f, 0.7f, 1.0f}},
                                           SoundCase{"anotherBetween", {1, 2, 1}, {1.0f, 1.0f, 1.0f}},
                                           SoundCase{"pairsThenBack", {0, 0, 3, 3, 0}, {1.0f, 0.7f, 1.0f, 0.7f, 1.0f}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(MultipleChoiceExercise, SoundButtonPlaysTheQuizWord)
{
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    kit::testing::Driver(*window()).tap(screen->soundPlayButton());
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    ASSERT_TRUE(player && player->isPlaying());
    EXPECT_TRUE(player->path().endsWith(audioFileOf(10224)));
}

// ---- Picking and the check ----

TEST_F(MultipleChoiceExercise, APickHighlightsOneOptionAndEnablesCheck)
{
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    tapOption(screen, 2);
    clock_.advance(0.7);
    EXPECT_EQ(screen->currentAnswerIndex(), 2);
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    // A second pick before the check replaces the first, so option 2 has to get its normal colour
    // back.
    tapOption(screen, 1);
    clock_.advance(0.7);
    EXPECT_EQ(screen->currentAnswerIndex(), 1);
    EXPECT_EQ(screen->selectedOptionButton(), screen->optionButtons().at(1));
    const QList<kit::Button *> buttons = screen->optionButtons();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->backgroundColor(), i == 1 ? screen->selectedOptionColor() : screen->normalOptionColor()) << i;
}

struct CheckCase
{
    const char *name;
    QString others;
    int pick;
    // Whether the pick is the quiz word. It also decides the expected lives, as a wrong pick costs
    // one.
    bool correct;
    // False for a column of two options, which keeps its look after the check.
    bool animated;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class Check : public MultipleChoiceExercise, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(Check, TellsTheContainerAtOnceAndAnimatesOnlyThreeOrMoreOptions)
{
    const CheckCase &c = GetParam();
    auto *screen = showQ(itemQ(10224, true, c.others));
    ASSERT_TRUE(screen);
    const QList<kit::Button *> buttons = screen->optionButtons();
    // Copied before the check, because the animation moves frames: a right pick ends up here, and
    // the top of a wrong pick is worked out from it.
    const QRectF top = buttons.first()->frame();
    tapOption(screen, c.pick);
    clock_.advance(0.7);
    // Read before the check, since the container takes the life as soon as the button is tapped.
    const int lives = manager().currentLivesCount();
    tapButton();
    // The container's feedback has already run, before any time passed.
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_EQ(screen->isCorrectAnswer(), c.correct);
    EXPECT_EQ(manager().currentLivesCount(), c.correct ? lives : lives - 1);

    kit::Button *picked = buttons.at(c.pick);
    kit::Button *right = screen->correctOptionButton();
    // With two options nothing fades or grows and no outcome colour appears: even a wrong pick
    // keeps the plain selection colour. Three seconds is longer than the animation of a longer
    // column, so a late change would show up.
    if (!c.animated) {
        clock_.advance(3);
        for (kit::Button *button : buttons) {
            EXPECT_TRUE(alphaIs(button, 1));
            EXPECT_EQ(button->transform(), QTransform());
        }
        EXPECT_EQ(picked->backgroundColor(), screen->selectedOptionColor());
        EXPECT_EQ(picked->frame().top(), buttons.at(c.pick)->frame().top());
        return;
    }
    // The right pick ends in the top place in the correct colour, with the other options faded
    // out. In this table it starts at the top, so RightPickMovesToTheTop covers the actual move.
    if (c.correct) {
        clock_.advance(0.7);
        EXPECT_EQ(picked->frame(), top);
        EXPECT_EQ(picked->backgroundColor(), screen->correctAnswerBackgroundColor());
        for (kit::Button *button : buttons)
            EXPECT_TRUE(alphaIs(button, button == picked ? 1 : 0));
        return;
    }
    // Wrong: the pick turns red, then the right option grows while the pick fades to half, then
    // the right option is back to its size and the others are gone.
    clock_.advance(0.3);
    // 0.3 seconds after the check the right option has not started to grow. The next looks come at
    // 0.9, 1.5 and 2.2 seconds, so a change to any animation's length can break the steps after
    // it.
    EXPECT_EQ(right->transform(), QTransform());
    clock_.advance(0.6);
    EXPECT_EQ(picked->backgroundColor(), screen->wrongAnswerBackgroundColor());
    EXPECT_EQ(right->transform(), QTransform::fromScale(1.1, 1.1));
    clock_.advance(0.6);
    // Subviews are drawn in list order, so the last one lies on top; the right option has to be
    // there to cover its neighbours.
    EXPECT_EQ(screen->view()->subviews().back(), right) << "the right option is in front";
    clock_.advance(0.7);
    EXPECT_EQ(right->transform(), QTransform());
    EXPECT_EQ(right->backgroundColor(), screen->correctAnswerBackgroundColor());
    EXPECT_TRUE(alphaIs(picked, 0.5));
    // A wrong pick stays in its own row: on the phone, option 2 keeps its top at 76 + 2 × 80 =
    // 236.
    EXPECT_EQ(picked->frame().top(), top.top() + c.pick * LessonQViewController::optionGeometryForDevice().step());
    for (kit::Button *button : buttons) {
        if (button != picked && button != right) {
            EXPECT_TRUE(alphaIs(button, 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Picks, Check,
                         ::testing::Values(CheckCase{"rightAtTheTop", kOthers, 0, true, true},
                                           CheckCase{"wrongBelowTheRightOne", kOthers, 2, false, true},
                                           CheckCase{"rightOfTwo", QStringLiteral("10223"), 0, true, false},
                                           CheckCase{"wrongOfTwo", QStringLiteral("10223"), 1, false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// With the quiz word in third place the pick has to travel from 236 up to 76, and the option that
// stood there must be gone so that the two do not overlap.
TEST_F(MultipleChoiceExercise, RightPickMovesToTheTop)
{
    scriptDraws({3, 0, 1}); // the quiz word lands third
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->correctAnswerIndex(), 2);
    const QRectF top = screen->optionButtons().first()->frame();
    tapOption(screen, 2);
    clock_.advance(0.7);
    tapButton();
    clock_.advance(0.7);
    EXPECT_EQ(screen->optionButtons().at(2)->frame(), top);
    EXPECT_TRUE(alphaIs(screen->optionButtons().first(), 0));
}

// The other wrong-pick case has the pick below the right option. Here it is above, at 0 against 2,
// and the result must be the same: the pick at half strength, the right option at full, the rest
// hidden.
TEST_F(MultipleChoiceExercise, WrongPickAboveTheRightOneStaysHalfVisible)
{
    scriptDraws({3, 0, 1});
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    tapOption(screen, 0);
    clock_.advance(0.7);
    tapButton();
    clock_.advance(3);
    EXPECT_FALSE(screen->isCorrectAnswer());
    EXPECT_TRUE(alphaIs(screen->optionButtons().at(0), 0.5));
    EXPECT_TRUE(alphaIs(screen->optionButtons().at(2), 1));
    EXPECT_EQ(screen->optionButtons().at(2)->transform(), QTransform());
    EXPECT_TRUE(alphaIs(screen->optionButtons().at(1), 0));
}

// Option 0 is the right one and stays visible after the wrong pick of option 1, so it can still be
// tapped. The tap plays its word, but the judged pick must not move to it.
TEST_F(MultipleChoiceExercise, AfterTheCheckOptionsOnlyPlay)
{
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    tapOption(screen, 1);
    clock_.advance(0.7);
    tapButton();
    clock_.advance(4);
    tapOption(screen, 0);
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    ASSERT_TRUE(player && player->isPlaying());
    EXPECT_TRUE(player->path().endsWith(audioFileOf(10224)));
    EXPECT_EQ(screen->currentAnswerIndex(), 1);
    EXPECT_EQ(screen->selectedOptionButton(), screen->optionButtons().at(1));
}

struct ContinueCase
{
    const char *name;
    bool tutorial;
    int pick;
    bool continues;
};

void PrintTo(const ContinueCase &c, std::ostream *os) { *os << c.name; }

class AutoContinue : public MultipleChoiceExercise, public ::testing::WithParamInterface<ContinueCase>
{
};

TEST_P(AutoContinue, OnlyARightPickOutsideTheTutorialOneSecondLater)
{
    const ContinueCase &c = GetParam();
    // Undoes the fixture's setting, and does so before the page is shown.
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    const QVariantMap item = itemQ(10224, true, kOthers);
    // The tutorial state and its items go in before the page is shown, with the very item the page
    // gets.
    if (c.tutorial) {
        manager().setIsTutorialIntro(true);
        manager().setTutorialIntroItems({item});
    }
    auto *screen = showQ(item);
    ASSERT_TRUE(screen);
    tapOption(screen, c.pick);
    clock_.advance(0.7);
    tapButton();
    // The two looks, 0.9 and 1.1 seconds after the check, enclose the one-second delay: the first
    // catches a page that leaves too early, the second one that leaves late or not at all.
    clock_.advance(0.9);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.2);
    EXPECT_EQ(container()->isQuizDone(), c.continues);
}

INSTANTIATE_TEST_SUITE_P(Picks, AutoContinue,
                         ::testing::Values(ContinueCase{"right", false, 0, true}, ContinueCase{"wrong", false, 1, false},
                                           ContinueCase{"rightInTheTutorial", true, 0, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The phonetic toggle ----

class PhoneticToggle : public MultipleChoiceExercise
{
protected:
    // Korean has a script of its own to romanise, and phonetic starts off, so each test begins
    // with Korean script and its first toggle turns romanisation on.
    void SetUp() override
    {
        MultipleChoiceExercise::SetUp();
        setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
        ControllerManager::setPhonetic(false);
    }
};

// The toggle rewrites the titles and shuffles again but keeps the button objects, so references to
// them stay valid while the word behind each one may change.
TEST_F(PhoneticToggle, ReshufflesTheRomanisedOptionsOnTheSameButtons)
{
    auto *screen = showQ(itemQ(10224, true, kOthers));
    ASSERT_TRUE(screen);
    EXPECT_EQ(titles(screen), (QStringList{QStringLiteral("커피 한 잔 주세요."), QStringLiteral("차 한 잔 주세요."),
                                           QStringLiteral("물 한 잔 주세요."), QStringLiteral("오렌지 주스 주세요.")}));
    const QList<kit::Button *> before = screen->optionButtons();
    tapOption(screen, 2);
    clock_.advance(0.7);

    LogCapture log;
    // Scripted after the page is up, so these draws feed the toggle's shuffle and not the first
    // one, which kept the listed order.
    scriptDraws({3, 0, 1});
    screen->phonetic();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Phonetic on: 1")));
    EXPECT_TRUE(screen->reload());
    EXPECT_EQ(screen->optionButtons(), before);
    EXPECT_EQ(titles(screen), (QStringList{QStringLiteral("orenji juseu juseyo."), QStringLiteral("cha han jan juseyo."),
                                           QStringLiteral("keopi han jan juseyo."), QStringLiteral("mul han jan juseyo.")}));
    EXPECT_EQ(screen->correctAnswerIndex(), 2);
    EXPECT_EQ(screen->correctOptionButton(), before.at(2));
    // The pick stays where it was and is judged with the word now shown there.
    EXPECT_EQ(screen->currentAnswerIndex(), 2);
    // Position 2 showed water when it was tapped and shows coffee after the shuffle. The pick is
    // held as a position, so the check below finds it right although the learner tapped another
    // word.
    EXPECT_EQ(before.at(2)->backgroundColor(), screen->selectedOptionColor());
    tapButton();
    EXPECT_TRUE(screen->isCorrectAnswer());

    // Once the check is done the toggle must do nothing: another shuffle would put different words
    // under options that have already been judged.
    screen->phonetic();
    EXPECT_TRUE(ControllerManager::isPhonetic()) << "no toggle after the check";
    EXPECT_EQ(titles(screen).first(), QStringLiteral("orenji juseu juseyo."));
}

TEST_F(PhoneticToggle, MotherOptionsKeepTheirTextAndTheQuestionTurnsRomanised)
{
    // With reversed false the question is in the target language, so despite its name
    // correctMotherItem holds the Korean text here. The options are English and have nothing to
    // romanise.
    auto *screen = showQ(itemQ(10224, false, kOthers));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->correctMotherItem(), QStringLiteral("커피 한 잔 주세요."));
    screen->phonetic();
    EXPECT_EQ(screen->correctMotherItem(), QStringLiteral("keopi han jan juseyo."));
    EXPECT_TRUE(titles(screen).contains(QStringLiteral("A coffee, please.")));
}

// ---- The first-run tutorial (page 4) ----

TEST_F(MultipleChoiceExercise, TutorialFindsTheQuestionAndTheOptionOfAWord)
{
    const QVariantMap item = itemQ(10224, true, kOthers);
    manager().setIsTutorialIntro(true);
    manager().setTutorialIntroItems({item});
    scriptDraws({3, 0, 1});
    auto *screen = showQ(item);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getTargetWordsContainer(), screen->defaultLabelQuestion());
    EXPECT_FALSE(screen->phoneticButton());
    struct Row
    {
        int word;
        QString title;
    };
    // After this shuffle the column reads juice, tea, coffee, water. The id 999 belongs to no
    // option and yields the juice button at the top, so callers get a button even for an unknown
    // word.
    for (const Row &row : {Row{10224, kCoffee}, Row{10223, kTea}, Row{4981, kJuice}, Row{4980, kWater}, Row{999, kJuice}}) {
        kit::Button *button = screen->getOptionButtonForId(row.word);
        ASSERT_TRUE(button) << row.word;
        EXPECT_EQ(button->titleForState(kit::Control::Normal), row.title) << row.word;
    }
    // The tutorial plays the question and checks through the same operations.
    screen->playQuestionSoundWithSpeed(1);
    // The argument is not a rate: passing 1 gives playback at 0.7.
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    ASSERT_TRUE(player && player->isPlaying());
    EXPECT_FLOAT_EQ(player->rate(), 0.7f);
    kit::testing::Driver(*window()).tap(screen->getOptionButtonForId(10224));
    bool told = false;
    // The callback has to run before evaluateUserInput returns, as told is read straight
    // afterwards without moving the clock. It starts out false, so true proves both that the call
    // came and that the pick was right.
    screen->evaluateUserInput([&told](bool correct) {
        told = correct;
        return 0.0f;
    });
    EXPECT_TRUE(told);
}

// ---- Bad input ----

TEST_F(MultipleChoiceExercise, PickOutsideTheOptionsIsReportedAndChangesNothing)
{
    auto *screen = showQ(itemQ(10224, true, QStringLiteral("10223")));
    ASSERT_TRUE(screen);
    kit::Analytics::shared().clearRecord();
    // Two options have indexes 0 and 1, so 2 is the first value out of range. No tap could produce
    // it, which is why the method is called directly; the record was cleared just before, so the
    // one event counted comes from this call.
    screen->setSelectButton(2);
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().arguments.value(0).toString(), QStringLiteral("Bug: LessonQViewController: setSelectButton:"));
    const QVariantMap params = events.first().arguments.value(1).toMap();
    EXPECT_EQ(params.value(QStringLiteral("index")).toInt(), 2);
    EXPECT_EQ(params.value(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(params.value(QStringLiteral("position")).toInt(), 1);
    EXPECT_TRUE(params.value(QStringLiteral("array")).toString().contains(QStringLiteral("id = 10223;")));
    // -1 stands for no pick, and the check button must stay disabled along with it.
    EXPECT_EQ(screen->currentAnswerIndex(), -1);
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
}

// A word of the course with rows but no audio, and a question far too long for two lines.
class UnusualWords : public MultipleChoiceExercise
{
protected:
    // Both words get a row in the English and in the Spanish table, because a page takes its
    // question from one language and its options from the other.
    QString extraContent() const override
    {
        // Gives 42 × 40 = 1680 characters. The text goes into a quoted SQL literal as it is, so it
        // must not contain an apostrophe.
        const QString longText = QStringLiteral("A very long question that goes on and on. ").repeated(40);
        return QStringLiteral("INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES (990020, 'A silent tea.', NULL, 'sentence'), "
                              "(990021, '%1', NULL, 'sentence');"
                              "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (990020, 'Un té callado.', NULL, 'sentence'), "
                              "(990021, 'Una pregunta larga.', NULL, 'sentence');")
            .arg(longText);
    }
};

TEST_F(UnusualWords, OptionWithoutAudioIsSilent)
{
    auto *screen = showQ(itemQ(10224, true, QStringLiteral("990020")));
    ASSERT_TRUE(screen);
    ASSERT_EQ(titles(screen), (QStringList{kCoffee, QStringLiteral("Un té callado.")}));
    tapOption(screen, 1);
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    // Either having no player or having an idle one counts as silence.
    EXPECT_FALSE(player && player->isPlaying());
    // Still a pick: Check is on.
    EXPECT_EQ(screen->currentAnswerIndex(), 1);
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

TEST_F(UnusualWords, QuestionTooLongForAnySizeStopsAtHalfTheLayoutSize)
{
    // Without a floor the fit shrinks the font without end: the page would never show.
    auto *screen = showQ(itemQ(990021, true, kOthers));
    ASSERT_TRUE(screen);
    // The fit starts from 22 points and may not go below half of that, so it ends at 11 even
    // though the text still does not fit.
    EXPECT_EQ(kit::Font::size(screen->defaultLabelQuestion()->font()), 11);
    EXPECT_EQ(screen->optionButtons().size(), 4);
}

struct FitCase
{
    const char *name;
    int repeats;
    // 0 means that the size depends on the font's metrics; the test then checks the rule for a
    // good size instead of a fixed number.
    double expected;
};

void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }

class QuestionFit : public ::testing::TestWithParam<FitCase>
{
};

// Two lines are taken to hold a text when its width on a single line is at most 85 percent of two
// line widths, here 0.85 × 2 × 200 = 340. The remainder leaves room for lines that break early at
// a word.
TEST_P(QuestionFit, WholePointsDownUntilTwoLinesHoldIt)
{
    const FitCase &c = GetParam();
    // Trimmed so that the trailing space does not add to the measured width.
    const QString text = QStringLiteral("coffee ").repeated(c.repeats).trimmed();
    QFont font = KVXUtilities::lightFontWithSize(22);
    const double size = LessonQViewController::fittingQuestionFontSize(text, font, 200, 11);
    // Sizes go down in whole points, which is what makes size + 1 the next larger candidate in the
    // last check.
    EXPECT_EQ(size, std::floor(size));
    if (c.expected > 0) {
        EXPECT_EQ(size, c.expected);
        return;
    }
    // Some size between: the largest that fits.
    EXPECT_GT(size, 11);
    EXPECT_LT(size, 22);
    EXPECT_LE(IOUtilities::getSizeForFont(text, KVXUtilities::lightFontWithSize(size)).width(), 0.85 * 2 * 200);
    // One point more must already be too wide; without this check any needlessly small size would
    // pass.
    EXPECT_GT(IOUtilities::getSizeForFont(text, KVXUtilities::lightFontWithSize(size + 1)).width(), 0.85 * 2 * 200);
}

// Two words fit at the full 22 points, six need a size in between, and 400 are too wide even at
// the floor of 11.
INSTANTIATE_TEST_SUITE_P(Texts, QuestionFit,
                         ::testing::Values(FitCase{"fitsAsIs", 2, 22}, FitCase{"shrinks", 6, 0}, FitCase{"neverFitsStopsAtFloor", 400, 11}),
                         [](const auto &row) { return std::string(row.param.name); });

// A quiz word without a row must not trap the learner: the page still opens, without options, and
// a single tap on the enabled button finishes the quiz.
TEST_F(MultipleChoiceExercise, QuizWordWithoutARowLeavesOnlyContinue)
{
    kit::Analytics::shared().clearRecord();
    auto *screen = showQ(itemQ(987654, true, kOthers));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->optionButtons().isEmpty());
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_FALSE(events.isEmpty());
    // Takes the last event, because others may be logged while the page is being set up.
    EXPECT_EQ(events.last().arguments.value(0).toString(), QStringLiteral("Bug: LessonQViewController: loadData"));
    ASSERT_TRUE(container()->buttonContinue()->isEnabled());
    tapButton();
    EXPECT_TRUE(container()->isQuizDone());
}

} // namespace
