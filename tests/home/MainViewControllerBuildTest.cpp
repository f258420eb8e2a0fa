// The home screen's build: the pins of a twelve-category course with their tags and labels, the
// chatbot pin's A/B rule, the tutorial hand, the updates on a language change, the periodic-lesson
// pin's day, the per-device label gaps and pivots, an empty course and the user activity.
#include "HomeScreenTestSupport.h"

#include "progress/GameScore.h"
#include "shell/TabBarButton.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Clock.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/UserActivity.h"
#include "kit/text/Label.h"

#include <algorithm>

namespace {

using namespace hometest;

// Adds nothing to HomeScreenTest but a suite name for the tests that take no parameter. Each test
// puts languages, score and A/B values in place first and then calls open(). A test that changes
// them later calls updateViewsAnimated() before it looks at the screen again.
class HomeBuild : public HomeScreenTest {};

TEST_F(HomeBuild, TwelveCategoriesGiveTwelvePinsWithTheirLabelsAndIndicators)
{
    open();
    ASSERT_EQ(screen_->categoryList().size(), 12);
    // Tags follow from the position: pin 100 + i, completion 250 + i, name 300 + i, indicator 400
    // + i. Position 6 therefore has 106, 256, 306 and 406. In this fixture course the category's
    // id is the position plus one.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto *pin = qobject_cast<kit::Button *>(tagged(100 + i));
        ASSERT_TRUE(pin);
        auto *name = qobject_cast<kit::Label *>(screen_->scrollLayout()->viewWithTag(300 + i));
        ASSERT_TRUE(name);
        // The name hangs directly on the canvas and not in the pin's container, so a swing that
        // turns the container leaves the text upright.
        EXPECT_EQ(name->superview(), screen_->scrollLayout());
        EXPECT_EQ(name->text(), QStringLiteral("en category %1").arg(i + 1));
        auto *completion = qobject_cast<kit::Label *>(tagged(250 + i));
        ASSERT_TRUE(completion);
        // Unlike the name, the completion label lives inside the container and leans together with
        // its pin.
        EXPECT_EQ(completion->superview(), containerOf(pin));
        EXPECT_EQ(completion->text(), GameScore::completionOfCategory(i + 1));
        EXPECT_TRUE(qobject_cast<kit::ActivityIndicatorView *>(tagged(400 + i)));
        EXPECT_EQ(containerOf(pin)->superview(), screen_->scrollLayout());
    }
    EXPECT_FALSE(tagged(112)) << "no place is wired beyond the course";
    EXPECT_FALSE(tagged(312));

    // Category id 7 stands at position 6.
    const MainViewController::CategoryRecord seventh = screen_->categoryList().at(6);
    // The record keeps its numbers as strings, and "index" holds the pin's tag, 100 + 6, rather
    // than the plain position.
    EXPECT_EQ(seventh.value(QStringLiteral("index")), QStringLiteral("106"));
    EXPECT_EQ(seventh.value(QStringLiteral("category_id")), QStringLiteral("7"));
    EXPECT_EQ(seventh.value(QStringLiteral("name")), QStringLiteral("en category 7"));
    // Scrolling to a category also returns its pin, so the id 7 must lead to the button with tag
    // 106.
    EXPECT_EQ(screen_->scrollToCategoryWithId(7), tagged(106));
    EXPECT_EQ(tagged(406)->superview(), tagged(106)->superview());

