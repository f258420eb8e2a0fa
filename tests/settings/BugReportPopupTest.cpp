// The report popup over a real lesson page of the sample course, opened by the exercise's flag, at
// virtual time against the local server: its look per device, when Send may be tapped, the message's
// return key, the picture's zoom and the keyboard coming back, the moves with the keyboard, closing
// (hidden, not removed), sending offline (nothing stored) and online (stored, received, deleted);
// screenshots on every device class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "lesson/LessonViewController.h"
#include "lesson/MainLessonViewController.h"
#include "progress/LearningUnitLog.h"
#include "settings/BugReportViewController.h"
#include "settings/records/BugReport.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Keyboard.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTextEdit>

namespace {

using Device = kit::Device::Class;
using Popup = BugReportViewController;

// Drives the report popup as a learner would, over a lesson page presented in a real window. The
// fixture's open() builds the window and page, gives an answer, triggers the exercise's flag and
// finds the popup among the page's children. Tests then tap and type through the driver and move
// the virtual clock by the popup's own durations, stopping just before and just after an
// animation's end. The sending tests also look at the user database, the screenshots folder and
// the requests the local server received. Device, audio, connection and the controller manager are
// shared state, so setup and teardown have a fixed order.
class BugReportPopupTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        // Read before open() changes the device, so that teardown can put the former one back.
        savedDevice_ = kit::Device::current();
        kit::AudioDevices::setEnabled(false);
        // The manager is a shared object and is reset at both ends, so no page or attempt of one
        // test reaches the next.
        ControllerManager::sharedManager().resetForTesting();
        registerGuest();
        // Target language 2 is the one open() gives the lesson attempt.
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
        AppServices::install();
    }
    void TearDown() override
    {
        // Teardown first lets everything come to rest: alerts go, pending work ends and the clock
        // runs on while the window and pages still exist. Only then are they released.
        dismissAlerts();
        EXPECT_TRUE(waitForPendingWork(clock_));
        clock_.advance(30);
        ControllerManager::sharedManager().resetForTesting();
        root_.reset();
        // The driver was made from a reference to the window, so it goes first.
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        AudioMng::sharedInstance().stopAudio();
        kit::AudioDevices::setEnabled(true);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // Lesson 11 of the first category on screen; its first exercise's flag opens the popup, whose
    // entry has ended (with `settled`) when this returns.
    void open(Device device = Device::Phone, bool settled = true)
    {
        // The device is set before the window and views are created, so that they are built for
        // it.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        ControllerManager::sharedManager().setRootViewController(root_);
        auto attempt = std::make_shared<LearningUnitLog>();
        attempt->setTargetLanguage(2);
        // The same lesson 11 as the page below; the stored report's lesson id is later checked
        // against it.
        attempt->setUnitId(QStringLiteral("11"));
        ASSERT_TRUE(attempt->saveObject());
        ControllerManager::sharedManager().setCurrentLearningUnitLog(attempt);

        auto page = std::make_shared<MainLessonViewController>();
        page->setCategoryLessonId(1, 11, true);
        page->setLessonIndex(1);
        root_->presentViewController(page, true);
        // Lets the page's presentation finish, since the exercise is used right after.
        clock_.advance(2);
        page_ = page.get();
        ASSERT_TRUE(page_->lessonViewController());
        // Given before the flag is triggered: the report is expected to carry this answer, and its
        // apostrophe has to survive both the database and the upload.
        page_->lessonViewController()->setAnswer(QStringLiteral("l'eau"));
        // The action is sent to the flag directly, without a simulated tap, so no extra tap time
        // passes and an unsettled open() starts at the beginning of the fade.
        page_->lessonViewController()->bugReportButton()->sendActionsForControlEvents(kit::Control::TouchUpInside);
        for (const kit::ViewController::Ptr &child : page_->childViewControllers())
            if (auto *found = qobject_cast<Popup *>(child.get()))
                popup_ = found;
        ASSERT_TRUE(popup_);
        // The keyboard comes up only after the fade, so the two durations add up; the last tenth
        // of a second carries the clock past the end. Without this wait the popup is still fading
        // in.
        if (settled)
            clock_.advance(Popup::kFadeDuration + kit::Keyboard::kAnimationDuration + 0.1);
    }

    // Types as the learner does (the popup's message has the keyboard after the entry).
    void type(const QString &typed) { ASSERT_TRUE(driver_->typeText(typed)); }
    // The key goes straight to the text edit inside the message view. sendEvent delivers it before
    // returning and does not take ownership, so the event can live on the stack and the result can
    // be checked at once.
    void pressBackspace()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(popup_->textViewMessage()->textEdit(), &press);
    }
    // How far down the page its lesson view sits. The keyboard tests compare the popup's move with
    // this value.
    double lessonTop() const { return page_->lessonView()->frame().top(); }
    // Where the learner sees the popup: in window coordinates.
    QRectF popupOnScreen() const { return popup_->viewPopup()->convertRect(popup_->viewPopup()->bounds(), window_->view()); }
    // Counts the rows in the user database; a report is there only between Send and a successful
    // upload.
    static int storedReports() { return int(user(QStringLiteral("SELECT id FROM bug_report")).size()); }
    // A folder that does not exist lists as empty, so this also works before a picture was ever
    // written.
    QStringList screenshotFiles() const
    {
        return QDir(KVXUtilities::stringForBugReportScreenshotsFolder()).entryList(QDir::Files);
    }

    // Owned here and released by TearDown in a set order, not in the order of declaration.
    std::unique_ptr<kit::Window> window_;
    kit::ViewController::Ptr root_;
    std::unique_ptr<kit::testing::Driver> driver_;
    // This and popup_ are plain pointers set by open(); they own nothing and must not be used once
    // root_ is released.
    MainLessonViewController *page_ = nullptr;
    Popup *popup_ = nullptr;
    Device savedDevice_ = Device::Phone;
};

