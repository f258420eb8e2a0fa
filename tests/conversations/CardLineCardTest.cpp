// The conversation line card: its shape with and without a recording, where taps count, what it
// plays, how it follows the controls' mode and side choices, and storing a recorded line.

#include "conversations/CardTestSupport.h"
#include "support/Devices.h"

#include "progress/LearningUnitLog.h"
#include "store/Util.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QJsonArray>

using namespace cardtest;

namespace {

class LineCard : public CardTest
{
protected:
    QStringList storedLogUnits()
    {
        QStringList units;
        for (const SQLRow &row : user(QStringLiteral("SELECT unit_id FROM learning_unit_log WHERE unit_type = 3 ORDER BY id")))
            units << row.value(QStringLiteral("unit_id"));
        return units;
    }
    int storedRows()
    {
        const SQLRows rows = user(QStringLiteral("SELECT COUNT(*) AS n FROM conversation_item_recorded"));
        return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
    }
};

struct LayoutCase
{
    const char *name;
    Device device;
    bool phonetic;
    bool tutorial;
    double collapsed, expanded, delta, spacing;
};

class Layout : public CardTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, SharedHeightsFollowTheDevicePhoneticsAndTheTutorial)
{
    const LayoutCase &row = GetParam();
    kit::Device::setCurrent(row.device);
    MultiLang::setTargetLanguage(row.phonetic ? 14 : LanguageTable::kGerman);
    ControllerManager::sharedManager().setIsTutorialIntro(row.tutorial);
    ConversationCardViewController::computeLayoutValues();
    ControllerManager::sharedManager().setIsTutorialIntro(false);
    EXPECT_EQ(ConversationCardViewController::conversationCardCollapsedHeight(), row.collapsed);
    EXPECT_EQ(ConversationCardViewController::conversationCardExpandedHeight(), row.expanded);
    EXPECT_EQ(ConversationCardViewController::conversationCardHeightDelta(), row.delta);
    EXPECT_EQ(ConversationCardViewController::conversationCardSpacing(), row.spacing);
}

