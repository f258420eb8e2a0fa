// The unit review on screen: the cloud shrinking and fading as the list covers it, the spacer row
// that lets a short unit scroll that far, the rows (pictures, alignment, phonetic forms, speeds,
// verb forms), the toggles and the way back; screenshots on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "LearningUnitReviewTestSupport.h"
#include "support/Devices.h"

#include "shell/SuperViewController.h"
#include "speech/AudioMng.h"
#include "speech/SoundPlayButton.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "vocabulary/WordButton.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/media/AudioPlayer.h"
#include "kit/text/Label.h"

#include <cfloat>

namespace {

using namespace reviewtest;

// ---- The cloud under the list ----

struct ScrollCase
{
    const char *name;
    double share; // of the first row's height
    double extra; // points beyond that
    // Both axes take this factor. While the offset lies within the first row it is 1 - share /
    // 1.1, so at a share of 0.5 it is about 0.545.
    double scale;
    double opacity;
};

// Runs the test below once per offset, each on a freshly opened screen.
class CloudWhileScrolling : public ReviewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(CloudWhileScrolling, ShrinksTowardsAPointAboveItAndFades)
{
    const ScrollCase c = GetParam();
    // Lesson 23 scrolls farther than the height of the first row, which the case one point beyond
    // it needs. A unit as short as kShortLesson ends exactly at that height.
    auto *screen = open(0, 23);
    const double top = screen->tableViewTopContentOffset();
    list()->setContentOffset(QPointF(0, top * c.share + c.extra));
    // The layer is read straight after the offset is set, without advancing the clock, so scale
    // and opacity have to follow the scrolling at once and not through an animation.
    const kit::Layer *wrapper = screen->viewWordCloudWrapper()->layer();
    EXPECT_NEAR(wrapper->transform().m11(), c.scale, 1e-9);
    EXPECT_NEAR(wrapper->transform().m22(), c.scale, 1e-9);
    EXPECT_NEAR(wrapper->opacity(), c.opacity, 1e-9);
    // The toggle lies over the cloud's area and has to fade by the same amount, or it would stay
    // visible on top of the rows.
    EXPECT_NEAR(screen->languageToggleButton()->alpha(), c.opacity, 1e-9);
}

// Pulling the list down by 30 points must not enlarge the cloud: scale and opacity stay at 1. The
// divisor 1.1 leaves a scale of 1 - 1 / 1.1, about 0.09, when the first row has just scrolled away
// and the opacity is already 0. One point further the scale drops to exactly 0.
INSTANTIATE_TEST_SUITE_P(Offsets, CloudWhileScrolling,
                         ::testing::Values(ScrollCase{"pulled_down", 0, -30, 1, 1}, ScrollCase{"at_rest", 0, 0, 1, 1},
                                           ScrollCase{"half_way", 0.5, 0, 1 - 0.5 / 1.1, 0.5},
                                           ScrollCase{"covered_exactly", 1, 0, 1 - 1 / 1.1, 0},
                                           ScrollCase{"beyond", 1, 1, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReviewTest, TheCloudsWrapperScalesAboutAPointAboveItsTopWithoutMoving)
{
    auto *screen = open(0, 23);
    kit::View *wrapper = screen->viewWordCloudWrapper();
    // The anchor is given in shares of the wrapper's size: centred across, and 15 percent of its
    // height above its top edge. Shrinking therefore pulls the cloud upwards as well.
    EXPECT_EQ(wrapper->layer()->anchorPoint(), QPointF(0.5, -0.15));
    // The first row leaves the wrapper and an equal gap below it uncovered.
    EXPECT_DOUBLE_EQ(screen->tableViewTopContentOffset(), wrapper->frame().bottom() + wrapper->frame().top());
    EXPECT_EQ(list()->rectForRowAtIndexPath({0, 0}).height(), screen->tableViewTopContentOffset());
    // Taken before scrolling, because the frame includes the layer's scale and is smaller
    // afterwards.
    const QRectF before = wrapper->frame();
    list()->setContentOffset(QPointF(0, screen->tableViewTopContentOffset()));
    const QRectF covered = wrapper->frame();
    EXPECT_NEAR(covered.center().x(), before.center().x(), 1e-9);
    // The anchor lies at top - 0.15 h and stays put. The top edge, 0.15 h below it, ends up at
    // 0.15 h s below it for a scale s, so it rises by 0.15 h (1 - s). With s about 0.09 that is
    // roughly 0.136 h.
    EXPECT_NEAR(covered.top(), before.top() - 0.15 * before.height() * (1 - covered.height() / before.height()), 1e-6);
    // At that scale the wrapper is about 0.09 h high and has risen by 0.136 h, so its bottom edge
    // ends slightly above its old top. The limit of 0.1 h leaves some room.
    EXPECT_LT(covered.bottom(), before.top() + before.height() * 0.1);
}

TEST_F(ReviewTest, AShortUnitGetsABottomRowThatLetsTheListCoverTheCloudExactly)
{
    auto *screen = open(0, kShortLesson);
    ASSERT_EQ(screen->phraseItems().size(), 1);
    const double top = screen->tableViewTopContentOffset();
    // This local hides the fixture's list(), which is why the calls here go through this->.
    const double list = this->list()->bounds().height();
    // With its single phrase the unit has one section header and one row between the spacer rows.
    const double rows = LearningUnitReviewViewController::metrics().sectionHeaderHeight + LearningUnitReviewViewController::metrics().wordRowHeight;
    // The bottom row fills what the header and the phrase leave of the list's height. The content
    // is then the first row plus one full list height, so the largest offset equals the height of
    // the first row. Were the bottom row shorter, the list would stop before the cloud is covered.
    EXPECT_NEAR(screen->tableViewBottomContentOffset(), list - rows, 1e-6);
    EXPECT_NEAR(this->list()->maximumContentOffset().y(), top, 1e-6);
}

TEST_F(ReviewTest, ALongUnitNeedsNoBottomRow)
{
    auto *screen = open(0, 23);
    // FLT_MIN stands for a row of practically no height that is still greater than zero. It is
    // converted to double because EXPECT_EQ compares exactly, and the same value is expected of
    // the bottom section's header.
    EXPECT_EQ(screen->tableViewBottomContentOffset(), double(FLT_MIN));
    EXPECT_GT(list()->maximumContentOffset().y(), screen->tableViewTopContentOffset());
    EXPECT_EQ(list()->rectForHeaderInSection(screen->bottomSectionIndex()).height(), double(FLT_MIN));
}

// ---- Rows ----

TEST_F(ReviewTest, TextsTakeThePicturesPlaceInRowsWithoutOne)
{
    // Puts the category's picture files on disk before the screen opens, so that the row of 5214
    // has one to show.
    unpackCategory(kFood);
    auto *screen = open(0, 23);
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    EXPECT_FALSE(word->imageViewPicture()->isHidden());
    for (kit::View *label : word->labels()) {
        EXPECT_DOUBLE_EQ(label->frame().x(), word->initialLabelsLeft());
        EXPECT_DOUBLE_EQ(label->frame().width(), word->initialLabelsWidth());
    }
    // rowFor searches the visible cells only, so the phrases have to be scrolled into view before
    // their rows can be found.
    scrollToSection(screen->phrasesSectionIndex());
    auto *phrase = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->phrasesSectionIndex(), screen->phraseItems().first()->wordId());
    ASSERT_TRUE(phrase);
    EXPECT_TRUE(phrase->imageViewPicture()->isHidden());
    // The hidden picture keeps its frame, and its left edge is where the texts of such a row must
    // begin.
    const double picture = phrase->imageViewPicture()->frame().x();
    for (kit::View *label : phrase->labels()) {
        EXPECT_DOUBLE_EQ(label->frame().x(), picture);
        EXPECT_DOUBLE_EQ(label->frame().right(), word->labelTargetText()->frame().right()) << "wider by the picture and its gap";
    }
    // Neighbouring rows are told apart by shading.
    EXPECT_EQ(phrase->backgroundColor().alpha(), 0);
    auto *second = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->phrasesSectionIndex(), screen->phraseItems().at(1)->wordId());
    ASSERT_TRUE(second);
    // The tolerance allows for alpha being rounded to a colour step: 4 percent may come out as 10
    // / 255, about 0.039.
    EXPECT_NEAR(second->backgroundColor().alphaF(), 0.04, 0.005);
}

struct AlignmentCase
{
    const char *name;
    int mother;
    int target;
    // The setting stored before the screen opens. It also decides which of the two target texts
    // the row is expected to show.
    bool phonetic;
    kit::TextAlignment targetAlignment;
    kit::TextAlignment motherAlignment;
};

class RowAlignment : public ReviewTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(RowAlignment, FollowsEachTextsScriptAndTheRomanisedFormReadsLeftToRight)
{
    const AlignmentCase c = GetParam();
    // Languages and phonetic setting are in place before open(), since the screen and its rows are
    // built from them.
    MultiLang::setMotherLanguage(c.mother);
    MultiLang::setTargetLanguage(c.target);
    ControllerManager::setPhonetic(c.phonetic);
    // A vocabulary unit has no words section, so 5201 is looked up among the phrases.
    auto *screen = open(4, kFood);
    auto *row = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->phrasesSectionIndex(), 5201);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->isPhoneticActive(), c.phonetic);
    EXPECT_EQ(row->labelTargetText()->text(), c.phonetic ? row->phraseItem()->targetPhonetic() : row->phraseItem()->targetText());
    EXPECT_EQ(row->labelTargetText()->textAlignment(), c.targetAlignment);
    EXPECT_EQ(row->labelMotherText()->textAlignment(), c.motherAlignment);
}