// ---- Entering and the look ----------------------------------------------------------------------

TEST_F(BugReportPopupTest, FadesInOverTheWholePageAndThenTheMessageTakesTheKeyboard)
{
    open(Device::Phone, false);
    // From here on the entry is followed step by step, which is why open() did not wait for it.
    ASSERT_TRUE(popup_->bugReport());
    EXPECT_EQ(popup_->lessonView(), page_->lessonView());
    EXPECT_EQ(popup_->view()->superview(), page_->view());
    // The popup's view is a child of the page's view, so a frame equal to the page's bounds covers
    // the whole page.
    EXPECT_EQ(popup_->view()->frame(), page_->view()->bounds());
    EXPECT_FALSE(popup_->view()->isHidden());
    EXPECT_EQ(popup_->imageViewScreenshot()->image().pixels(), popup_->bugReport()->screenshot()) << "the page's picture";

    clock_.advance(Popup::kFadeDuration - 0.05);
    // The presentation layer holds the value shown at this moment; the fade is 0.05 s from its
    // end, so it is still below 1.
    EXPECT_LT(popup_->view()->layer()->presentation().opacity, 1);
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder()) << "the keyboard waits for the fade";
    // Now 0.05 s past the fade, which is when the message takes the focus.
    clock_.advance(0.1);
    EXPECT_EQ(popup_->view()->alpha(), 1);
    EXPECT_TRUE(popup_->textViewMessage()->isFirstResponder());
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(popup_->buttonSend()->isEnabled()) << "nothing to send yet";
}

// Expected measures per device. The look test reads all of them, the screenshot test only the name
// and the device.
struct LookRow
{
    const char *name;
    Device device;
    double radius;
    double popupHeight;
    double screenshotHeight;
};

// WithParamInterface adds the row to a fixture that is already a test class; deriving from
// TestWithParam would bring in a second test base.
class BugReportPopupLook : public BugReportPopupTest, public ::testing::WithParamInterface<LookRow>
{
};

