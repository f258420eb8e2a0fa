// The list of the maker's other apps against the local server: the stored list shows before the
// reply and the fresh one replaces it; apps of languages not offered are dropped; a row's button
// opens the app's store page; a failed or broken reply keeps what is shown. Screenshots on every
// device.

#include "server/LocalServerTest.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"

#include "settings/MoreAppsTableViewCell.h"
#include "settings/MoreAppsViewController.h"
#include "store/AppInfo.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/screens/AlertView.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
using Screen = MoreAppsViewController;

// Checks the list of other apps from two sources: AppInfo rows already stored on the device, and
// the local server's reply to the request the screen makes as it loads. A test stores rows or sets
// a server fault first, then calls open(), may look at the stored list, and lets the reply in with
// settleReply() before it looks again. Links are caught by a handler that records them in opened_,
// so no browser is involved. The server, the link handler and MultiLang are shared by the tests,
// which is why SetUp() and TearDown() keep to a fixed order.
class MoreAppsTest : public servertest::LocalServerTest, protected ScreenWindow
{
protected:
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        // As the app does at start.
        MultiLang::loadActiveTargetLanguages();
        // Returning true reports the address as opened. The lambda holds this fixture's pointer,
        // so it has to be taken out again in TearDown().
        kit::URLOpener::shared().setHandler([this](const QUrl &url) {
            opened_ << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener is shared and outlives the fixture, whose opened_ the handler would otherwise
        // still write to.
        kit::URLOpener::shared().setHandler(nullptr);
        // Requests still on their way are finished while the screen and server exist. It is an
        // EXPECT, so a failure here doesn't keep the rest of the clean-up from running.
        EXPECT_TRUE(waitForPendingWork(clock_));
        // Running transitions end before their views go.
        clock_.advance(1);
        screen_.reset();
        closeWindow();
        clock_.advance(1);
        servertest::LocalServerTest::TearDown();
    }

    // A failed assertion in here returns from this helper but not from the test that called it.
    // The test then fails as well, usually at its first look at the list.
    static void store(int language, int appId)
    {
        AppInfo app;
        app.setLanguage(language);
        app.setAppId(appId);
        ASSERT_TRUE(app.saveObject());
    }
    // Spanish and English apps stored from an earlier visit, and a Thai one from before Thai was
    // withdrawn.
    static void storeEarlierList()
    {
        // Saved with falling ids, 900, 800, 700, so a list that shows 800 before 900 has been put
        // in order on the way to the screen.
        store(LanguageTable::kSpanish, 900);
        store(LanguageTable::kEnglish, 800);
        store(LanguageTable::kThai, 700);
    }

    // The screen presented over a host, the stored list on it; the request is still on its way.
    void open(Device device = Device::Phone)
    {
        openWindow(device);
        screen_ = std::make_shared<Screen>();
        host_->presentViewController(screen_, false);
        // Lets what is due now run without moving virtual time, so the screen appears with the
        // stored list still on it.
        clock_.advance(0);
        ASSERT_TRUE(screen_->isVisible());
    }
    // Until the server's answer (asked for as the screen loaded) has been taken in and shown.
    void settleReply() { advance(clock_, 0.1); }

    QList<int> shownAppIds() const
    {
        QList<int> ids;
        for (const AppInfo &app : screen_->appsInfo())
            ids << app.appId();
        return ids;
    }
    // The table is scrolled first, because as in UIKit a row out of sight has no cell to hand
    // back. The result is null when there is no such cell, so callers assert it before use.
    MoreAppsTableViewCell *row(int index)
    {
        const kit::IndexPath path{0, index};
        screen_->tableViewApps()->scrollToRowAtIndexPath(path, kit::TableView::ScrollPosition::Middle, false);
        clock_.advance(0.05);
        return qobject_cast<MoreAppsTableViewCell *>(screen_->tableViewApps()->cellForRowAtIndexPath(path));
    }
    // The apps the server offers: one per offered target language, app id 1460000000 + language.
    static QList<int> serverAppIds()
    {
        // Built in rising order of language and therefore of app id, the order in which the screen
        // lists its apps. Language 2, if offered, gives 1460000002.
        QList<int> ids;
        for (int language = 1; language <= 35; ++language)
            if (MultiLang::isTargetLanguageActive(language))
                ids << 1460000000 + language;
        return ids;
    }

    QList<QUrl> opened_;
    std::shared_ptr<Screen> screen_;
};

TEST_F(MoreAppsTest, TheStoredListShowsBeforeTheReplyAndTheFreshOneReplacesIt)
{
    storeEarlierList();
    open();
    EXPECT_EQ(shownAppIds(), (QList<int>{800, 900})) << "stored, by app id, without the Thai app";
    EXPECT_EQ(screen_->labelHeaderTitle()->text(), QStringLiteral("More apps"));
    // Row 0 is English because its app id, 800, is the lower of the two left.
    MoreAppsTableViewCell *english = row(0);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->labelAppName()->text(), QStringLiteral("English"));
    EXPECT_EQ(english->buttonRedirect()->titleForState(kit::Control::Normal), QStringLiteral("Free"));
    EXPECT_EQ(english->buttonRedirect()->layer()->backgroundColor(), QColor(48, 191, 88));
    // This check and the next make sure there really is a picture; otherwise the comparison after
    // them might hold between two missing ones.
    EXPECT_FALSE(kit::Image::pathForNamed(QStringLiteral("english")).isEmpty()) << "the language's app icon is among the app's art";
    EXPECT_FALSE(english->imageViewIcon()->image().isNull());
    EXPECT_TRUE(english->imageViewIcon()->image() == kit::Image::named(QStringLiteral("english")));
    EXPECT_DOUBLE_EQ(english->frame().height(), 80);
    MoreAppsTableViewCell *spanish = row(1);
    ASSERT_NE(spanish, nullptr);
    EXPECT_EQ(spanish->labelAppName()->text(), QStringLiteral("Spanish"));
    EXPECT_GT(spanish->backgroundColor().alpha(), 0) << "odd rows are shaded";

