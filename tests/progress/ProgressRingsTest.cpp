// The progress rings and the lessons slider: each ring's figure from the user tables, the texts
// frame by frame (with and without the unit's gain), the clamped and timed animations, the
// slider's projection, the slider's labels, and how a ring group and a dragged slider look.

#include "CompletionTestSupport.h"
#include "support/Deadline.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"

#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

using namespace progresstest;
using Device = kit::Device::Class;

namespace {

// Supplies the clock, the window and the helpers that fill the user tables; the fixtures for delta
// texts, the slider and the screenshots build on it.
class Rings : public CompletionStore
{
protected:
    void TearDown() override
    {
        // The window and its views go while the clock and the stores still exist. The current
        // device is global and the screenshot tests change it, so it is put back to Phone for the
        // tests that follow.
        window_.reset();
        kit::Device::setCurrent(Device::Phone);
        CompletionStore::TearDown();
    }

    static void addWords(int count, int language = LanguageTable::kGerman)
    {
        // One transaction around the loop saves a commit for each row, which matters with the 3000
        // words of one test.
        ZivSQLiteHelper::executeQuery(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO learned_word (target_language_id, text) VALUES (?, ?)"), {language, QString::number(i)}}));
        ZivSQLiteHelper::executeQuery(QStringLiteral("COMMIT"));
    }
    // Both kinds share one table and differ only in is_phrase, so a test can add rows that the
    // phrase ring has to leave out.
    static void addPhrases(int count, bool phrase, int language = LanguageTable::kGerman)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO learned_phrase (target_language_id, word_id, is_phrase) VALUES (?, ?, ?)"),
                 {language, 100 + i, phrase ? 1 : 0}}));
    }
    static void addSeconds(double seconds, int language = LanguageTable::kGerman)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO time_spent (target_language_id, category_id, difficulty, lessons) VALUES (?, 1, 2, ?)"),
             {language, seconds}}));
    }

    // A ring on a window, configured the way its owners do: everything first, the type last.
    ProgressLabel *ring(int type, std::function<void(ProgressLabel &)> configure = {})
    {
        // The window is made on the first call and kept, so a test can put several rings on it.
        if (!window_) {
            window_ = std::make_unique<kit::Window>(Device::Phone);
            auto *root = new kit::View;
            window_->setRootView(root);
        }
        auto *label = new ProgressLabel(QRectF(10, 10, 80, 80));
        window_->rootView()->addSubview(label);
        label->setLanguage(LanguageTable::kGerman);
        if (configure)
            configure(*label);
        // The language and the configured values are in place by now, and tests read
        // initialValue() and maximumValue() straight after this call.
        label->setType(type);
        return label;
    }
    static QString words() { return MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_WORDS")); }
    // Builds the last line of a ring in delta mode: the localized caption, a space and the
    // recorded figure.
    static QString total(const QString &figure)
    {
        return MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_TOTAL")) + QLatin1Char(' ') + figure;
    }

    // The tests move this clock by hand, so an animation can be looked at just before and just
    // after its end without real waiting.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    std::unique_ptr<kit::Window> window_;
};

// ---- Figures and maxima ----

TEST_F(Rings, EachTypeReadsItsFigureAndMaximum)
{
    addWords(40);
    // The Spanish rows here and below, like the rows that are not phrases, must leave the German
    // figures unchanged.
    addWords(7, LanguageTable::kSpanish);
    addPhrases(9, true);
    addPhrases(5, false); // words of phrases lists, not phrases
    addPhrases(3, true, LanguageTable::kSpanish);
    addSeconds(5400);
    recordLines(90, {9001, 9002, 9003, 9004});

    struct Row { int type; float initial; float maximum; };
    // Type 0 counts seconds: 5400 of 144000, which is 40 hours. Types 1 and 2 count words and
    // phrases, and type 3 counts 4 recorded lines of the 5 in conversation 90. Types 4 and 9 take
    // no figure from the tables and read 0 of 0.
    const Row rows[] = {{0, 5400, 144000}, {1, 40, 2800}, {2, 9, 2200}, {3, 4, 5}, {4, 0, 0}, {9, 0, 0}};
    for (const Row &row : rows) {
        ProgressLabel *label = ring(row.type, [](ProgressLabel &l) { l.setLearningUnitId(90); });
        EXPECT_FLOAT_EQ(label->initialValue(), row.initial) << "type " << row.type;
        EXPECT_FLOAT_EQ(label->maximumValue(), row.maximum) << "type " << row.type;
    }
}