TEST_P(BugReportPopupLook, FollowsTheDevice)
{
    const LookRow &row = GetParam();
    open(row.device);
    EXPECT_EQ(popup_->viewPopup()->layer()->cornerRadius(), row.radius);
    EXPECT_EQ(popup_->viewHeader()->layer()->backgroundColor(), QColor(231, 76, 60));
    EXPECT_EQ(popup_->labelTitle()->text(), text("REPORT_PROBLEM"));
    EXPECT_EQ(popup_->labelOptionText()->text(), text("REPORT_ANSWER_CORRECT"));
    EXPECT_EQ(popup_->buttonSend()->titleForState(kit::Control::Normal), text("REPORT_SEND"));
    EXPECT_EQ(popup_->buttonSend()->layer()->cornerRadius(), 4);
    EXPECT_EQ(popup_->textViewMessage()->layer()->cornerRadius(), 4);
    EXPECT_EQ(popup_->textViewMessage()->traits().returnKeyType, kit::TextInputTraits::ReturnKeyType::Done);
    QColor faint(Qt::white);
    faint.setAlphaF(0.2f);
    EXPECT_EQ(popup_->buttonSend()->titleColorForState(kit::Control::Disabled), faint);
    EXPECT_FALSE(popup_->buttonCheckbox()->isUserInteractionEnabled()) << "the row takes the taps";
    EXPECT_EQ(popup_->buttonCheckbox()->imageForState(kit::Control::Normal),
              kit::Image::named(Util::getImageByDevice(QStringLiteral("checkbox_normal"))));
    EXPECT_EQ(popup_->buttonCheckbox()->imageForState(kit::Control::Selected),
              kit::Image::named(Util::getImageByDevice(QStringLiteral("checkbox_selected"))));
    // The comparison above could also hold between two empty images, so this makes sure that a
    // picture was really loaded.
    EXPECT_FALSE(popup_->buttonCheckbox()->imageForState(kit::Control::Selected).isNull());
    EXPECT_EQ(popup_->finalScreenshotFrame(), QRectF(QPointF(0, 0), kit::Device::screenSize()));
    // Only the size is compared, because the popup's move with the keyboard changes the picture's
    // position and not its size.
    EXPECT_EQ(popup_->initialScreenshotFrame().size(), popup_->imageViewScreenshot()->frame().size());
    // Everything inside the screen, the Send button inside the popup.
    const QRectF screen(QPointF(0, 0), kit::Device::screenSize());
    // Measured in window coordinates with the keyboard up, so the page's lift is taken into
    // account.
    EXPECT_TRUE(screen.contains(popupOnScreen()));
    EXPECT_TRUE(popup_->viewPopup()->bounds().contains(popup_->buttonSend()->frame()));
    EXPECT_GT(popup_->textViewMessage()->frame().height(), 40);
    // The 3.5-inch phone's popup is 88 points shorter than the other phones' and its picture 75 high.
    EXPECT_EQ(popup_->viewPopup()->frame().height(), row.popupHeight);
    EXPECT_EQ(popup_->initialScreenshotFrame().height(), row.screenshotHeight);
}