INSTANTIATE_TEST_SUITE_P(Values, Layout, ::testing::Values(
    LayoutCase{"phone", Device::Phone, false, false, 63, 140, 77, 20},
    LayoutCase{"phone_phonetic", Device::Phone, true, false, 63, 190, 127, 20},
    LayoutCase{"pad_phonetic", Device::Pad, true, false, 126, 380, 254, 25},
    LayoutCase{"phone_tutorial", Device::Phone, false, true, 63, 90, 27, 0},
    LayoutCase{"pad_tutorial_phonetic", Device::Pad, true, true, 126, 190, 64, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// The human icon, and its circle in the card's shape, come with the line's MP3.
TEST_F(LineCard, TheHumanIconAndItsShapeOnlyOnceTheRecordingExists)
{
    open();
    ConversationCardViewController *line = card(1);
    const QPointF human = line->imageViewHumanIcon()->frame().center();
    const QPointF computer = line->imageViewComputerIcon()->frame().center();
    EXPECT_FALSE(line->recordingExists());
    EXPECT_EQ(line->imageViewHumanIcon()->alpha(), 0.0);
    EXPECT_FALSE(line->collapsedMaskPath().contains(human));
    EXPECT_TRUE(line->collapsedMaskPath().contains(computer));

    Host::writeMp3(line->getRecordedFilePath());
    line->updateViewsAnimated(false);
    clock_.advance(0.3);
    EXPECT_TRUE(line->recordingExists());
    EXPECT_EQ(line->imageViewHumanIcon()->alpha(), 1.0);
    EXPECT_TRUE(line->collapsedMaskPath().contains(human));
    EXPECT_TRUE(line->expandedMaskPath().contains(human));
}

// Card 0 is current (no line recorded); a tap counts only inside the shape of an enabled card.
struct TapCase
{
    const char *name;
    int card;
    // In the container: a share of the bubble's width from its left, and a height in points.
    double across;
    double down;
    bool told;
};

class Tap : public CardTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Tap, OnlyInsideTheShapeOfAnEnabledCard)
{
    open();
    const TapCase &row = GetParam();
    ConversationCardViewController *line = card(row.card);
    const QRectF bubble = line->getContentView()->frame();
    const QPointF point(bubble.x() + row.across * bubble.width(), row.down);
    driver_->tap(inCard(row.card, point));
    clock_.advance(0.1);
    EXPECT_EQ(heard().tappedCards, row.told ? QList<int>{row.card} : QList<int>());
}

INSTANTIATE_TEST_SUITE_P(Points, Tap, ::testing::Values(
    TapCase{"bubble", 0, 0.5, 30, true},
    // Left of the bubble, where the missing human icon would be.
    TapCase{"between_icon_and_bubble", 0, -0.05, 30, false},
    // Below the collapsed bubble, still on the card's view.
    TapCase{"below_the_collapsed_bubble", 0, 0.5, 70, false},
    // The second line: not enabled, not current.
    TapCase{"card_not_reached", 1, 0.5, 30, false}),
    [](const auto &row) { return std::string(row.param.name); });

// A selected card expands and plays its line; each further tap plays it again. (The screen turns
// every second play of the line's audio into the slow one.)
TEST_F(LineCard, ASelectedCardExpandsPlaysItsLineAndPlaysItAgainOnEachTap)
{
    open();
    ConversationCardViewController *line = card(0);
    driver_->tap(driver_->centerOf(line->getContentView()));
    EXPECT_EQ(heard().tappedCards, QList<int>{0});
    EXPECT_TRUE(line->selected());
    EXPECT_TRUE(line->expanded());
    // The tap ended 0.05 s after the selection; the line plays when the card has grown, 0.6 s.
    clock_.advance(0.5);
    EXPECT_TRUE(heard().sounds.isEmpty());
    clock_.advance(0.1);
    EXPECT_EQ(heard().sounds, (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(line->defaultLabelTopTextPhrase()->text(), line->targetLanguageText());
    EXPECT_EQ(line->getContentView()->frame().height(),
              ConversationCardViewController::conversationCardExpandedHeight() - ConversationCardViewController::conversationCardSpacing() / 3);

    driver_->tap(driver_->centerOf(line->getContentView()));
    driver_->tap(driver_->centerOf(line->getContentView()));
    EXPECT_EQ(heard().sounds, (QList<QPair<int, int>>{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(heard().tappedCards, QList<int>{0});

    // The icons of a selected card play their own source.
    driver_->tap(driver_->centerOf(line->imageViewComputerIcon()));
    EXPECT_EQ(heard().sounds.size(), 4);
    EXPECT_EQ(heard().sounds.last(), qMakePair(0, 0));

    // Deselected in record mode, it collapses back to the mother phrase.
    line->setSelected(false);
    clock_.advance(0.7);
    EXPECT_FALSE(line->expanded());
    EXPECT_EQ(line->defaultLabelTopTextPhrase()->text(), line->defaultLabelMotherLanguagePhrase()->text());
}

// In record mode a tap on another card only tells the screen; in play mode it also plays the
// source the card's side points at.
TEST_F(LineCard, AnUnselectedCardPlaysOnATapOnlyInPlayMode)
{
    open(6, 6);
    driver_->tap(driver_->centerOf(card(2)->getContentView()));
    EXPECT_EQ(heard().tappedCards, QList<int>{2});
    EXPECT_TRUE(heard().sounds.isEmpty());
    clock_.advance(0.7);
    heard() = {};

    controls()->setPlayAllControlState();
    // The right side plays the course's audio, the left the learner's.
    driver_->tap(controls()->buttonPlayRight());
    clock_.advance(0.3);
    driver_->tap(driver_->centerOf(card(3)->getContentView()));
    driver_->tap(driver_->centerOf(card(4)->getContentView()));
    EXPECT_EQ(heard().tappedCards, QList<int>({3, 4}));
    EXPECT_EQ(heard().sounds, (QList<QPair<int, int>>{{3, 0}, {4, 1}}));
}

// In play mode the whole expanded shape takes taps, also below where the collapsed bubble ends.
TEST_F(LineCard, InPlayModeTheExpandedShapeTakesTaps)
{
    open(6, 6);
    controls()->setPlayAllControlState();
    for (const auto &line : host_->cards)
        line->setExpanded(true, false);
    host_->relayout();
    clock_.advance(0.7);
    heard() = {};
    ConversationCardViewController *line = card(0);
    const QRectF bubble = line->getContentView()->frame();
    ASSERT_GT(bubble.height(), 100);
    driver_->tap(inCard(0, QPointF(bubble.center().x(), 100)));
    EXPECT_EQ(heard().tappedCards, QList<int>{0});
    // The left side plays the learner's recordings.
    EXPECT_EQ(heard().sounds, (QList<QPair<int, int>>{{0, 1}}));
}

// A right-to-left language right-aligns its phrase on the top line, also on a left (style 0) card.
struct AlignmentCase
{
    const char *name;
    int mother;
    int target;
    kit::TextAlignment collapsed;
    kit::TextAlignment expanded;
};

class Alignment : public CardTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(Alignment, FollowsTheLanguageOfThePhraseShown)
{
    const AlignmentCase &row = GetParam();
    MultiLang::setMotherLanguage(row.mother);
    MultiLang::setTargetLanguage(row.target);
    open();
    ConversationCardViewController *line = card(0);
    EXPECT_EQ(line->defaultLabelTopTextPhrase()->textAlignment(), row.collapsed);
    host_->select(line);
    clock_.advance(0.7);
    EXPECT_EQ(line->defaultLabelTopTextPhrase()->textAlignment(), row.expanded);
}

INSTANTIATE_TEST_SUITE_P(Languages, Alignment, ::testing::Values(
    AlignmentCase{"left_to_right", LanguageTable::kEnglish, LanguageTable::kGerman, kit::TextAlignment::Left, kit::TextAlignment::Left},
    AlignmentCase{"mother_right_to_left", 22, LanguageTable::kGerman, kit::TextAlignment::Right, kit::TextAlignment::Left},
    AlignmentCase{"target_right_to_left", LanguageTable::kEnglish, 22, kit::TextAlignment::Left, kit::TextAlignment::Right}),
    [](const auto &row) { return std::string(row.param.name); });

// The icons' colours: a white card's icons follow the selection in record mode and the right
// side's choice in play mode; a black card's stay white.
struct IconCase
{
    const char *name;
    int card;
    int mode;
    bool selected;
    int rightStatus;
    const char *computer;
    const char *human;
};

class Icons : public CardTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(Icons, FollowTheModeTheSelectionAndTheirOwnSide)
{
    open(6, 6);
    const IconCase &row = GetParam();
    ConversationCardViewController *line = card(row.card);
    if (row.mode == 1)
        controls()->setPlayAllControlState();
    if (row.rightStatus == 0)
        driver_->tap(controls()->buttonPlayRight());
    line->setSelected(row.selected);
    line->updateViewsAnimated(false);
    EXPECT_EQ(line->computerIconName(), Util::getImageByDevice(QString::fromLatin1(row.computer)));
    EXPECT_EQ(line->humanIconName(), Util::getImageByDevice(QString::fromLatin1(row.human)));
}

INSTANTIATE_TEST_SUITE_P(Looks, Icons, ::testing::Values(
    IconCase{"left_record", 0, 0, false, 1, "computer_card_white", "man_card_white"},
    IconCase{"left_play_right_switched", 2, 1, false, 0, "computer_card_white", "man_card_white"},
    IconCase{"right_record", 1, 0, false, 1, "computer_card_black", "woman_card_black"},
    IconCase{"right_record_selected", 1, 0, true, 1, "computer_card_white", "woman_card_white"},
    IconCase{"right_play_recording", 3, 1, false, 1, "computer_card_black", "woman_card_white"},
    IconCase{"right_play_course_audio", 3, 1, true, 0, "computer_card_white", "woman_card_black"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LineCard, ALineNotReachedShowsItsPhraseBlurred)
{
    open(1, 1);
    ConversationCardViewController *reached = card(1);
    ConversationCardViewController *ahead = card(3);
    EXPECT_TRUE(reached->current());
    EXPECT_EQ(reached->defaultLabelTopTextPhrase()->alpha(), 1.0);
    EXPECT_FALSE(ahead->enabled());
    EXPECT_EQ(ahead->defaultLabelTopTextPhrase()->alpha(), 0.0);
    EXPECT_EQ(ahead->imageViewBlurredTopTextPhrase()->alpha(), 1.0);
    EXPECT_FALSE(ahead->imageViewBlurredTopTextPhrase()->image().isNull());
}

// Recording line 1 of conversation 5 (sentence 8103): one row however often, and a done log of
// the line's unit at the server.
TEST_F(LineCard, ARecordedLineIsStoredOnceAndItsDoneLogReachesTheServer)
{
    registerGuest();
    open();
    ConversationCardViewController *line = card(0);
    ASSERT_EQ(line->conversationItemRecorded().wordId(), 8103);
    Host::writeMp3(line->getRecordedFilePath());
    line->setRecorded();
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/progress/add-log")).isEmpty(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QJsonObject log = lastBody(QStringLiteral("user/progress/add-log")).value(QStringLiteral("logs")).toArray().first().toObject();
    EXPECT_EQ(log.value(QStringLiteral("unit_id")).toString(), QStringLiteral("5-8103"));
    EXPECT_EQ(log.value(QStringLiteral("unit_type")).toInt(), 3);
    EXPECT_EQ(log.value(QStringLiteral("done")).toVariant().toBool(), true);
    EXPECT_TRUE(storedLogUnits().isEmpty());

    line->setRecorded();
    ASSERT_TRUE(settleOn(clock_, [&] { return requestsTo(QStringLiteral("user/progress/add-log")).size() == 2; }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(LineCard, ALogTheServerRefusesStaysForTheNextSyncWithTheRowAndTheRecording)
{
    registerGuest();
    open();
    ConversationCardViewController *line = card(0);
    Host::writeMp3(line->getRecordedFilePath());
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("application-error"), 1));
    line->setRecorded();
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/progress/add-log")).isEmpty(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("5-8103")});
    EXPECT_EQ(storedRows(), 1);
    EXPECT_TRUE(QFile::exists(line->getRecordedFilePath()));
}

TEST_F(LineCard, TheTutorialCountsNoRecordingAndEnablesEveryCard)
{
    ControllerManager::sharedManager().setIsTutorialIntro(true);
    open(6, 0);
    for (const auto &line : host_->cards) {
        EXPECT_TRUE(line->enabled());
        EXPECT_FALSE(line->recordingExists());
    }
    EXPECT_EQ(card(4)->cardStyle(), 1);
    EXPECT_EQ(card(5)->cardStyle(), 0);
    EXPECT_EQ(card(4)->computerIconName(), Util::getImageByDevice(QStringLiteral("man_face-2")));
    // No zoom of the phrase when a sound starts.
    card(0)->playSoundWithType(0);
    EXPECT_FALSE(card(0)->defaultLabelTopTextPhrase()->layer()->hasAnimations());
    ControllerManager::sharedManager().setIsTutorialIntro(false);
}

// ---- Screenshots ----

class Looks : public CardTest, public ::testing::WithParamInterface<Device> {};

TEST_P(Looks, CardsAndControlsInRecordAndPlayMode)
{
    const Device device = GetParam();
    open(2, 2, device);
    const QString name = kit::Device::name(device);
    // Line 3 is current: selected, it expands; lines 1-2 carry the human icon, 4+ are blurred.
    host_->select(card(2));
    card(0)->setRecordingDotHidden(false);
    controls()->setRecordNotifyHidden(false);
    clock_.advance(1.5);
    host_->relayout();
    EXPECT_TRUE(card(2)->expanded());
    EXPECT_EQ(card(0)->imageViewHumanIcon()->alpha(), 1.0);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-cards-record-") + name)));

    driver_->touchDown(driver_->centerOf(controls()->buttonRecord()));
    clock_.advance(1.5);
    ASSERT_TRUE(controls()->isRecording());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-controls-recording-") + name)));
    driver_->touchUp(driver_->centerOf(controls()->buttonRecord()));

    controls()->setPlayAllHidden(false);
    clock_.advance(0.3);
    driver_->tap(controls()->buttonPlayAll());
    clock_.advance(0.7);
    ASSERT_EQ(controls()->controlState(), 1);
    for (const auto &line : host_->cards)
        line->setExpanded(true, false);
    host_->relayout();
    clock_.advance(1.0);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-cards-play-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, Looks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