using A = kit::TextAlignment;
// The two cases with an Arabic target differ in the phonetic setting alone: the romanised form
// moves the target text from right to left alignment and leaves the mother text as it is. With
// Arabic as the mother language it is the mother label that goes to the right.
INSTANTIATE_TEST_SUITE_P(Languages, RowAlignment,
                         ::testing::Values(AlignmentCase{"left_to_right", LanguageTable::kEnglish, LanguageTable::kGerman, false, A::Left, A::Left},
                                           AlignmentCase{"arabic_target", LanguageTable::kEnglish, LanguageTable::kArabic, false, A::Right, A::Left},
                                           AlignmentCase{"arabic_target_romanised", LanguageTable::kEnglish, LanguageTable::kArabic, true, A::Left, A::Left},
                                           AlignmentCase{"arabic_mother", LanguageTable::kArabic, LanguageTable::kGerman, false, A::Left, A::Right}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReviewTest, ThePhoneticToggleSwitchesEveryVisibleRowAndIsRemembered)
{
    MultiLang::setTargetLanguage(LanguageTable::kArabic);
    ControllerManager::setPhonetic(false);
    auto *screen = open(0, 23);
    kit::Button *toggle = screen->buttonPhoneticToggle();
    ASSERT_FALSE(toggle->isHidden());
    ASSERT_FALSE(toggle->isSelected());
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    const PhraseItem &item = *word->phraseItem();
    // If both forms were the same text, the checks before and after the tap could not tell them
    // apart.
    ASSERT_NE(item.targetPhonetic(), item.targetText());
    EXPECT_EQ(word->labelTargetText()->text(), item.targetText());
    EXPECT_EQ(word->labelTargetText()->textAlignment(), kit::TextAlignment::Right);

    kit::testing::Driver(*window_).tap(toggle);
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_TRUE(ControllerManager::isPhonetic());
    // The same cell is read before and after the tap, so the toggle has to update visible rows in
    // place.
    EXPECT_EQ(word->labelTargetText()->text(), item.targetPhonetic());
    EXPECT_EQ(word->labelTargetText()->textAlignment(), kit::TextAlignment::Left);

    // Rows that come on screen later show the same form.
    scrollToSection(screen->verbsSectionIndex());
    auto *verb = rowFor<LearningUnitReviewVerbTableViewCell>(screen->verbsSectionIndex(), kEatBlock);
    ASSERT_TRUE(verb);
    EXPECT_TRUE(verb->isPhoneticActive());
    const PhraseItem &first = screen->verbItems().first()->presentPhraseItems().first();
    // Only the part up to the equals sign depends on the toggle; the mother text after it is not
    // checked here.
    EXPECT_TRUE(verb->labelsPresentConjugations().first()->text().startsWith(first.targetPhonetic() + QStringLiteral(" = ")));

    // The verb row is on screen now, so this second tap shows that verb rows are switched in place
    // too, not just phrase rows.
    kit::testing::Driver(*window_).tap(toggle);
    EXPECT_FALSE(ControllerManager::isPhonetic());
    EXPECT_TRUE(verb->labelsPresentConjugations().first()->text().startsWith(first.targetText() + QStringLiteral(" = ")));
}

TEST_F(ReviewTest, TargetLanguagesWithoutAPhoneticFormShowNoToggle)
{
    // The setting is left on as if by an earlier course. For a target language without a phonetic
    // form the rows must ignore it and show the normal text.
    ControllerManager::setPhonetic(true);
    auto *screen = open(0, 23);
    EXPECT_TRUE(screen->buttonPhoneticToggle()->isHidden());
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    EXPECT_FALSE(word->isPhoneticActive());
    EXPECT_EQ(word->labelTargetText()->text(), word->phraseItem()->targetText());
}

TEST_F(ReviewTest, TapsOnARowOrItsButtonPlayAlternatelyAtNormalAndSlowSpeed)
{
    unpackCategory(kFood);
    auto *screen = open(0, 23);
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    kit::testing::Driver driver(*window_);
    // The two log prefixes tell the speeds apart. Neither contains the other, because the colon
    // after playIAPAudio in the first is WithSpeed in the second.
    const QString normal = QStringLiteral("SuperViewController:playIAPAudio: audioName: ");
    const QString slow = QStringLiteral("SuperViewController:playIAPAudioWithSpeed:speed: audioName: ");
    const QString audio = QStringLiteral("/lessons_audio/lesson_de/5214.mp3");
    QStringList played;
    auto tap = [&](const kit::View *view) {
        // A new capture for each tap, so that a line logged by an earlier tap is not counted
        // again.
        LogCapture log;
        driver.tap(view);
        for (const QString &line : log.lines())
            if (line.endsWith(audio) && (line.contains(slow) || line.contains(normal)))
                played << (line.contains(slow) ? QStringLiteral("slow") : QStringLiteral("normal"));
        clock_.advance(3);
    };
    tap(word->labelMotherText());
    tap(word->labelMotherText());
    // The button shares the row's alternation and keeps none of its own: after the slow second tap
    // it plays at normal speed, and the next tap on the row is slow again.
    tap(word->soundPlayButton());
    tap(word->labelMotherText());
    EXPECT_EQ(played, QStringList({"normal", "slow", "normal", "slow"}));
}

TEST_F(ReviewTest, APlayedRowRunsTheAudioBarForTheSoundsLengthAtItsSpeed)
{
    unpackCategory(kFood);
    auto *screen = open(0, 23);
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    const float normal = screen->superViewController()->audioDurationIAP(word->phraseItem()->audioName(), 0);
    // The comparisons below want the slow bar at least 10 points behind, which a very short sound
    // would not give reliably.
    ASSERT_GT(normal, 0.2f);
    kit::View *bar = screen->audioProgressView();
    const double full = window_->bounds().width();
    // The presentation layer holds the animated width at the current clock time, whereas the
    // layer's own bounds are not a measure of the progress.
    auto width = [&] { return bar->layer()->presentation().bounds.width(); };
    kit::testing::Driver driver(*window_);
    driver.tap(word->labelMotherText());
    clock_.advance(normal / 2);
    const double halfNormal = width();
    // The extra hundredth of a second carries the clock past the end of the animation in spite of
    // rounding.
    clock_.advance(normal / 2 + 0.01);
    EXPECT_DOUBLE_EQ(width(), full);
    clock_.advance(3);
    // The second tap plays slowly: the bar takes the length at 0.7 of the speed.
    driver.tap(word->labelMotherText());
    clock_.advance(normal / 2);
    EXPECT_LT(width(), halfNormal - 10);
    clock_.advance(normal / 2 + 0.01);
    EXPECT_LT(width(), full - 10);
    // A sound of 1 s takes 1 / 0.7, about 1.43 s, when slow. After the 1.01 s above the bar is
    // still short of full, and these 0.43 s bring it just past the end.
    clock_.advance(normal / 0.7 - normal);
    EXPECT_DOUBLE_EQ(width(), full);
}

TEST_F(ReviewTest, AVerbRowReadsTargetEqualsMotherInRegularAndLightType)
{
    auto *screen = open(0, 23);
    scrollToSection(screen->verbsSectionIndex());
    auto *verb = rowFor<LearningUnitReviewVerbTableViewCell>(screen->verbsSectionIndex(), kEatBlock);
    ASSERT_TRUE(verb);
    const kit::AttributedString title = verb->labelTitle()->attributedText();
    EXPECT_EQ(title.string(), QStringLiteral("essen = to eat"));
    const QFont regular = LearningUnitReviewVerbTableViewCell::regularFont();
    const QFont light = LearningUnitReviewVerbTableViewCell::lightFont();
    // In "essen = to eat" the verb takes characters 0 to 4, the equals sign is character 6 and the
    // mother text starts at 8.
    EXPECT_EQ(title.attributesAt(0).font, regular);
    EXPECT_EQ(title.attributesAt(6).font, regular) << "the sign";
    EXPECT_EQ(title.attributesAt(8).font, light);
    EXPECT_EQ(title.attributesAt(8).foregroundColor, QColor(Qt::white));
    // Index 4 is "we", not a fifth person, because each tense leaves that form out of its list.
    EXPECT_EQ(verb->labelsPastConjugations().at(4)->text(), QStringLiteral("wir haben gegessen = we ate"));
    EXPECT_EQ(verb->labelPresentTitle()->text(), MultiLang::getNameForTenseType(0));
    EXPECT_EQ(verb->labelFutureTitle()->text(), MultiLang::getNameForTenseType(2));
    EXPECT_EQ(verb->labelsFutureConjugations().first()->minimumScaleFactor(), 0.2);
}

TEST_F(ReviewTest, AColumnFillsOnlyAsFarAsBothItsLabelsAndTheFormsGo)
{
    open(0, 23);
    // A cell outside the list, so that its labels hold nothing but what this test writes into
    // them.
    LearningUnitReviewVerbTableViewCell row;
    const QList<kit::Label *> labels = row.labelsPresentConjugations();
    // A marker text: a label that still shows it afterwards was not touched.
    for (kit::Label *label : labels)
        label->setText(QStringLiteral("kept"));
    auto form = [](const QString &target, const QString &mother) {
        PhraseItem item;
        item.setTargetText(target);
        item.setMotherText(mother);
        return item;
    };
    row.updateConjugations({form(QStringLiteral("ich gehe"), QStringLiteral("I go")), form(QStringLiteral("du gehst"), QStringLiteral("you go"))}, labels);
    EXPECT_EQ(labels.at(0)->text(), QStringLiteral("ich gehe = I go"));
    EXPECT_EQ(labels.at(1)->text(), QStringLiteral("du gehst = you go"));
    EXPECT_EQ(labels.at(2)->text(), QStringLiteral("kept"));
    EXPECT_EQ(labels.last()->text(), QStringLiteral("kept"));

    QList<PhraseItem> many;
    // Three forms more than there are labels. A column of 7 would get forms 0 to 9, end with "6 =
    // m" and drop the last three; running past the labels would be an error.
    for (int i = 0; i < labels.size() + 3; ++i)
        many << form(QString::number(i), QStringLiteral("m"));
    row.updateConjugations(many, labels);
    EXPECT_EQ(labels.last()->text(), QStringLiteral("%1 = m").arg(labels.size() - 1));
}

// ---- Toggles and leaving ----

TEST_F(ReviewTest, TheLanguageToggleTurnsTheCloudsWords)
{
    auto *screen = open(0, 23);
    WordCloudView *cloud = screen->wordCloudView();
    ASSERT_TRUE(cloud);
    ASSERT_FALSE(cloud->wordButtons().isEmpty());
    // The cloud works with the screen's own toggle and audio bar, so a tap on the toggle reaches
    // the cloud's words.
    EXPECT_EQ(cloud->languageToggleButton(), screen->languageToggleButton());
    EXPECT_EQ(cloud->audioProgressView(), screen->audioProgressView());
    const QRectF toggle = screen->languageToggleButton()->frame();
    EXPECT_DOUBLE_EQ(toggle.right(), window_->bounds().width() - LearningUnitReviewViewController::metrics().languageToggleRightMargin);
    EXPECT_DOUBLE_EQ(toggle.top(), LearningUnitReviewViewController::metrics().languageToggleTop);

    const QString before = cloud->wordButtons().first()->titleLabel()->text();
    kit::testing::Driver(*window_).tap(screen->languageToggleButton());
    // Gives the turning of the words time to finish before the new text is read.
    clock_.advance(1);
    EXPECT_NE(cloud->wordButtons().first()->titleLabel()->text(), before);
}

TEST_F(ReviewTest, EachAppearanceShowsOneNewCloud)
{
    auto *screen = open(0, 23);
    // QPointer becomes null once the old cloud is deleted. A raw pointer could by chance equal the
    // address of the new cloud and fail the comparison below.
    QPointer<WordCloudView> first = screen->wordCloudView();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->alpha(), 1.0) << "zoomed in";
    // The two callbacks are called by hand, in the order in which a screen gets them when it comes
    // back into view.
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    clock_.advance(1);
    ASSERT_TRUE(screen->wordCloudView());
    EXPECT_NE(screen->wordCloudView(), first.data());
    int clouds = 0;
    // Counts by type, so that other views in the wrapper do not matter. An old cloud left behind
    // would make it two.
    for (kit::View *view : screen->viewWordCloudWrapper()->subviews())
        clouds += qobject_cast<WordCloudView *>(view) != nullptr;
    EXPECT_EQ(clouds, 1);
}

