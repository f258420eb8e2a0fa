// The settings screen against the local server, presented over a host screen: the list for a guest
// and a registered learner, the preference switches, the rows and what they open (sliding in),
// the feedback mail's results, the store's review page, the connect button (account screen for a
// guest, sign-out for a learner); screenshots of both on every device.

#include "server/LocalServerTest.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"

#include "devserver/AccountBook.h"
#include "server/User.h"
#include "server/screens/AccountViewController.h"
#include "settings/AboutViewController.h"
#include "settings/CTFeedbackViewController.h"
#include "settings/CategoriesResourcesViewController.h"
#include "settings/ChooseLangViewController.h"
#include "settings/MoreAppsViewController.h"
#include "settings/NotificationsViewController.h"
#include "settings/ProfileViewController.h"
#include "settings/SettingsViewController.h"
#include "settings/records/BugReport.h"
#include "shell/FirstRunScreen.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/TransitionAnimator.h"

#include "kit/controls/Switch.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/layers/Layer.h"
#include "kit/screens/AlertView.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Device = kit::Device::Class;
using SettingsScreen = SettingsViewController;
using kit::IndexPath;

// A desktop without a mail program to hand the mail to.
class SettingsWithoutMail : public SettingsViewController
{
protected:
    // Overrides the screen's own question, so the rest of the feedback path runs unchanged.
    // open<SettingsWithoutMail>() shows this variant.
    bool canSendMail() const override { return false; }
};