    settleReply();
    EXPECT_EQ(shownAppIds(), serverAppIds()) << "the server's Thai app is dropped";
    // The table is asked as well as the model, so a list replaced without a reload of its rows
    // would be noticed.
    EXPECT_EQ(screen_->tableViewApps()->numberOfRowsInSection(0), serverAppIds().size());
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

TEST_F(MoreAppsTest, EveryOfferedLanguageHasItsAppIconOnEveryDevice)
{
    for (const Device device : {Device::Phone, Device::Pad}) {
        kit::Device::setCurrent(device);
        // Emptied after the device is switched, so an icon found for the phone isn't handed out
        // again for the pad.
        kit::Image::clearCache();
        for (int language = 1; language <= 35; ++language) {
            if (!MultiLang::isTargetLanguageActive(language))
                continue;
            const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
            // Asserted because the icon's name is read through this optional on the next line.
            ASSERT_TRUE(info.has_value()) << language;
            EXPECT_FALSE(kit::Image::named(info->countryAppIconName).isNull()) << language << " " << kit::Device::name(device).toStdString();
        }
    }
}

TEST_F(MoreAppsTest, TheNamesFollowTheMotherLanguage)
{
    // With a single stored app, row 0 is known to be Spanish whatever its name turns out to be.
    store(LanguageTable::kSpanish, 900);
    MultiLang::setMotherLanguage(2);
    open();
    MoreAppsTableViewCell *spanish = row(0);
    ASSERT_NE(spanish, nullptr);
    EXPECT_EQ(spanish->labelAppName()->text(), MultiLang::localizedStringForKey(QStringLiteral("LANGUAGE_SPANISH")));
    // The check above would also pass if the lookup fell back to English; this one makes sure the
    // name has changed.
    EXPECT_NE(spanish->labelAppName()->text(), QStringLiteral("Spanish"));
}

TEST_F(MoreAppsTest, TheFreeButtonOpensTheStorePageOfThatApp)
{
    storeEarlierList();
    open();
    // Row 1 is the app with id 900, as 800 sorts before it, and the same 900 must come back in the
    // address opened below.
    MoreAppsTableViewCell *spanish = row(1);
    ASSERT_NE(spanish, nullptr);
    driver_->tap(spanish->buttonRedirect());
    clock_.advance(0.1);
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_.first().toString(), QStringLiteral("https://zentra.example/store/app/id900"));
}

struct FaultCase
{
    // Names the test, so it takes underscores where the server's fault names use hyphens, which
    // gtest doesn't accept in a test name.
    const char *name;
    const char *fault;
    QJsonObject body; // the reply's body for the fault "reply"
};
// Makes gtest print a case by its name in messages, in place of the raw bytes of the struct.
void PrintTo(const FaultCase &row, std::ostream *out) { *out << row.name; }