TEST_F(Rings, AFigureAboveTheMaximumRaisesItAndFillsTheRing)
{
    // 3000 words exceed the usual maximum of 2800. The maximum rises with them, so the progress is
    // 3000 / 3000 = 1 and not about 1.07.
    addWords(3000);
    ProgressLabel *label = ring(1);
    EXPECT_FLOAT_EQ(label->maximumValue(), 3000);
    EXPECT_FLOAT_EQ(label->getInitialProgress(), 1);
    // Shows the recorded figure at once; the text is read without moving the clock.
    label->setToInitialProgress();
    EXPECT_EQ(label->attributedText().string(), QStringLiteral("3000\n") + words());
}

// The unit under the number takes the number's plural form in the mother language.
TEST_F(Rings, TheUnitTakesTheFormOfItsNumber)
{
    struct Row
    {
        int mother;
        int type;
        int count;
        const char *text;
    };
    const Row rows[] = {
        {LanguageTable::kEnglish, 1, 1, "1\nword"},    {LanguageTable::kEnglish, 2, 1, "1\nphrase"},
        {LanguageTable::kSpanish, 1, 1, "1\npalabra"}, {LanguageTable::kSpanish, 2, 2, "2\nfrases"},
        {LanguageTable::kGerman, 1, 1, "1\nWort"},     {LanguageTable::kGerman, 2, 3, "3\nSätze"},
    };
    for (const Row &row : rows) {
        MultiLang::setMotherLanguage(row.mother);
        // The helpers only add rows, so both tables are emptied first; otherwise the second
        // Spanish or German row would count what earlier passes left behind.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learned_word"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learned_phrase"));
        if (row.type == 1)
            addWords(row.count);
        else
            addPhrases(row.count, true);
        ProgressLabel *label = ring(row.type);
        label->setToInitialProgress();
        EXPECT_EQ(label->attributedText().string(), QString::fromUtf8(row.text)) << row.text;
    }
}

TEST_F(Rings, AConversationShowsItsRecordedShareOnOneLine)
{
    // Four of the five lines give 80 percent. Number and sign are separate fields of the text but
    // are joined without a line break, unlike a word ring, which puts its unit on a second line.
    recordLines(90, {9001, 9002, 9003, 9004});
    ProgressLabel *label = ring(3, [](ProgressLabel &l) { l.setLearningUnitId(90); });
    label->setToInitialProgress();
    const ProgressLabel::Text text = label->currentText();
    EXPECT_EQ(text.value, QStringLiteral("80"));
    EXPECT_EQ(text.unit, QStringLiteral("%"));
    EXPECT_EQ(label->attributedText().string(), QStringLiteral("80%"));
}

TEST_F(Rings, AFixedValueShowsItsShortestFormInItsOwnColours)
{
    // Type 4 shows what its owner hands it: the value and both colours are set here and nothing is
    // read from the tables. 2.5 has to appear without trailing zeros.
    ProgressLabel *label = ring(4, [](ProgressLabel &l) {
        l.setStaticValue(2.5f);
        l.setStaticProgressColor(QColor(1, 2, 3));
        l.setStaticProgressBackgroundColor(QColor(4, 5, 6));
    });
    clock_.advance(0.3);
    EXPECT_EQ(label->text(), QStringLiteral("2.5"));
    EXPECT_EQ(label->progressColor(), QColor(1, 2, 3));
    EXPECT_EQ(label->trackColor(), QColor(4, 5, 6));
}

// ---- Texts in delta mode, frame by frame ----