// Base fixture of the settings tests: open() presents the screen over `host_`, cell() and tapRow()
// reach its rows, and whatever would leave the app ends up in `opened_`. A test for a registered
// learner calls registerAccount() before open(), or tells the open screen about it through
// didLogIn().
class SettingsScreenTest : public servertest::LocalServerTest, protected ScreenWindow
{
protected:
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        MultiLang::loadActiveTargetLanguages();
        // Sign-out is expected to clear this flag, so it has to be set beforehand for the change
        // to show.
        Util::setTutorialCompleted(true);
        // Decides which screen sign-out puts at the root of the window; the sign-out test looks
        // for this very type.
        FirstRunScreen::setMaker([] { return std::make_shared<StartChooseLangViewController>(); });
        // Opens nothing; keeps what would have been opened.
        kit::URLOpener::shared().setHandler([this](const QUrl &url) {
            // `openerAccepts_` is read when a URL is opened, so a test can still change it after
            // open().
            opened_ << url;
            return openerAccepts_;
        });
    }
    // Alerts go first, then the pending work ends, then the transitions, and only after that the
    // screen and its window. The server fixture comes down last, as pending work may still need
    // it.
    void TearDown() override
    {
        // Presses cancel where the alert has such a button and the first button where it has none,
        // which a negative index signals. No animation, so nothing is left to wait for.
        for (auto &alert : kit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0, false);
        // The handler captures `this` and must not outlive the fixture.
        kit::URLOpener::shared().setHandler(nullptr);
        EXPECT_TRUE(waitForPendingWork(clock_));
        // Running transitions end before their views go.
        clock_.advance(1);
        screen_.reset();
        closeWindow();
        clock_.advance(1);
        servertest::LocalServerTest::TearDown();
    }

    // The guest of the local server made a registered account, on the server and on the device.
    void registerAccount()
    {
        // The account must exist on the server before it can be changed there. A guest that a test
        // has already uploaded is kept.
        if (!manager().isUserUploaded())
            registerGuest(1, 2);
        // A copy: the changes below reach the app through saveObject() and setCurrentUser(), not
        // through this variable.
        User user = *manager().currentUser();
        devserver::AccountBook book(server().store());
        const qint64 id = devserver::AccountBook::accountOfKey(server().store(), user.authKey());
        // The key sent by the device finds its account on the server; an id of 0 or less is taken
        // as not found.
        ASSERT_GT(id, 0);
        // The same state, name and email are written on the server here and on the device below,
        // so the two sides agree when they next sync.
        book.update(id, {{QStringLiteral("state"), 1}, {QStringLiteral("name"), QStringLiteral("Mira Holt")},
                         {QStringLiteral("email"), QStringLiteral("mira@example.com")}});
        ASSERT_FALSE(book.failed());
        user.setState(1);
        user.setName(QStringLiteral("Mira Holt"));
        user.setEmail(QStringLiteral("mira@example.com"));
        ASSERT_TRUE(user.saveObject());
        manager().setCurrentUser(user);
        // Proves that state 1 is what the app itself regards as logged in; without this the tests
        // for a registered learner would silently run as a guest.
        ASSERT_TRUE(manager().isUserLoggedInDoviri());
        // Drops the requests made while setting up, so that a test can count its own, such as the
        // single sync at sign-out.
        server().clearReceivedRequests();
    }

    // The screen presented over a host on a window of the device, shown.
    template <class S = SettingsScreen>
    void open(Device device = Device::Phone)
    {
        openWindow(device);
        // `S` may be a subclass such as SettingsWithoutMail; `screen_` holds it as a plain
        // SettingsScreen.
        screen_ = std::make_shared<S>();
        host_->presentViewController(screen_, false);
        clock_.advance(0.5);
        ASSERT_TRUE(screen_->isVisible());
    }
    // Makes a new screen over the same host, so what it shows comes from the stored state and not
    // from the views of the old one. The result is a plain SettingsScreen, whatever variant was
    // open before.
    void reopen()
    {
        screen_->dismissViewController(false);
        clock_.advance(0.5);
        screen_ = std::make_shared<SettingsScreen>();
        host_->presentViewController(screen_, false);
        clock_.advance(0.5);
    }

    // The row's cell, scrolled into view.
    SettingsScreen::Cell *cell(const IndexPath &path)
    {
        screen_->tableViewContent()->scrollToRowAtIndexPath(path, kit::TableView::ScrollPosition::Middle, false);
        clock_.advance(0.05);
        // The cast passes a null on, so callers check the result where a missing row is possible.
        // A cell should be fetched anew after scrolling instead of being kept.
        return static_cast<SettingsScreen::Cell *>(screen_->tableViewContent()->cellForRowAtIndexPath(path));
    }
    void tapRow(const IndexPath &path)
    {
        SettingsScreen::Cell *row = cell(path);
        // Ends this helper only; the calling test carries on, marked as failed.
        ASSERT_NE(row, nullptr);
        // The title's left part: never the switch or the arrow at the trailing edge.
        const QRectF label = row->label()->frame();
        // The point is converted to window coordinates for the driver. In a label 200 wide and 40
        // high it would be (50, 20), counted from the label's own corner.
        driver_->tap(row->label()->convertPoint(QPointF(label.width() / 4, label.height() / 2), nullptr));
    }
    // The first argument of a logEvent call is the event's name. value(0) gives an empty entry
    // when a call has no arguments, where a plain index would be out of range.
    static QStringList loggedEvents()
    {
        QStringList events;
        for (const auto &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
            events << call.arguments.value(0).toString();
        return events;
    }
    // Null means no alert as well as more than one, so a test that gets an alert also knows that
    // no second one is open.
    static std::shared_ptr<kit::AlertView> onlyAlert()
    {
        const auto alerts = kit::AlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts.front() : nullptr;
    }
    // The file name joins what is shown and the device, such as "settings-guest-" and the device's
    // name, so the devices do not overwrite each other's pictures.
    void shoot(const QString &name, Device device)
    {
        const QString file = QStringLiteral("settings-%1-%2").arg(name, kit::Device::name(device));
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(file)));
    }

    // The URLs handed to the opener, in order. Nothing is really opened.
    QList<QUrl> opened_;
    // The opener's answer: false plays a desktop on which no program takes the URL.
    bool openerAccepts_ = true;
    std::shared_ptr<SettingsScreen> screen_;
};

// ---- The list -----------------------------------------------------------------------------------

struct ListCase
{
    const char *name;
    bool registered;
    QString accountTitle;
    QString userName;
    QString connectTitle;
};
// GoogleTest calls this to print the parameter; without it a failure would show the bytes of the
// struct.
void PrintTo(const ListCase &row, std::ostream *out) { *out << row.name; }