INSTANTIATE_TEST_SUITE_P(Devices, BugReportPopupLook,
                         ::testing::Values(LookRow{"phone", Device::Phone, 4, 400, 120}, LookRow{"phone4", Device::Phone4, 4, 312, 75},
                                           LookRow{"pad", Device::Pad, 8, 640, 220}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Send, the checkbox and the message ---------------------------------------------------------

struct SendRow
{
    const char *name;
    // Each tap flips the checkbox, so an odd number leaves it ticked.
    int optionTaps;
    // An empty string means that nothing is typed.
    const char *typed;
    bool enabled;
};

class BugReportSendButton : public BugReportPopupTest, public ::testing::WithParamInterface<SendRow>
{
};

TEST_P(BugReportSendButton, NeedsTheCheckboxOrAMessage)
{
    const SendRow &row = GetParam();
    open();
    for (int tap = 0; tap < row.optionTaps; ++tap) {
        // The tap lands on the text beside the box, as the box itself takes no touches.
        driver_->tap(popup_->labelOptionText());
        clock_.advance(0.1);
    }
    // No tap gives 0, unticked; one gives 1, ticked; two give 0 again.
    EXPECT_EQ(popup_->buttonCheckbox()->isSelected(), row.optionTaps % 2 == 1);
    // Tests the first character: the empty string skips the typing, while a single space is typed.
    if (*row.typed) {
        // Typing goes to whatever has the focus, so the message is given it whether or not the
        // option was tapped before.
        popup_->textViewMessage()->becomeFirstResponder();
        type(QString::fromUtf8(row.typed));
    }
    EXPECT_EQ(popup_->buttonSend()->isEnabled(), row.enabled);
}

// The last row shows that the message is not trimmed: a lone space is enough to turn Send on.
INSTANTIATE_TEST_SUITE_P(Rows, BugReportSendButton,
                         ::testing::Values(SendRow{"neither", 0, "", false}, SendRow{"checkbox", 1, "", true},
                                           SendRow{"checkbox_ticked_and_unticked", 2, "", false},
                                           SendRow{"message", 0, "Typo", true}, SendRow{"both", 1, "Typo", true},
                                           SendRow{"a_space", 0, " ", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(BugReportPopupTest, AReturnEndsEditingAndIsNotInserted)
{
    open();
    // The line break stands for the return key. It ends the editing, and neither the text nor the
    // Send button is affected by it.
    type(QStringLiteral("Wrong accent\n"));
    EXPECT_EQ(popup_->textViewMessage()->text(), "Wrong accent");
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    // The focus goes at once, but the keyboard needs its animation before it counts as hidden.
    clock_.advance(0.5);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_TRUE(popup_->buttonSend()->isEnabled());
}

// It is the change to empty that ends the editing: after the entry the message is empty as well,
// yet keeps the focus.
TEST_F(BugReportPopupTest, EmptyingTheMessageEndsEditingAndTurnsSendOff)
{
    open();
    type(QStringLiteral("ab"));
    // The first backspace leaves "a" and the focus stays; the second leaves nothing, which takes
    // away the focus and disables Send together.
    pressBackspace();
    EXPECT_EQ(popup_->textViewMessage()->text(), "a");
    EXPECT_TRUE(popup_->textViewMessage()->isFirstResponder());
    pressBackspace();
    EXPECT_EQ(popup_->textViewMessage()->text(), "");
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    EXPECT_FALSE(popup_->buttonSend()->isEnabled());
}

TEST_F(BugReportPopupTest, DraggingTheMessageDownTakesTheKeyboardAway)
{
    open();
    type(QStringLiteral("Half a thought"));
    // A downward drag of 60 points inside the message is enough to drop the focus; the text typed
    // so far stays.
    driver_->drag(popup_->textViewMessage(), QSizeF(0, 60));
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    clock_.advance(0.5);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_EQ(popup_->textViewMessage()->text(), "Half a thought");
}

// ---- The picture and the keyboard ---------------------------------------------------------------

TEST_F(BugReportPopupTest, ThePictureZoomsToTheScreenAndBackBringingTheKeyboardBack)
{
    open();
    ASSERT_TRUE(popup_->textViewMessage()->isFirstResponder());
    // Taken with the keyboard up, so it includes the popup's move and differs in meaning from
    // initialScreenshotFrame().
    const QRectF small = popup_->imageViewScreenshot()->frame();
    driver_->tap(popup_->imageViewScreenshot());
    // The popup notes at the tap that the keyboard was up, then drops the focus. This note decides
    // whether the keyboard returns after zooming out.
    EXPECT_TRUE(popup_->keyboardWasVisible());
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    clock_.advance(Popup::kZoomDuration / 2);
    // The presentation layer gives the frame in mid-animation, which must lie strictly between the
    // small and the full size.
    const QRectF midway = popup_->imageViewScreenshot()->layer()->presentation().frame();
    EXPECT_GT(midway.width(), small.width());
    EXPECT_LT(midway.width(), popup_->finalScreenshotFrame().width());
    // Together with the half before, this is one and a half zoom durations, so the picture has
    // arrived.
    clock_.advance(Popup::kZoomDuration);
    EXPECT_EQ(popup_->imageViewScreenshot()->frame(), popup_->finalScreenshotFrame());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    // Filling the screen in the learner's eyes too, with the page back in its place.
    EXPECT_EQ(popup_->imageViewScreenshot()->convertRect(popup_->imageViewScreenshot()->bounds(), window_->view()),
              popup_->finalScreenshotFrame());

    driver_->tap(popup_->imageViewScreenshot()); // a tap lasts 0.1 s, the last 0.05 s after the finger rose
    // With the tap's 0.05 s already gone, this stands 0.05 s before the end of the zoom; the next
    // step of 0.1 s stands 0.05 s after it.
    clock_.advance(Popup::kZoomDuration - 0.1);
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder()) << "the keyboard comes after the picture is back";
    clock_.advance(0.1);
    EXPECT_TRUE(popup_->textViewMessage()->isFirstResponder());
    // The returning keyboard moves the popup again, and the picture matches its first frame only
    // after that move.
    clock_.advance(Popup::kKeyboardMoveDuration);
    EXPECT_EQ(popup_->imageViewScreenshot()->frame(), small) << "back where it was, with the keyboard up again";
}

TEST_F(BugReportPopupTest, WithoutTheKeyboardTheZoomLeavesItDown)
{
    open();
    // A return in the empty message ends the editing, so the zoom starts with the keyboard down.
    type(QStringLiteral("\n"));
    clock_.advance(0.5);
    ASSERT_FALSE(kit::Keyboard::shared().isVisible());
    driver_->tap(popup_->imageViewScreenshot());
    clock_.advance(Popup::kZoomDuration + 0.05);
    EXPECT_FALSE(popup_->keyboardWasVisible());
    driver_->tap(popup_->imageViewScreenshot());
    clock_.advance(Popup::kZoomDuration + 0.5);
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    // With no keyboard the picture goes back to its resting frame, not to one moved with the
    // popup.
    EXPECT_EQ(popup_->imageViewScreenshot()->frame(), popup_->initialScreenshotFrame());
}

TEST_F(BugReportPopupTest, TheKeyboardMovesThePopupOncePerShowingAndHiding)
{
    open(Device::Phone, false);
    // Both positions are taken before the keyboard appears: the frame inside the page, and the
    // place in the window.
    const QRectF before = popup_->viewPopup()->frame();
    const QRectF shown = popupOnScreen();
    clock_.advance(Popup::kFadeDuration + 0.5);
    ASSERT_TRUE(popup_->isKeyboardVisible());
    // The two checks belong together. If lessonTop() is 100, the popup must sit 100 points lower
    // in its page while its place in the window is unchanged, so the page has risen by the same
    // 100.
    EXPECT_EQ(popup_->viewPopup()->frame(), before.translated(0, lessonTop()));
    EXPECT_EQ(popupOnScreen(), shown) << "the page lifts itself as much: the learner sees the popup stay";

    // Another will-show while it is up (focus moving) moves nothing more.
    kit::NotificationCenter::defaultCenter().post(kit::Keyboard::WillShowNotification);
    clock_.advance(0.5);
    // The move is made once per showing; repeating it for each notification would push the popup
    // down by lessonTop() again.
    EXPECT_EQ(popup_->viewPopup()->frame(), before.translated(0, lessonTop()));

    popup_->textViewMessage()->resignFirstResponder();
    clock_.advance(0.5);
    EXPECT_FALSE(popup_->isKeyboardVisible());
    EXPECT_EQ(popup_->viewPopup()->frame(), before);
    EXPECT_EQ(popup_->imageViewScreenshot()->frame(), popup_->initialScreenshotFrame());
    // The same rule for hiding: a second notification with the keyboard already down must not move
    // the popup past its resting place.
    kit::NotificationCenter::defaultCenter().post(kit::Keyboard::WillHideNotification);
    clock_.advance(0.5);
    EXPECT_EQ(popup_->viewPopup()->frame(), before);
    EXPECT_EQ(popupOnScreen(), shown);
}

TEST_F(BugReportPopupTest, TheKeyboardObserversGoWhenTheViewDisappears)
{
    open();
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    // Counted first and compared as a difference, since other objects may observe the same
    // notifications.
    const int showing = center.observerCount(kit::Keyboard::WillShowNotification);
    const int hiding = center.observerCount(kit::Keyboard::WillHideNotification);
    // Called directly, so only the observers are tested and no view is really removed.
    popup_->viewWillDisappear(false);
    // Exactly one less: the popup takes away its own observer and leaves the others.
    EXPECT_EQ(center.observerCount(kit::Keyboard::WillShowNotification), showing - 1);
    EXPECT_EQ(center.observerCount(kit::Keyboard::WillHideNotification), hiding - 1);
}

// ---- Closing and sending ------------------------------------------------------------------------

struct CloseRow
{
    const char *name;
    bool background; // else the close button
};

class BugReportPopupClose : public BugReportPopupTest, public ::testing::WithParamInterface<CloseRow>
{
};

TEST_P(BugReportPopupClose, FadesOutAndHidesWithoutStoring)
{
    open();
    // A message is there, so Send would be possible; closing must still store nothing.
    type(QStringLiteral("Never mind"));
    if (GetParam().background)
        driver_->tap(QPointF(4, 4)); // beside the popup (the page is lifted while the keyboard is up)
    else
        driver_->tap(popup_->buttonClose());
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
    // The tap's last 0.05 s came after the finger rose.
    clock_.advance(Popup::kFadeDuration - 0.1);
    // 0.05 s of the tap plus the step above comes to 0.05 s before the end of the fade, when the
    // view must not be hidden yet.
    EXPECT_FALSE(popup_->view()->isHidden());
    // Now 0.05 s past the fade, so the view has been hidden.
    clock_.advance(0.1);
    EXPECT_TRUE(popup_->view()->isHidden());
    EXPECT_EQ(popup_->view()->superview(), page_->view()) << "hidden, not removed";
    EXPECT_EQ(popup_->parentViewController(), page_);
    EXPECT_EQ(storedReports(), 0);
    // Any upload under way would be finished after this wait, so the empty request list below is
    // conclusive.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("bug-report")).isEmpty());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible()) << "the hidden message does not take the keyboard back";
    EXPECT_FALSE(popup_->textViewMessage()->isFirstResponder());
}

INSTANTIATE_TEST_SUITE_P(Ways, BugReportPopupClose,
                         ::testing::Values(CloseRow{"background", true}, CloseRow{"close_button", false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(BugReportPopupTest, OfflineSendShowsTheAlertAndStoresNothing)
{
    open();
    type(QStringLiteral("No connection here"));
    // The connection goes only after the popup is open, so the check made by Send is the one that
    // meets it.
    Util::setInternetConnectionActive(false);
    driver_->tap(popup_->buttonSend());
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), text("MESSAGE_NO_INTERNET_CONNECTION"));
    // Long enough for a closing fade to show, had Send begun one; the checks below find the popup
    // fully opaque.
    clock_.advance(1);
    EXPECT_EQ(storedReports(), 0);
    EXPECT_TRUE(screenshotFiles().isEmpty());
    EXPECT_FALSE(popup_->view()->isHidden()) << "the popup stays for another try";
    EXPECT_EQ(popup_->view()->alpha(), 1);
    EXPECT_EQ(popup_->textViewMessage()->text(), "No connection here");
    // Waits before looking at the requests, so that one sent late would be noticed too.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("bug-report")).isEmpty());
}

TEST_F(BugReportPopupTest, OnlineSendStoresTheReportTheServerGetsItAndItIsDeleted)
{
    open();
    driver_->tap(popup_->labelOptionText());
    // The quotes and the apostrophe must come back unchanged from both the database row and the
    // JSON body.
    type(QStringLiteral("It's \"l'eau\" too"));
    driver_->tap(popup_->buttonSend());

    // Stored at once, with the popup's answers.
    const SQLRows rows = user(QStringLiteral("SELECT * FROM bug_report"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("message"), "It's \"l'eau\" too");
    // The database row gives the tick as the text "1", while the upload below carries it as the
    // number 1.
    EXPECT_EQ(rows.first().value("answer_should_be_accepted"), "1");
    EXPECT_EQ(rows.first().value("answer"), "l'eau");
    EXPECT_EQ(rows.first().value("lesson_id"), "11");
    // The picture is kept as a file named after the row's id, so row 7 would have 7.jpg; no other
    // file may be in the folder.
    EXPECT_EQ(screenshotFiles(), QStringList({rows.first().value("id") + QStringLiteral(".jpg")}));

    // Two waits are needed: the first ends when the server has the request, the second when the
    // app has dealt with the reply, and only then is the report deleted.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("bug-report")).isEmpty(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QList<QJsonObject> sent = requestsTo(QStringLiteral("bug-report"));
    ASSERT_EQ(sent.size(), 1);
    // The report's fields sit under "data" inside the recorded request's body.
    const QJsonObject data = sent.first().value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value("message").toString(), "It's \"l'eau\" too");
    EXPECT_EQ(data.value("answer_should_be_accepted"), QJsonValue(1));
    EXPECT_EQ(data.value("answer").toString(), "l'eau");
    EXPECT_TRUE(data.contains("installation_id"));
    // The picture travels as base64 text in the JSON and is decoded to look at its first bytes,
    // which for a JPEG are FF D8 FF.
    const QByteArray jpeg = QByteArray::fromBase64(data.value("screenshot").toString().toLatin1());
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff")) << "the page's picture as JPEG";

    EXPECT_EQ(storedReports(), 0) << "deleted once the server has it";
    EXPECT_TRUE(screenshotFiles().isEmpty());
    // The popup also closes itself after a successful Send, by the same fade and hiding as the
    // close button.
    clock_.advance(Popup::kFadeDuration + 0.1);
    EXPECT_TRUE(popup_->view()->isHidden());
    EXPECT_EQ(popup_->view()->superview(), page_->view());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
}

TEST_F(BugReportPopupTest, AReportWithoutAPictureIsStoredAndSentWithoutIt)
{
    open();
    // Works on a copy: the picture is removed from it and the copy is then given to the popup in
    // place of its own report.
    BugReport report = *popup_->bugReport();
    report.setScreenshot(QImage());
    popup_->setBugReport(report);
    type(QStringLiteral("No picture"));
    driver_->tap(popup_->buttonSend());
    // The row is written even without a picture, and no file is made for it.
    EXPECT_EQ(storedReports(), 1);
    EXPECT_TRUE(screenshotFiles().isEmpty());
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("bug-report")).isEmpty(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QJsonObject data = lastBody(QStringLiteral("bug-report")).value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value("message").toString(), "No picture");
    // A JSON null, not an absent key: an absent one would read as undefined, for which isNull() is
    // false.
    EXPECT_TRUE(data.value("screenshot").isNull());
    EXPECT_EQ(storedReports(), 0);
}

TEST_F(BugReportPopupTest, AFailedUploadKeepsTheReportForTheSync)
{
    open();
    type(QStringLiteral("Server down"));
    // The fault covers one request and is set before Send, so the first upload meets it.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/bug-report"), QStringLiteral("status-500"), 1));
    driver_->tap(popup_->buttonSend());
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("bug-report")).isEmpty(); }));
    // After this wait the failed reply has been handled, so what is still stored has really been
    // kept.
    ASSERT_TRUE(waitForPendingWork(clock_));
    // Row and picture stay together, and the user counts as having unsynced progress, which leaves
    // the report to a later sync.
    EXPECT_EQ(storedReports(), 1);
    EXPECT_EQ(screenshotFiles().size(), 1);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty()) << "no message";
    EXPECT_TRUE(manager().isUserWithUnsyncedProgress());
}