struct DeltaCase
{
    const char *name;
    // The gain of the finished unit. With 0 there is nothing to count up, and the ring shows the
    // recorded figure on its way instead.
    float gain;
    double share; // of the way to the recorded figure
    const char *number;
    const char *unit; // in the form of the number
};

class DeltaTexts : public Rings, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaTexts, CountUpTheGainBesideTheRecordedTotal)
{
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
    addWords(52);
    const DeltaCase &row = GetParam();
    ProgressLabel *label = ring(1, [&](ProgressLabel &l) {
        l.setShouldShowDelta(true);
        l.setDeltaValue(row.gain);
        l.setTotalValue(52);
    });
    // The recorded figure sits at 52 / 2800 of the ring, so the share is taken of that distance.
    // At share 1 the whole gain has to be shown although the ring is far from full.
    label->setProgress(label->getInitialProgress() * row.share);
    const ProgressLabel::Text text = label->currentText();
    EXPECT_EQ(text.value, QString::fromLatin1(row.number));
    EXPECT_EQ(text.total, QStringLiteral("52")) << "the recorded figure throughout";
    EXPECT_EQ(label->attributedText().string(),
              QString::fromLatin1(row.number) + QLatin1Char('\n') + QString::fromLatin1(row.unit) + QLatin1Char('\n') + total("52"));
    // Number, unit and total each take a line of their own.
    EXPECT_EQ(label->numberOfLines(), 3);
}