    // The other pins' tags.
    EXPECT_TRUE(qobject_cast<kit::ActivityIndicatorView *>(tagged(399)));
    // The periodic-lesson pin belongs to no category; its indicator takes tag 399, just below the
    // categories' range, and shares a parent with the button.
    EXPECT_EQ(tagged(399)->superview(), screen_->buttonPeriodicLessonPin()->superview());
    EXPECT_EQ(qobject_cast<kit::Label *>(tagged(98))->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    EXPECT_EQ(qobject_cast<kit::Label *>(tagged(2))->text(), QStringLiteral("Chatbot"));
    EXPECT_EQ(tagged(2), screen_->chatBotTitleLabel());
    // Tag 123 falls in the range of the pins' own tags, as 100 + 23, and is free for another view
    // here because the course ends at tag 111.
    EXPECT_EQ(tagged(123)->superview(), containerOf(tagged(100)));
}

TEST_F(HomeBuild, NameLabelsStandBelowThePinsOnTheCanvas)
{
    open();
    const auto &subviews = screen_->scrollLayout()->subviews();
    // A view that is not on the canvas, or a null one, gives the number of subviews. That is
    // larger than any real index, so a missing label fails the comparison below instead of
    // slipping through.
    auto indexOf = [&](kit::View *view) { return int(std::find(subviews.begin(), subviews.end(), view) - subviews.begin()); };
    const int firstContainer = indexOf(containerOf(tagged(100)));
    // A lower index means further back. The sample takes the first, sixth and last category names
    // and the labels of the two special pins.
    for (int tag : {300, 305, 311, 98, 2})
        EXPECT_LT(indexOf(screen_->scrollLayout()->viewWithTag(tag)), firstContainer) << tag;
}

// ---- The chatbot pin's A/B rule ---------------------------------------------------------------

struct ChatBotCase
{
    // Becomes the end of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores.
    const char *name;
    bool active16;
    const char *list17; // null: no value list
    bool active18;
    // Null leaves test 19 unstored, which is a different case from storing it with a list that
    // lacks the language.
    const char *list19;
    bool shown;
};

class ChatBotRule : public HomeScreenTest, public ::testing::WithParamInterface<ChatBotCase> {};

// The rows add up to this: with 16 on, a list 17 that holds the mother language shows the pin; if
// 17 lacks it, 18 and list 19 decide. With 16 off, 18 and 19 decide alone, whatever 17 holds. With
// 16 on and no list 17 the pin stays hidden, even when 19 would allow it.
TEST_P(ChatBotRule, ThePinShowsOnlyAsTheTestsSay)
{
    const ChatBotCase &c = GetParam();
    auto list = [](const char *data) { return data ? QString::fromUtf8(data) : QString(); };
    // All four tests are stored before open(), so the first build of the screen already has to
    // follow them.
    abtests::storeTest(16, c.active16);
    if (c.list17)
        abtests::storeTest(17, true, list(c.list17));
    abtests::storeTest(18, c.active18);
    if (c.list19)
        abtests::storeTest(19, true, list(c.list19));
    open();
    clock_.advance(1);
    EXPECT_EQ(screen_->shouldShowChatBotPin(), c.shown);
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. Pin, dot and title must agree, so that no part is left standing alone.
    for (kit::View *view : {screen_->viewChatBotPin(), screen_->chatBotDotView(), static_cast<kit::View *>(screen_->chatBotTitleLabel())})
        EXPECT_EQ(view->alpha(), c.shown ? 1.0 : 0.0);
}

// The mother language is English, number 1.
INSTANTIATE_TEST_SUITE_P(Tests16To19, ChatBotRule, ::testing::Values(
    ChatBotCase{"listed_under_16", true, "4,1", false, nullptr, true},
    ChatBotCase{"not_listed_under_16_and_no_19", true, "4", true, nullptr, false},
    ChatBotCase{"not_listed_under_16_listed_under_19", true, "4", true, "1", true},
    ChatBotCase{"16_off_18_on_listed_under_19", false, "1", true, "1", true},
    ChatBotCase{"16_off_18_on_not_listed_under_19", false, "1", true, "4", false},
    ChatBotCase{"16_off_18_off", false, "1", false, "1", false},
    ChatBotCase{"no_list_17_whatever_18_and_19_say", true, nullptr, true, "1", false},
    ChatBotCase{"nothing_stored", false, nullptr, false, nullptr, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(HomeBuild, TheChatBotPinFadesInWhenTheTestsChange)
{
    open();
    clock_.advance(1);
    // With no test stored the pin starts invisible; without this starting point the fade below
    // would prove nothing.
    ASSERT_EQ(screen_->viewChatBotPin()->alpha(), 0.0);
    abtests::storeTest(16, true);
    abtests::storeTest(17, true, QStringLiteral("1"));
    // The false argument does not suppress this fade: the opacity still takes time to reach 1.
    screen_->updateViewsAnimated(false);
    clock_.advance(0.15);
    // The presentation layer gives the opacity drawn at this moment. The two open bounds prove
    // that a fade is running without tying the test to its curve.
    const double halfway = screen_->viewChatBotPin()->layer()->presentation().opacity;
    EXPECT_GT(halfway, 0.0);
    EXPECT_LT(halfway, 1.0);
    // 0.15 + 0.2 = 0.35 seconds after the update the fade must be over.
    clock_.advance(0.2);
    EXPECT_EQ(screen_->viewChatBotPin()->layer()->presentation().opacity, 1.0);
}

// ---- The tutorial hand ------------------------------------------------------------------------

class TutorialHand : public HomeScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialHand, ANewLearnerWithFewPointsGetsTheHand)
{
    const int score = GetParam();
    // Marks first-time step 0 as not yet done. This has to happen before open(), because the hand
    // is decided while the screen is being built.
    Util::setUserDefault(Util::getKeyNameFor(0), false);
    setTotalScore(score);
    open();
    // Fourteen points is the last score that gets the hand. The row with 15 ends here, since there
    // is no hand left to examine.
    if (score > 14) {
        EXPECT_FALSE(screen_->tutorialHand());
        return;
    }
    kit::View *hand = screen_->tutorialHand();
    ASSERT_TRUE(hand);
    // Lying on the canvas, the hand scrolls away together with the pin it points at.
    EXPECT_EQ(hand->superview(), screen_->scrollLayout());
    const QRectF target = containerOf(tagged(100))->frame();
    // Its place before the bobbing: the top left corner 10 points left of and 20 above the centre.
    EXPECT_EQ(hand->bounds().size(), QSizeF(60, 87));
    // Half of 60 by 87 is 30 by 43.5, so a top left corner at (-10, -20) from the pin's centre
    // puts the hand's own centre at (+20, +23.5). The bobbing is a transform and leaves center()
    // alone.
    EXPECT_EQ(hand->center(), target.center() + QPointF(-10 + 30, -20 + 43.5));
    // The model already holds the far end of the movement; the position in between can be read
    // from the presentation layer.
    EXPECT_EQ(hand->transform(), QTransform::fromTranslate(0, 10)) << "bobbing down by 10 points";
    clock_.advance(0.35);
    const double halfway = hand->layer()->presentation().transform.dy();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 10);
    clock_.advance(0.7);
    EXPECT_GT(hand->layer()->presentation().transform.dy(), 0) << "and back, for ever";

    // An animated update keeps it; once the first-time step is done the next plain update drops it.
    Util::updateFirstTime(0);
    screen_->updateViewsAnimated(true);
    EXPECT_TRUE(screen_->tutorialHand());
    screen_->updateViewsAnimated(false);
    EXPECT_FALSE(screen_->tutorialHand());
    // Turns the clock without moving time on before the canvas is searched. From here on the
    // pointer is compared as an address and must not be dereferenced, because the screen has given
    // the hand up.
    clock_.advance(0);
    EXPECT_EQ(std::count(screen_->scrollLayout()->subviews().begin(), screen_->scrollLayout()->subviews().end(), hand), 0);
}

// The lowest score, the last one with the hand and the first one without it.
INSTANTIATE_TEST_SUITE_P(Scores, TutorialHand, ::testing::Values(0, 14, 15));

TEST_F(HomeBuild, TheHandGoesWhenTheScorePassesFourteen)
{
    Util::setUserDefault(Util::getKeyNameFor(0), false);
    open();
    ASSERT_TRUE(screen_->tutorialHand());
    // Step 0 stays undone in this test, so the score alone has to remove the hand.
    setTotalScore(15);
    screen_->updateViewsAnimated(false);
    EXPECT_FALSE(screen_->tutorialHand());
}

// ---- Language changes -------------------------------------------------------------------------

TEST_F(HomeBuild, AMotherLanguageChangeRenamesThePinsWithoutRebuildingThem)
{
    open();
    // Keeps the pointers, because a rebuilt pin would carry the same tag and could not be told
    // apart by it.
    QList<kit::View *> pins;
    for (int i = 0; i < 12; ++i)
        pins << tagged(100 + i);
    // Labels added a second time beside the old ones would keep every tag lookup working, but they
    // would change this count.
    const int canvasViews = int(screen_->scrollLayout()->subviews().size());
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    screen_->updateViewsAnimated(false);
    clock_.advance(1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tagged(100 + i), pins[i]);
        EXPECT_EQ(qobject_cast<kit::Label *>(tagged(300 + i))->text(), QStringLiteral("es category %1").arg(i + 1));
    }
    // The records are renamed along with the labels, so code that reads names from the list sees
    // the new language too.
    EXPECT_EQ(screen_->categoryList().at(0).value(QStringLiteral("name")), QStringLiteral("es category 1"));
    EXPECT_EQ(qobject_cast<kit::Label *>(tagged(98))->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    EXPECT_EQ(screen_->tabBarItem(1)->title(), TabBarButton::getLocalizedTitleForStyle(1));
    EXPECT_EQ(int(screen_->scrollLayout()->subviews().size()), canvasViews);
}

TEST_F(HomeBuild, ATargetLanguageChangeTouchesOnlyFlagCompletionsAndChatBotPin)
{
    // The pictures have to be available before open(). Otherwise the flag could be null both
    // before and after, and comparing the two would say nothing.
    useAppResources();
    open();
    const kit::Image germanFlag = screen_->imageViewTargetFlag()->image();
    ASSERT_FALSE(germanFlag.isNull());
    // Marks that only a rename would overwrite.
    qobject_cast<kit::Label *>(tagged(300))->setText(QStringLiteral("mark"));
    qobject_cast<kit::Label *>(tagged(250))->setText(QStringLiteral("mark"));
    // Both tests are stored under French, the language about to become the target. The "1" in the
    // list is still English, since the mother language does not change here.
    abtests::storeTest(16, true, QString(), LanguageTable::kFrench);
    abtests::storeTest(17, true, QStringLiteral("1"), LanguageTable::kFrench);
    MultiLang::setTargetLanguage(LanguageTable::kFrench);
    screen_->updateViewsAnimated(false);
    clock_.advance(1);
    EXPECT_FALSE(screen_->imageViewTargetFlag()->image().isNull());
    EXPECT_FALSE(screen_->imageViewTargetFlag()->image() == germanFlag);
    // Both labels carried the same mark: the completion had to be written again for the new target
    // language, while the name had to be left alone.
    EXPECT_EQ(qobject_cast<kit::Label *>(tagged(250))->text(), GameScore::completionOfCategory(1));
    EXPECT_EQ(qobject_cast<kit::Label *>(tagged(300))->text(), QStringLiteral("mark"));
    EXPECT_EQ(screen_->viewChatBotPin()->alpha(), 1.0);
}

// ---- The periodic-lesson pin's day ------------------------------------------------------------

TEST_F(HomeBuild, TheWeekdayIsTheMotherLanguagesWithACapitalAndTheDayHasTwoDigits)
{
    // This date was a Sunday. Spanish writes its weekdays with a small letter, so the capital has
    // to come from the screen, and day 5 needs its leading zero.
    kit::Clock::shared().setVirtual(true, QDateTime(QDate(2017, 3, 5), QTime(12, 0)));
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    open();
    EXPECT_EQ(screen_->labelPeriodicLessonDayString()->text(), QStringLiteral("Domingo"));
    EXPECT_EQ(screen_->labelPeriodicLessonDayNumber()->text(), QStringLiteral("05"));

    MultiLang::setMotherLanguage(1);
    // The weekday follows the new mother language on a plain update, without the screen being
    // opened again.
    screen_->updateViewsAnimated(false);
    EXPECT_EQ(screen_->labelPeriodicLessonDayString()->text(), QStringLiteral("Sunday"));
    EXPECT_EQ(screen_->labelPeriodicLessonDayNumber()->text(), QStringLiteral("05"));
}

// ---- Per device -------------------------------------------------------------------------------

struct DeviceCase
{
    const char *name;
    Device device;
    // Points between the bottom of a pin's container and the top of its name label.
    double gap;
    // Expected "tiltRange" of the containers: 15 on both phones and 20 on the pad. The button
    // inside keeps 5 on every device.
    double containerTilt;
};

class HomeDevices : public HomeScreenTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(HomeDevices, NameLabelsKeepTheDevicesGapAndContainersPivotBelowThemselves)
{
    const DeviceCase &c = GetParam();
    open(c.device);
    for (int i = 0; i < 12; ++i) {
        kit::View *container = containerOf(tagged(100 + i));
        // Both frames are in the canvas's coordinates, so they can be subtracted directly.
        EXPECT_DOUBLE_EQ(tagged(300 + i)->frame().top() - container->frame().bottom(), c.gap) << i;
        // The pivot is centred sideways and lies a fifth of the height below the container: for
        // one 100 points high, 20 points under its bottom edge.
        EXPECT_EQ(container->layer()->anchorPoint(), QPointF(0.5, 1.2));
        EXPECT_EQ(container->property("tiltRange").toDouble(), c.containerTilt);
        EXPECT_EQ(tagged(100 + i)->property("tiltRange").toDouble(), 5.0);
    }
    kit::View *periodic = containerOf(screen_->buttonPeriodicLessonPin());
    // This label stands two points lower than the category names, which makes 6, 12 and 32 points
    // for the three devices.
    EXPECT_DOUBLE_EQ(tagged(98)->frame().top() - periodic->frame().bottom(), c.gap + 2);
    // The anchor moved, the pin did not: its container still stands on the first page's grid.
    EXPECT_GE(periodic->frame().left(), 0);
    EXPECT_EQ(screen_->scrollLayout()->contentSize(), QSizeF(6 * kit::Device::screenSize().width(), kit::Device::screenSize().height()));
}

INSTANTIATE_TEST_SUITE_P(Devices, HomeDevices, ::testing::Values(
    DeviceCase{"phone4", Device::Phone4, 4, 15}, DeviceCase{"phone", Device::Phone, 10, 15}, DeviceCase{"pad", Device::Pad, 30, 20}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- An empty course and the activity ---------------------------------------------------------

TEST_F(HomeBuild, ALanguageWithoutCategoriesBuildsNoPinsButKeepsPagesArrowsAndTabs)
{
    // The fixture course has no French texts.
    MultiLang::setMotherLanguage(LanguageTable::kFrench);
    abtests::storeTest(16, true);
    abtests::storeTest(17, true, QStringLiteral("5"));
    open();
    clock_.advance(1);
    EXPECT_TRUE(screen_->categoryList().isEmpty());
    // One tag of each kind that the full course has: pin, completion, name, indicator and the
    // special labels.
    for (int tag : {100, 250, 300, 400, 98, 2, 123})
        EXPECT_FALSE(tagged(tag)) << tag;
    // The hidden view is two levels above the button, and hiding it takes everything inside along.
    EXPECT_TRUE(screen_->buttonPeriodicLessonPin()->superview()->superview()->isHidden());
    EXPECT_TRUE(screen_->viewChatBotPin()->isHidden());
    EXPECT_FALSE(screen_->tutorialHand());
    // The canvas is six pages wide here just as it is with twelve categories; the width does not
    // come from the number of pins.
    EXPECT_EQ(screen_->scrollLayout()->contentSize().width(), 6 * kit::Device::screenSize().width());
    EXPECT_EQ(screen_->pageController()->numberOfPages(), 6);
    EXPECT_TRUE(screen_->imageLeftArrow()->isHidden());
    EXPECT_FALSE(screen_->imageRightArrow()->isHidden());
    EXPECT_EQ(screen_->tabBar()->items().size(), 4u);
    // Even category 1 is unknown in an empty course, and the answer is null rather than some other
    // pin.
    EXPECT_EQ(screen_->scrollToCategoryWithId(1), nullptr);
}

TEST_F(HomeBuild, TheScreenAdvertisesItsWebPageAsTheCurrentActivity)
{
    open();
    const std::optional<kit::UserActivity> current = kit::UserActivity::current();
    // Stops here when no activity is current, because the lines below read through the optional.
    ASSERT_TRUE(current);
    EXPECT_EQ(current->activityType, QStringLiteral("com.kvxlabs.activity.home"));
    EXPECT_EQ(current->title, QStringLiteral("Zentra"));
    EXPECT_EQ(current->webpageURL, QUrl(QStringLiteral("https://zentra.example/home")));
    EXPECT_TRUE(current->eligibleForHandoff);
    EXPECT_TRUE(current->eligibleForSearch);
    EXPECT_TRUE(current->eligibleForPublicIndexing);
}

TEST_F(HomeBuild, TheTabBarStartsOnTheCategoriesTabWithItsFourStyles)
{
    open();
    EXPECT_TRUE(screen_->isSelected());
    EXPECT_TRUE(screen_->isPresented());
    EXPECT_EQ(screen_->tabBar()->selectedItem(), screen_->tabBarItem(0));
    EXPECT_EQ(screen_->lastSelectedTabBarButton(), screen_->tabBarItem(0));
    // A tab's style number equals its position in the bar.
    for (int style = 0; style < 4; ++style)
        EXPECT_EQ(screen_->tabBarItem(style)->buttonStyle(), style);
    // The screen itself has to be the delegate of both the tab bar and the canvas, or its tab and
    // scroll handling would not be called.
    EXPECT_EQ(screen_->tabBar()->delegate(), screen_.get());
    EXPECT_EQ(screen_->scrollLayout()->delegate(), screen_.get());
}

} // namespace