class SettingsList : public SettingsScreenTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SettingsList, ShowsTheSectionsRowsAndTopSectionOfTheLearner)
{
    const ListCase &row = GetParam();
    if (row.registered)
        registerAccount();
    open();
    EXPECT_EQ(screen_->lblSettingDesc()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(screen_->lblUserName()->text(), row.userName);
    EXPECT_EQ(screen_->buttonConnect()->titleForState(kit::Control::Normal), row.connectTitle);
    const kit::Layer *connect = screen_->buttonConnect()->layer();
    // The two looks of the button: for a learner an outline without fill or shadow, for a guest a
    // filled button with a shadow and no border.
    if (row.registered) {
        EXPECT_EQ(connect->backgroundColor().alpha(), 0);
        EXPECT_GT(connect->borderWidth(), 0);
        EXPECT_DOUBLE_EQ(connect->shadowOpacity(), 0);
    } else {
        EXPECT_EQ(connect->backgroundColor(), KVXUtilities::getVeryDarkGreenColor());
        EXPECT_DOUBLE_EQ(connect->borderWidth(), 0);
        EXPECT_DOUBLE_EQ(connect->shadowOpacity(), 0.3);
    }
    EXPECT_DOUBLE_EQ(connect->cornerRadius(), SettingsScreen::kConnectButtonCornerRadius);

    kit::TableView *table = screen_->tableViewContent();
    // Has to be an ASSERT: the loop below indexes the expected lists and the table by section.
    ASSERT_EQ(table->numberOfSections(), 3);
    const QStringList headers{"My account", "General", "Other"};
    // Only the account row depends on the learner; the other titles are the same for both cases.
    const QList<QStringList> titles{
        {row.accountTitle},
        {"Language and level", "Reminders", "Sound effects", "Play audio automatically", "Continue automatically"},
        {"More apps", "Send feedback", "Rate Zentra", "Download category resources", "About"}};
    for (int section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        // Stops the test on a wrong count, since the inner loop takes its rows from the expected
        // titles.
        ASSERT_EQ(table->numberOfRowsInSection(section), titles[section].size());
        for (int r = 0; r < titles[section].size(); ++r) {
            SCOPED_TRACE(r);
            // Scrolls the row into view first, so rows below the screen's edge are checked too.
            SettingsScreen::Cell *shown = cell({section, r});
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->label()->text(), titles[section][r]);
            // A fixed row height, the same for every row and both learners.
            EXPECT_DOUBLE_EQ(shown->frame().height(), 52);
            // Odd rows are lightly shaded.
            EXPECT_EQ(shown->backgroundColor().alpha() > 0, r % 2 == 1);
            // Preference rows carry a switch tagged with the preference; every other row the arrow.
            const bool preference = section == SettingsScreen::GeneralSection && r >= SettingsScreen::kFirstPreferenceRow;
            // An ASSERT, because the next lines use the switch: a preference row without one would
            // mean a null pointer there.
            ASSERT_EQ(shown->preferenceSwitch() != nullptr, preference);
            // The tag is the preference's id, counted from the first preference row: "Sound
            // effects" in row 2 has tag 0, "Continue automatically" in row 4 has tag 2.
            if (preference)
                EXPECT_EQ(shown->preferenceSwitch()->tag(), r - SettingsScreen::kFirstPreferenceRow);
            else
                EXPECT_NE(qobject_cast<kit::ImageView *>(shown->accessoryView()), nullptr);
            // Only the account row of a registered learner shows the learner's picture.
            EXPECT_EQ(!shown->pictureView()->isHidden(), row.registered && section == 0);
        }
        // Goes back to the top of the section, so that its header is on the screen when it is
        // asked for.
        ASSERT_NE(cell({section, 0}), nullptr);
        kit::View *header = table->headerViewForSection(section);
        ASSERT_NE(header, nullptr);
        EXPECT_DOUBLE_EQ(header->frame().height(), 25);
        // Guards the front() below, which is undefined on an empty list.
        ASSERT_FALSE(header->subviews().empty());
        auto *label = qobject_cast<kit::Label *>(header->subviews().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), headers[section]);
    }
    // Scrolling and reloading cells must not count as another visit.
    EXPECT_EQ(loggedEvents().count(QStringLiteral("Settings: Visit")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Learners, SettingsList,
    ::testing::Values(ListCase{"guest", false, "Create an account", "Not logged in", "Create an account"},
                      ListCase{"registered", true, "Profile", "Mira Holt", "Sign out"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Preferences --------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, ASwitchStoresItsPreferenceAtOnceAndReopeningShowsIt)
{
    open();
    PreferencesManager &preferences = PreferencesManager::sharedManager();
    // In the order of the ids: sound effects and automatic audio start on, automatic continuing
    // starts off.
    const QList<bool> defaults{true, true, false};
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(cell({SettingsScreen::GeneralSection, SettingsScreen::kFirstPreferenceRow + id})->preferenceSwitch()->isOn(), defaults[id]) << id;

    // Each switch flipped by a tap: stored there and then, under its own key only.
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        kit::Switch *toggle = cell({SettingsScreen::GeneralSection, SettingsScreen::kFirstPreferenceRow + id})->preferenceSwitch();
        driver_->tap(toggle);
        // Lets the switch finish its movement before its state is read and the next row is
        // scrolled to.
        clock_.advance(kit::Switch::kToggleDuration);
        EXPECT_EQ(toggle->isOn(), !defaults[id]);
        EXPECT_EQ(preferences.isActivePreferenceWithId(id), !defaults[id]);
        // A valid object under the key shows that the value was really stored; reading the
        // preference alone could also give a default.
        EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(PreferencesManager::getUserDefaultsKeyNameForPreferenceWithId(id)).isValid());
        // Looks at later ids only. The earlier ones have been flipped in this loop already and no
        // longer hold their defaults.
        for (int other = id + 1; other < 3; ++other)
            EXPECT_EQ(preferences.isActivePreferenceWithId(other), defaults[other]) << other;
    }
    EXPECT_EQ(screen_->presentedViewController(), nullptr);

    // The second screen has to read the stored values, which are now the opposite of the defaults:
    // off, off, on.
    reopen();
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(cell({SettingsScreen::GeneralSection, SettingsScreen::kFirstPreferenceRow + id})->preferenceSwitch()->isOn(), !defaults[id]) << id;
}

TEST_F(SettingsScreenTest, ATapBesideASwitchOnlyDeselectsTheRow)
{
    open();
    // Removes the event logged by opening, so the list of events must stay empty from here on.
    kit::Analytics::shared().clearRecord();
    // Runs over the rows with a switch, the last three of the five in the section.
    for (int row = SettingsScreen::kFirstPreferenceRow; row < 5; ++row) {
        SCOPED_TRACE(row);
        // Read before the tap instead of being taken from the defaults, so the check holds for
        // whatever value is stored.
        const bool before = PreferencesManager::sharedManager().isActivePreferenceWithId(row - SettingsScreen::kFirstPreferenceRow);
        tapRow({SettingsScreen::GeneralSection, row});
        clock_.advance(0.5);
        EXPECT_EQ(PreferencesManager::sharedManager().isActivePreferenceWithId(row - SettingsScreen::kFirstPreferenceRow), before);
        EXPECT_EQ(cell({SettingsScreen::GeneralSection, row})->preferenceSwitch()->isOn(), before);
        // The tap selects the row; it must not stay marked when nothing opens.
        EXPECT_FALSE(screen_->tableViewContent()->indexPathForSelectedRow().has_value());
    }
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(loggedEvents().isEmpty());
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

// ---- Rows that open a screen --------------------------------------------------------------------

struct OpenCase
{
    const char *name;
    bool registered;
    IndexPath row;
    // The screens differ in type while the cases need one type, so each case carries its check as
    // a function, made by is<T>().
    std::function<bool(kit::ViewController *)> isExpected;
};
void PrintTo(const OpenCase &row, std::ostream *out) { *out << row.name; }

template <class T>
std::function<bool(kit::ViewController *)> is()
{
    // True for T and its subclasses, and false for null, since a dynamic_cast of null gives null.
    return [](kit::ViewController *screen) { return dynamic_cast<T *>(screen) != nullptr; };
}

class SettingsRows : public SettingsScreenTest, public ::testing::WithParamInterface<OpenCase> {};

// Stops the clock half-way through the transition to catch the slide, then lets it end, and at
// last closes the opened screen to see that the settings are free again.
TEST_P(SettingsRows, OpenTheirScreenSlidingInFromTheRight)
{
    const OpenCase &row = GetParam();
    if (row.registered)
        registerAccount();
    open();
    // After open(), so that the events looked at below are those of the tap.
    kit::Analytics::shared().clearRecord();
    tapRow(row.row);
    clock_.advance(TransitionAnimator::kDuration / 2);
    kit::ViewController *opened = screen_->presentedViewController();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(row.isExpected(opened));
    // The settings screen itself supplies the transition, so it has to be set as the delegate for
    // the slide to happen.
    EXPECT_EQ(opened->transitioningDelegate(), screen_.get());
    // Half-way the new screen is on its way in from the right.
    const double x = opened->view()->layer()->presentation().position.x() - opened->view()->bounds().width() / 2;
    // `x` is the left edge as shown, the centre less half the width. A screen put up without a
    // slide would already be at 0 and one that had not started at the full width; a point of
    // margin at both ends rules these out.
    EXPECT_GT(x, 1);
    EXPECT_LT(x, kit::Device::screenSize().width() - 1);
    // A whole duration is more than the half still missing, so the slide has surely ended.
    clock_.advance(TransitionAnimator::kDuration);
    EXPECT_DOUBLE_EQ(opened->view()->frame().x(), 0);
    EXPECT_FALSE(screen_->tableViewContent()->indexPathForSelectedRow().has_value());

    // Applies to the guest's account row alone: it must open on sign-up, and report back to the
    // settings screen.
    if (auto *account = dynamic_cast<AccountViewController *>(opened)) {
        EXPECT_TRUE(account->signUp());
        EXPECT_EQ(account->delegate(), screen_.get());
    }
    // Checked in both directions: the event is expected for this row and must be absent for the
    // others.
    const bool moreApps = row.row == IndexPath{SettingsScreen::OtherSection, SettingsScreen::MoreAppsRow};
    EXPECT_EQ(loggedEvents().contains(QStringLiteral("Settings: More apps")), moreApps);
    // Closes with the animation, so the way back through the delegate is exercised as well.
    screen_->dismissViewController(true);
    clock_.advance(1);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
}

// The first row of the account section appears twice, as it leads to a different screen for a
// guest and for a registered learner.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsRows,
    ::testing::Values(OpenCase{"account_of_a_guest", false, {0, 0}, is<AccountViewController>()},
                      OpenCase{"profile_of_a_learner", true, {0, 0}, is<ProfileViewController>()},
                      OpenCase{"language", false, {1, 0}, is<ChooseLangViewController>()},
                      OpenCase{"reminders", false, {1, 1}, is<NotificationsViewController>()},
                      OpenCase{"more_apps", false, {2, SettingsScreen::MoreAppsRow}, is<MoreAppsViewController>()},
                      OpenCase{"resources", false, {2, SettingsScreen::ResourcesRow}, is<CategoriesResourcesViewController>()},
                      OpenCase{"about", false, {2, SettingsScreen::AboutRow}, is<AboutViewController>()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SettingsScreenTest, TheReviewRowOpensTheStoresReviewPageOfTheApp)
{
    open();
    tapRow({SettingsScreen::OtherSection, SettingsScreen::ReviewRow});
    clock_.advance(0.5);
    ASSERT_EQ(opened_.size(), 1);
    // Compared in encoded form, so that the plus sign and the other characters of the query are
    // checked as they are handed over.
    EXPECT_EQ(opened_.first().toString(QUrl::FullyEncoded),
              QStringLiteral("https://zentra.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                             "?id=0000000000&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8"));
    // The page opens outside the app; the settings stay as they were.
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_TRUE(screen_->isVisible());
}

// ---- Feedback mail ------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, TheFeedbackMailGoesToSupportWithTheTargetLanguageInItsSubject)
{
    open();
    tapRow({SettingsScreen::OtherSection, SettingsScreen::FeedbackRow});
    // No time is advanced after the tap: the mail is handed over while the tap is handled.
    ASSERT_EQ(opened_.size(), 1);
    const QUrl mail = opened_.first();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("support@zentra.example"));
    const QUrlQuery query(mail);
    // The subject ends with the name of the target language, here German.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Zentra: German"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // Builds a second form with the default topics and compares with its text, so the test does
    // not repeat the wording of the mail.
    const auto form = CTFeedbackViewController::controllerWithTopics(CTFeedbackViewController::defaultTopics(),
                                                                     CTFeedbackViewController::defaultLocalizedTopics());
    // Line breaks in the body of a mailto URL are written as CR LF, so the form's plain newlines
    // are converted before comparing.
    EXPECT_EQ(body, form->mailBody().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    EXPECT_FALSE(body.contains(QLatin1Char('<'))) << "plain text";
}

// How the mail ends, and what the screen does then.
enum class MailEnd { Cancelled, TakenByTheMailProgram, NoMailProgramTookIt, CannotSend };
struct MailCase
{
    const char *name;
    MailEnd end;
    // Whether the settings screen goes away by itself. A failed hand-off closes it too, and tells
    // of it in an alert.
    bool closes;
    // A null string means that no alert is expected.
    QString alertTitle;
    QString alertButton;
};
void PrintTo(const MailCase &row, std::ostream *out) { *out << row.name; }

class FeedbackMail : public SettingsScreenTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(FeedbackMail, ClosesTheScreenUnlessCancelledOrUnsendable)
{
    const MailCase &row = GetParam();
    if (row.end == MailEnd::CannotSend)
        open<SettingsWithoutMail>();
    else
        open();
    // Set before the tap, as the handler reads it when the mail is opened.
    openerAccepts_ = row.end != MailEnd::NoMailProgramTookIt;
    if (row.end == MailEnd::Cancelled)
        // The desktop's mail hand-off never reports a cancel; the platform's composer does.
        screen_->mailComposeControllerDidFinish(kit::MailComposer::Result::Cancelled, QString());
    else
        tapRow({SettingsScreen::OtherSection, SettingsScreen::FeedbackRow});
    clock_.advance(1);

    // One URL whenever the hand-off was tried, even if no program took it. A cancel told directly
    // to the screen and a device that cannot send never reach the opener.
    EXPECT_EQ(opened_.size(), row.end == MailEnd::TakenByTheMailProgram || row.end == MailEnd::NoMailProgramTookIt ? 1 : 0);
    // Asks the host, as a closed settings screen leaves it with nothing presented.
    EXPECT_EQ(host_->presentedViewController() == nullptr, row.closes);
    const auto alert = onlyAlert();
    if (row.alertTitle.isNull()) {
        EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
        // The checks below need an alert, so the cases without one end here.
        return;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), row.alertTitle);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), row.alertButton);
    // The text for a device without mail is the app's own and can be compared; for a failed
    // hand-off it is enough that some description is given.
    if (row.end == MailEnd::CannotSend)
        EXPECT_EQ(alert->message(), QStringLiteral("This device is not set up to send email."));
    else
        EXPECT_FALSE(alert->message().isEmpty()) << "the failure's own description";
}

// Alert and closing are independent: a failure alerts and closes, a device that cannot send alerts
// and stays, a cancel stays without a word.
INSTANTIATE_TEST_SUITE_P(
    Ends, FeedbackMail,
    ::testing::Values(MailCase{"cancelled_stays", MailEnd::Cancelled, false, QString(), QString()},
                      MailCase{"saved_closes", MailEnd::TakenByTheMailProgram, true, QString(), QString()},
                      MailCase{"failed_tells_and_closes", MailEnd::NoMailProgramTookIt, true, "Something went wrong", "Close"},
                      MailCase{"cannot_send_tells_and_stays", MailEnd::CannotSend, false, "Can't send email", "OK"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Connect button -----------------------------------------------------------------------------

TEST_F(SettingsScreenTest, AGuestWithoutASavedCredentialGetsTheAccountScreenOnItsSignUpTab)
{
    open();
    driver_->tap(screen_->buttonConnect());
    // The screen does not come up within the tap, so the work started by it has to end first; the
    // second below covers the presentation.
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    auto *account = dynamic_cast<AccountViewController *>(screen_->presentedViewController());
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->signUp());
    EXPECT_EQ(account->delegate(), screen_.get());
    EXPECT_EQ(account->transitioningDelegate(), nullptr) << "no slide for this one";
    // Taken down without animation, to have the settings in front again before the log-in is
    // played.
    account->dismissViewController(false);
    clock_.advance(0.5);

    // A log-in or sign-up told back: the top section and the account row follow at once.
    registerAccount();
    // Calls the delegate method by hand, in place of the account screen. The account was changed
    // just before, because the settings read the current user at this call.
    screen_->didLogIn();
    EXPECT_EQ(screen_->lblUserName()->text(), QStringLiteral("Mira Holt"));
    EXPECT_EQ(screen_->buttonConnect()->titleForState(kit::Control::Normal), QStringLiteral("Sign out"));
    SettingsScreen::Cell *row = cell({0, 0});
    EXPECT_EQ(row->label()->text(), QStringLiteral("Profile"));
    EXPECT_FALSE(row->pictureView()->isHidden());
}

TEST_F(SettingsScreenTest, SigningOutSyncsFirstThenMakesTheFirstRunScreenTheRootAndClearsTheTutorialFlag)
{
    // Before the report is saved and the screen opened; it also empties the list of received
    // requests, so the sync counted below belongs to the sign-out.
    registerAccount();
    // A report not sent yet: the sign-out syncs it with the server before it asks.
    BugReport report;
    report.setMessage(QStringLiteral("the answer was right"));
    QImage screenshot(8, 6, QImage::Format_RGB32);
    screenshot.fill(Qt::red);
    report.setScreenshot(screenshot);
    // Stored on the device only, which leaves something to send at the sync.
    ASSERT_TRUE(report.saveObject());
    open();

    driver_->tap(screen_->buttonConnect());
    // The alert follows the answer of the server, so the test lets clock and work go on until it
    // appears instead of waiting a fixed time.
    ASSERT_TRUE(settleOn(clock_, [&] { return onlyAlert() != nullptr; }));
    // By the time the question is shown the sync has been sent, and once only.
    EXPECT_EQ(requestsTo(QStringLiteral("user/sync")).size(), 1);
    auto alert = onlyAlert();
    EXPECT_EQ(alert->title(), text("APP_QUIT"));
    // Kept for later: the alert has two buttons, so 1 - cancel is the other one, whichever side
    // cancel is on (0 gives 1, 1 gives 0).
    const int cancel = alert->cancelButtonIndex();
    driver_->tap(alert->buttonView(cancel));
    clock_.advance(1);
    EXPECT_TRUE(Util::isTutorialCompleted()) << "cancelled: nothing changes";
    EXPECT_EQ(window_->rootViewController(), host_.get());
    EXPECT_TRUE(manager().isUserLoggedInDoviri());

    // After the cancel the same button must work again, with a new alert that has to be fetched
    // anew.
    driver_->tap(screen_->buttonConnect());
    ASSERT_TRUE(settleOn(clock_, [&] { return onlyAlert() != nullptr; }));
    alert = onlyAlert();
    driver_->tap(alert->buttonView(1 - cancel));
    clock_.advance(2);
    EXPECT_FALSE(Util::isTutorialCompleted());
    // The whole window has changed over: the first-run screen is its root, where the cancel had
    // left the host.
    EXPECT_NE(dynamic_cast<StartChooseLangViewController *>(window_->rootViewController()), nullptr);
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
}

// ---- Screenshots --------------------------------------------------------------------------------

class SettingsLooks : public SettingsScreenTest, public ::testing::WithParamInterface<Device> {};

TEST_P(SettingsLooks, GuestAndRegistered)
{
    // Puts the guest on the server first; registerAccount() further down then finds the user
    // uploaded and turns that same account into a registered one.
    registerGuest(1, 2);
    open(GetParam());
    shoot(QStringLiteral("guest"), GetParam());
    registerAccount();
    // The open screen was built for the guest, so a new one is needed to show the registered
    // learner.
    reopen();
    shoot(QStringLiteral("registered"), GetParam());
    // Content height less visible height is the offset at which the last row touches the bottom:
    // 900 of content in a view of 600 gives 300.
    screen_->tableViewContent()->setContentOffset(
        QPointF(0, screen_->tableViewContent()->contentSize().height() - screen_->tableViewContent()->bounds().height()), false);
    clock_.advance(0.1);
    shoot(QStringLiteral("registered-bottom"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Devices, SettingsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