// The number is the gain times the share, rounded up: 12 x 0.01 = 0.12 already reads +1, with the
// singular "word", and 12 x 0.25 reads +3. At the start there is a plain 0 without a plus sign.
// With no gain the total is scaled instead: 52 x 0.5 = 26, also without a sign.
INSTANTIATE_TEST_SUITE_P(Rings, DeltaTexts,
                         ::testing::Values(DeltaCase{"gain12_at_start", 12, 0, "0", "words"},
                                           DeltaCase{"gain12_first_move", 12, 0.01, "+1", "word"},
                                           DeltaCase{"gain12_quarter", 12, 0.25, "+3", "words"},
                                           DeltaCase{"gain12_recorded", 12, 1, "+12", "words"},
                                           DeltaCase{"gain0_half", 0, 0.5, "26", "words"}, DeltaCase{"gain0_recorded", 0, 1, "52", "words"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Rings, TheMinutesRingCountsUpTheUnitsTime)
{
    addSeconds(3600);
    // No total is set here, unlike in the word cases, so the 1:00 expected below has to come from
    // the recorded 3600 seconds.
    ProgressLabel *label = ring(0, [](ProgressLabel &l) {
        l.setShouldShowDelta(true);
        l.setDeltaValue(300);
    });
    // Half of 300 seconds is 2.5 minutes and reads 3. The minutes show no plus sign, although this
    // is a gain too.
    label->setProgress(label->getInitialProgress() * 0.5);
    EXPECT_EQ(label->currentText().value, QStringLiteral("3")) << "half of 5 minutes, rounded up";
    EXPECT_EQ(label->currentText().total, QStringLiteral("1:00"));
}

// ---- Animation ----

TEST_F(Rings, AnimatedTargetsAreClampedAndTheCompletionIsTimed)
{
    addWords(10);
    ProgressLabel *label = ring(1);
    int done = 0;
    // The target 1.5 is cut to 1. The checks at 0.59 and 0.61 seconds enclose the 0.6 second move,
    // so the completion must run at its end and only once.
    label->setProgressAnimated(1.5f, [&] { ++done; });
    clock_.advance(0.59);
    EXPECT_EQ(done, 0);
    clock_.advance(0.02);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(label->progress(), 1);
    // The text follows the position and not the ten recorded words: a full ring reads the maximum,
    // 2800.
    EXPECT_EQ(label->currentText().value, QStringLiteral("2800"));

    // A negative target is cut to 0, and the completion may be left out.
    label->setProgressAnimated(-0.2f);
    clock_.advance(0.65);
    EXPECT_DOUBLE_EQ(label->progress(), 0);
    EXPECT_EQ(label->currentText().value, QStringLiteral("0"));
}

TEST_F(Rings, NothingToShowStartsNoAnimationAndNoCompletion)
{
    int done = 0;
    // With no fixed value this ring has 0 of 0. The call then leaves the progress at 0.5 and drops
    // the completion, so a caller cannot count on being called back.
    ProgressLabel *fixed = ring(4);
    fixed->setProgress(0.5);
    fixed->animateFromCurrentToInitialProgress([&] { ++done; });
    clock_.advance(1);
    EXPECT_EQ(done, 0);
    EXPECT_DOUBLE_EQ(fixed->progress(), 0.5);

    // No time yet, but a maximum: the ring goes to 0 and the completion runs.
    ProgressLabel *minutes = ring(0);
    minutes->setProgress(0.5);
    // The counter is still 0 at this point, so the 1 expected below can only come from this ring.
    minutes->animateFromCurrentToInitialProgress([&] { ++done; });
    clock_.advance(0.7);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(minutes->progress(), 0);
}

// ---- Slider projection ----

struct ProjectionCase
{
    const char *name;
    float s, s0, initial, maximum, ring;
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, MapsTheSliderBetweenTheRecordedFigureAndAFullRing)
{
    const ProjectionCase &c = GetParam();
    EXPECT_NEAR(ProgressLabel::projectedProgress(c.s, c.s0, c.initial, c.maximum), c.ring, 1e-6);
}

// In half_way_on, 0.65 lies half way from 0.3 to 1, so the ring stands half way from its recorded
// 700 / 2800 = 0.25 to full: 0.25 + 0.5 x 0.75 = 0.625. In below_recorded_clamped the same sum
// gives 0.25 - 0.75 = -0.5, which is raised to 0. In everything_done the distance from 1 to 1
// would be a zero divisor, so the ring keeps its 0.25; with no maximum it stays at 0.
INSTANTIATE_TEST_SUITE_P(Rings, Projection,
                         ::testing::Values(ProjectionCase{"at_recorded_position", 0.3f, 0.3f, 700, 2800, 0.25f},
                                           ProjectionCase{"half_way_on", 0.65f, 0.3f, 700, 2800, 0.625f},
                                           ProjectionCase{"slider_end", 1, 0.3f, 700, 2800, 1},
                                           ProjectionCase{"below_recorded_clamped", 0, 0.5f, 700, 2800, 0},
                                           ProjectionCase{"everything_done", 1, 1, 700, 2800, 0.25f},
                                           ProjectionCase{"no_maximum", 0.5f, 0.2f, 0, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Rings, TheRingFollowsTheDraggedSlider)
{
    addWords(700);
    // The numbers repeat the half_way_on case above, this time through real views: 700 words, a
    // recorded position of 0.3 and the slider at 0.65.
    auto *slider = new ProgressSlider(QRectF(0, 0, 200, 30));
    slider->setInitialProgress(0.3f);
    slider->setValue(0.65);
    ProgressLabel *label = ring(1, [&](ProgressLabel &l) { l.setProgressSlider(slider); });
    // ring() has created the window by now; before that call there was no root view to add the
    // slider to.
    window_->rootView()->addSubview(slider);
    label->updateProgress();
    // The ring need not have moved when updateProgress() returns, so the clock runs until it
    // leaves 0. The check after it then also shows that it goes to 0.625 and does not stop on the
    // way.
    ASSERT_TRUE(settleOn(clock_, [&] { return label->progress() > 0; }));
    EXPECT_NEAR(label->progress(), 0.625, 1e-6);
}

// ---- The slider's labels ----

class Slider : public Rings
{
protected:
    // Puts a fresh slider on a new window and calls load() once it is in the view tree, so the
    // tests can use its labels straight away.
    ProgressSlider *slider()
    {
        window_ = std::make_unique<kit::Window>(Device::Phone);
        auto *root = new kit::View;
        window_->setRootView(root);
        auto *s = new ProgressSlider(QRectF(20, 100, 300, 30));
        root->addSubview(s);
        s->load();
        return s;
    }
};

TEST_F(Slider, EndLabelsMakeWayForTheTravellingOne)
{
    struct Row { double value; double startAlpha; double endAlpha; const char *text; };
    // The start label is hidden up to 14.5% and the end label from 85.5% on, the same distance
    // from either end. The order of the rows matters: each label is hidden in one row and visible
    // in the next or a previous one, so both directions of the change are checked. The travelling
    // text keeps one decimal, even for 0.
    const Row rows[] = {{0.145, 0, 1, "14.5%"}, {0.146, 1, 1, "14.6%"}, {0.5, 1, 1, "50.0%"}, {0.855, 1, 0, "85.5%"}, {0.854, 1, 1, "85.4%"}, {0, 0, 1, "0.0%"}};
    ProgressSlider *s = slider();
    for (const Row &row : rows) {
        s->setValue(row.value);
        s->updateCurrentPercentLabel();
        // Gives the change of visibility time to finish before the alphas are compared.
        clock_.advance(0.2);
        EXPECT_DOUBLE_EQ(s->labelStartPercent()->alpha(), row.startAlpha) << row.value;
        EXPECT_DOUBLE_EQ(s->labelEndPercent()->alpha(), row.endAlpha) << row.value;
        EXPECT_EQ(s->labelCurrentPercent()->text(), QString::fromLatin1(row.text));
        // The travelling label starts at the position the slider itself reports, so the two cannot
        // drift apart.
        EXPECT_DOUBLE_EQ(s->labelCurrentPercent()->frame().x(), s->getSliderLeftPosition());
    }
}

TEST_F(Slider, AfterAResetTheCurrentLabelReturnsOnlyWhenTheMoveEnds)
{
    ProgressSlider *s = slider();
    s->setInitialProgress(0.4f);
    // Hides the current label, so the move that follows can begin at once, without the fade that a
    // visible label needs first.
    s->resetView();
    EXPECT_EQ(s->labelCurrentPercent()->alpha(), 0);
    s->animateFromZeroToInitialProgress();
    // At 0.55 seconds the 0.6 second move is still under way: the value is past 0.3, but the label
    // stays hidden. At 0.62 the value has arrived, and the next 0.2 seconds are left for the label
    // to fade in.
    clock_.advance(0.55);
    EXPECT_EQ(s->labelCurrentPercent()->alpha(), 0);
    EXPECT_GT(s->value(), 0.3);
    clock_.advance(0.07);
    // The progress was set as a float, and 0.4f widened to double is not the same number as 0.4,
    // so the expected value has to be a float as well.
    EXPECT_DOUBLE_EQ(s->value(), 0.4f);
    clock_.advance(0.2);
    EXPECT_DOUBLE_EQ(s->labelCurrentPercent()->alpha(), 1);
    EXPECT_EQ(s->labelCurrentPercent()->text(), QStringLiteral("40.0%"));
}

TEST_F(Slider, AVisibleLabelFadesOutBeforeTheMove)
{
    ProgressSlider *s = slider();
    // A visible label makes the slider take the longer way: fade out, move, fade in.
    s->labelCurrentPercent()->setAlpha(1);
    s->setProgressAnimated(0.8f);
    clock_.advance(0.1);
    EXPECT_DOUBLE_EQ(s->value(), 0) << "the move waits for the 0.15 s fade";
    // Together with the 0.1 seconds above, 0.06 takes the clock past the 0.15 second fade; then
    // 0.6 covers the move and 0.2 the return of the label.
    clock_.advance(0.06 + 0.6 + 0.2);
    // The target was a float, so the result differs slightly from 0.8 as a double, well within the
    // tolerance.
    EXPECT_NEAR(s->value(), 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(s->labelCurrentPercent()->alpha(), 1);
}

TEST_F(Slider, RecordedProgressStartsAboveNothingForANewLearner)
{
    // The tutorial intro always weighs something: a new learner reads 0, not a division by 0.
    ProgressSlider *s = slider();
    s->updateInitialProgress();
    // No time passes before the two checks, so progress and text have to be right before the start
    // label has had time to fade.
    clock_.advance(0);
    EXPECT_FLOAT_EQ(s->getInitialProgress(), 0);
    EXPECT_EQ(s->labelCurrentPercent()->text(), QStringLiteral("0.0%"));
    clock_.advance(0.2);
    // At 0% the travelling label stands where the start label is, so the start label makes way, as
    // in the table of values above.
    EXPECT_DOUBLE_EQ(s->labelStartPercent()->alpha(), 0);
}

// ---- How they look ----

class Looks : public Rings, public ::testing::WithParamInterface<Device> {};

TEST_P(Looks, RingsWithGainsAndTheSliderMidDrag)
{
    const Device device = GetParam();
    // The device is set before the resources are loaded and the views are built, and TearDown puts
    // it back.
    kit::Device::setCurrent(device);
    useAppResources();
    addWords(52);
    addPhrases(18, true);
    addSeconds(3 * 3600 + 600);
    window_ = std::make_unique<kit::Window>(device);
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(40, 60, 110));
    window_->setRootView(root);
    const double width = window_->bounds().width();

    ProgressLabelsView *gains = ProgressLabelsView::view(width);
    gains->setFrame(QRectF(QPointF(0, 60), gains->frame().size()));
    root->addSubview(gains);
    gains->setLanguage(LanguageTable::kGerman);
    gains->setFlagImageHidden(true);
    gains->setShouldShowDelta(true);
    // These are the figures of the finished unit: 420 seconds are 7 minutes, and the totals of 52
    // and 18 match the rows inserted above.
    gains->setDeltaTimeSpent(420);
    gains->setDeltaWordsCount(12);
    gains->setTotalWordsCount(52);
    gains->setDeltaPhrasesCount(3);
    gains->setTotalPhrasesCount(18);
    // build() comes after the settings. The rings are then put back to their start so that the
    // animation has a way to go.
    gains->build();
    gains->resetProgresses();
    gains->startAnimation();

    // A second group over the same tables, without gains and not animated, so the picture shows
    // both forms under each other.
    ProgressLabelsView *row = ProgressLabelsView::view(width);
    row->setFrame(QRectF(QPointF(0, 80 + ProgressLabelsView::getSize()), row->frame().size()));
    root->addSubview(row);
    row->setLanguage(LanguageTable::kGerman);
    row->build();
    row->setToInitialProgresses();

    const double margin = width * 0.1;
    // The offset adds two group heights to the gaps, which places the slider below both groups. A
    // tenth of the width stays free on either side.
    auto *s = new ProgressSlider(QRectF(margin, 120 + 2 * ProgressLabelsView::getSize(), width - 2 * margin, 30));
    root->addSubview(s);
    s->setInitialProgress(0.2f);
    s->setValue(0.2);
    s->load();
    s->updateCurrentPercentLabel();
    kit::testing::Driver driver(*window_);
    // Longer than the 0.6 second move, so the gains have counted up to +12 before they are
    // checked.
    driver.advance(0.7);

    // The driver touches the window, so the middle of the thumb is converted from the slider's own
    // coordinates.
    const QPointF thumb = s->convertPoint(s->thumbRect().center(), nullptr);
    driver.touchDown(thumb);
    // The finger goes in two steps, 15% and then 30% of the slider's width from where it touched
    // down. From 0.2 that leads to roughly 0.5, and the check below only asks for more than 0.3.
    driver.touchMove(thumb + QPointF(s->bounds().width() * 0.15, 0));
    driver.touchMove(thumb + QPointF(s->bounds().width() * 0.3, 0));
    driver.advance(0.3);
    EXPECT_GT(s->value(), 0.3);
    EXPECT_EQ(gains->progressLabelWords()->currentText().value, QStringLiteral("+12"));
    EXPECT_EQ(gains->progressLabelWords()->currentText().total, QStringLiteral("52"));

    // Saved while the finger is still down, so the picture shows the drag itself. The device name
    // in the file name keeps the three pictures apart.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("rings-gains-slider-%1").arg(kit::Device::name(device)))));
    driver.touchUp(thumb + QPointF(s->bounds().width() * 0.3, 0));
}

INSTANTIATE_TEST_SUITE_P(Rings, Looks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