TEST_F(ReviewTest, BackStopsTheAudioAndCloses)
{
    unpackCategory(kFood);
    auto *screen = open(0, 23);
    auto *word = rowFor<LearningUnitReviewPhraseTableViewCell>(screen->wordsSectionIndex(), 5214);
    ASSERT_TRUE(word);
    kit::testing::Driver driver(*window_);
    driver.tap(word->labelMotherText());
    // Without a sound playing at this point, the check after the tap would prove nothing.
    ASSERT_TRUE(screen->superViewController()->audioManager()->isPlayingAudio());
    driver.tap(screen->buttonBack());
    // Checked before the clock is advanced, so that the silence comes from the tap and not from
    // the sound reaching its end.
    EXPECT_FALSE(screen->superViewController()->audioManager()->isPlayingAudio());
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// ---- Looks ----

class ReviewLooks : public ReviewTest, public ::testing::WithParamInterface<Device> {};

// Asserts only that the images can be written; nothing compares their content, so the looks are
// judged by eye.
TEST_P(ReviewLooks, WordsPhrasesAndVerbsUnderTheCloud)
{
    const Device device = GetParam();
    unpackCategory(kFood);
    auto *screen = open(0, 23, kFood, device);
    const QString base = QStringLiteral("unit_review-%1").arg(kit::Device::name(device));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base)));
    // Half-way up the cloud shrinks over the words; further down the phrases and the verb.
    list()->setContentOffset(QPointF(0, screen->tableViewTopContentOffset() / 2));
    clock_.advance(0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base + QStringLiteral("-half"))));
    scrollToSection(screen->phrasesSectionIndex());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base + QStringLiteral("-phrases"))));
    // The largest offset shows the end of the list, where the verbs are the last section before
    // the bottom row.
    list()->setContentOffset(QPointF(0, list()->maximumContentOffset().y()));
    clock_.advance(0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base + QStringLiteral("-verbs"))));
}

INSTANTIATE_TEST_SUITE_P(Devices, ReviewLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