// ---- Screenshots ---------------------------------------------------------------------------------

class BugReportPopupScreens : public BugReportPopupTest, public ::testing::WithParamInterface<LookRow>
{
};

TEST_P(BugReportPopupScreens, OverALesson)
{
    const LookRow &row = GetParam();
    open(row.device);
    // The option is ticked and a message typed, so the picture shows the popup filled in and Send
    // enabled.
    driver_->tap(popup_->labelOptionText());
    type(QStringLiteral("The answer \"l'eau\" should count"));
    clock_.advance(0.5);
    const QImage typing = window_->renderImage();
    ASSERT_TRUE(typing.save(screenshotPath(QStringLiteral("bug-report-") + row.name)));
    // The header's red shows where the popup is.
    const QPointF header = popup_->viewHeader()->convertPoint(QPointF(6, 6), window_->view());
    const QColor seen = typing.pixelColor((header * kit::Device::scale()).toPoint());
    EXPECT_EQ(seen, QColor(231, 76, 60));

    // The return puts the keyboard away, so the next two pictures are taken without it.
    type(QStringLiteral("\n"));
    clock_.advance(0.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("bug-report-no-keyboard-") + row.name)));
    driver_->tap(popup_->imageViewScreenshot());
    // Past the end of the zoom, so the picture fills the screen when it is saved.
    clock_.advance(Popup::kZoomDuration + 0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("bug-report-zoomed-") + row.name)));
}

// The row's name ends the file names, which keeps the three pictures of each device apart.
INSTANTIATE_TEST_SUITE_P(Devices, BugReportPopupScreens,
                         ::testing::Values(LookRow{"phone", Device::Phone, 4, 400, 120}, LookRow{"phone4", Device::Phone4, 4, 312, 75},
                                           LookRow{"pad", Device::Pad, 8, 640, 220}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