class MoreAppsFaults : public MoreAppsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MoreAppsFaults, KeepTheStoredListWithoutAMessage)
{
    storeEarlierList();
    QJsonObject options;
    // The option is left out for the faults that carry no body of their own.
    if (!GetParam().body.isEmpty())
        options.insert(QStringLiteral("body"), GetParam().body);
    // More than once: the network layer sends a GET again after a dropped connection.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/data/apps-info"), QString::fromLatin1(GetParam().fault), 3, options));
    open();
    settleReply();
    // The same two apps that were stored beforehand: a bad reply neither empties the list nor
    // changes its order.
    EXPECT_EQ(shownAppIds(), (QList<int>{800, 900}));
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

// The last case is well-formed JSON whose "apps" is a string where a list belongs, so it gets past
// the parser and has to be turned down by the code that reads the entries.
INSTANTIATE_TEST_SUITE_P(
    Replies, MoreAppsFaults,
    ::testing::Values(FaultCase{"status_500", "status-500", {}}, FaultCase{"not_json", "invalid-json", {}},
                      FaultCase{"dropped", "drop-after-commit", {}}, FaultCase{"empty_body", "empty-body", {}},
                      FaultCase{"application_error", "application-error", {}},
                      FaultCase{"apps_not_a_list", "reply", QJsonObject{{"apps", "none"}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MoreAppsTest, EntriesOfLanguagesNotOfferedOrWithoutAWholeIdAreSkipped)
{
    // Of these eight entries two survive: language 17 with app 44 and Spanish with app 33. The
    // list then shows 33, 44, sorted by app id and not in the order of the reply. The id
    // 5000000000 is a whole number but lies above 2147483647, the largest 32-bit int.
    const QJsonArray apps{QJsonObject{{"language_id", 4}, {"app_id", "123"}},                     // id as text
                          QJsonObject{{"language_id", 5}, {"app_id", 12.5}},                      // not whole
                          QJsonObject{{"language_id", 2}, {"app_id", 5000000000.0}},              // beyond an int
                          QJsonObject{{"language_id", 3}, {"app_id", -7}},                        // no store id
                          QJsonObject{{"language_id", LanguageTable::kThai}, {"app_id", 66}},     // not offered
                          QJsonObject{{"language_id", "10"}, {"app_id", 55}},                     // language as text
                          QJsonObject{{"language_id", 17}, {"app_id", 44}},
                          QJsonObject{{"language_id", LanguageTable::kSpanish}, {"app_id", 33}}};
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/data/apps-info"), QStringLiteral("reply"), 1,
                                  QJsonObject{{"body", QJsonObject{{"apps", apps}}}}));
    open();
    EXPECT_TRUE(shownAppIds().isEmpty()) << "nothing stored yet";
    settleReply();
    EXPECT_EQ(shownAppIds(), (QList<int>{33, 44}));
    // The skipped entries must not reach the store either, or the next visit would begin with
    // them. A failed read counts as an empty list and so fails the comparison.
    QList<int> stored;
    for (const AppInfo &app : AppInfo::getAllObjects().value_or(QList<AppInfo>()))
        stored << app.appId();
    // Sorted here because the order in which the store returns its rows isn't part of what is
    // tested.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (QList<int>{33, 44}));
}

TEST_F(MoreAppsTest, AScreenClosedBeforeTheReplyHearsNothing)
{
    storeEarlierList();
    open();
    screen_->onCloseClick();
    clock_.advance(1);
    // Once the test gives up its own reference, an expired pointer proves that neither the host
    // nor the waiting request keeps the closed screen alive.
    std::weak_ptr<Screen> gone = screen_;
    screen_.reset();
    EXPECT_TRUE(gone.expired());
    // Makes sure the request did reach the server, so the wait that follows covers a real reply.
    // No expectation comes after it: the test passes if the reply finds no screen and nothing goes
    // wrong.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("data/apps-info")).isEmpty(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(0.1);
}

class MoreAppsLooks : public MoreAppsTest, public ::testing::WithParamInterface<Device> {};

TEST_P(MoreAppsLooks, TheFreshList)
{
    open(GetParam());
    settleReply();
    // An empty list would still give a picture, so the reply is checked before the screenshot is
    // saved.
    ASSERT_FALSE(screen_->appsInfo().isEmpty());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("more-apps-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, MoreAppsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
