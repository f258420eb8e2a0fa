// The about screen and the speech licence text: one untranslated entry in every mother language
// (right-aligned for the right-to-left ones), the licence text fetched from the local server, an
// empty page and one log line when it cannot be fetched; screenshots of both on every device.

#include "server/LocalServerTest.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"

#include "settings/AboutViewController.h"
#include "settings/NuanceEULAViewController.h"
#include "store/MultiLang.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/text/TextView.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

// Runs the about screen and the licence screen it presents against a local server, on a clock the
// tests move by hand. The fixture presents the about screen over a host, and a tap on its single
// entry presents the licence, whose text arrives some time after the screen does. Tests therefore
// wait for a visible result, either the text or the failure's log line, before they check anything
// else. The parameterized fixtures reuse the same steps for failed fetches and for screenshots per
// device.
const QString kLicencePath = QStringLiteral("/nuance_eula.txt");
// Has to match the logged wording, since the failure test both waits for this line and counts it.
const QString kFailureLine = QStringLiteral("SETTINGS: the speech licence text could not be loaded");

class AboutScreenTest : public servertest::LocalServerTest, protected ScreenWindow
{
protected:
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        useAppResources();
        // The language test reads its list of ids from what is loaded here.
        MultiLang::loadActiveMotherLanguages();
    }
    void TearDown() override
    {
        // The test's own reference to the screen goes before the window closes, and the clock then
        // runs on for a second so that work still scheduled can finish before the server's
        // teardown.
        about_.reset();
        closeWindow();
        clock_.advance(1);
        // The language test leaves the last id of its loop selected, so language 1 is put back for
        // the tests that follow.
        MultiLang::setMotherLanguage(1);
        servertest::LocalServerTest::TearDown();
    }

    // The about screen presented over a host, as the settings screen presents it.
    void open(Device device = Device::Phone)
    {
        openWindow(device);
        about_ = std::make_shared<AboutViewController>();
        host_->presentViewController(about_, false);
        clock_.advance(0.5);
    }

    // Null when the row has no cell on screen or its text label is of another class, so callers
    // assert the result before using it.
    kit::Label *entryLabel(int row = 0) const
    {
        kit::TableViewCell *cell = about_->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, row});
        return cell ? qobject_cast<kit::Label *>(cell->textLabel()) : nullptr;
    }

    // Taps the entry and returns the licence screen it presented.
    NuanceEULAViewController *openLicence()
    {
        driver_->tap(about_->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
        clock_.advance(0.5);
        // Null when nothing was presented or another kind of screen was, which the callers assert.
        return qobject_cast<NuanceEULAViewController *>(about_->presentedViewController());
    }

    // Replaced by each open(), so a test that opens several times sees the latest screen here.
    std::shared_ptr<AboutViewController> about_;
};

TEST_F(AboutScreenTest, OneUntranslatedEntryInEveryMotherLanguageRightAlignedForRightToLeft)
{
    const std::optional<QList<qint64>> mothers = MultiLang::getMotherLanguageIds();
    ASSERT_TRUE(mothers);
    ASSERT_GE(mothers->size(), 30);
    // Ids of the mother languages whose entry is expected on the right; the rest of the list is
    // expected on the left.
    const QList<qint64> rightToLeft{22, 23, 30};
    for (qint64 mother : *mothers) {
        // Adds the language id to any failure message, since all languages run inside one test.
        SCOPED_TRACE(mother);
        // Set before open(), so that the screen is built in this language.
        MultiLang::setMotherLanguage(mother);
        open();
        EXPECT_EQ(about_->tableView()->numberOfSections(), 1);
        EXPECT_EQ(about_->tableView()->numberOfRowsInSection(0), 1);
        kit::Label *entry = entryLabel();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->text(), QStringLiteral("Nuance"));
        EXPECT_EQ(entry->textAlignment(), rightToLeft.contains(mother) ? kit::TextAlignment::Right : kit::TextAlignment::Left);
        EXPECT_EQ(about_->lblTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("SETTING_ABOUT")));
    }
}

TEST_F(AboutScreenTest, TheEntryOpensTheLicenceTextFromTheLocalServerAndBothClose)
{
    open();
    NuanceEULAViewController *licence = openLicence();
    ASSERT_TRUE(licence);
    // The text is empty until the reply is in, so the clock is moved until it appears.
    ASSERT_TRUE(settleOn(clock_, [&] { return !licence->webViewEULA()->text().isEmpty(); }));
    EXPECT_TRUE(licence->webViewEULA()->text().startsWith(QStringLiteral("SPEECH RECOGNITION LICENCE")));
    EXPECT_TRUE(licence->webViewEULA()->text().contains(QStringLiteral("4. Using spoken answers means agreeing to these terms.")));
    EXPECT_FALSE(licence->webViewEULA()->isEditable());
    EXPECT_EQ(requestsTo(kLicencePath).size(), 1);

    driver_->tap(licence->buttonClose());
    clock_.advance(1);
    // Closing the licence uncovers the about screen, which must still be there to be closed in
    // turn.
    EXPECT_FALSE(about_->presentedViewController());
    driver_->tap(about_->btnClose());
    clock_.advance(1);
    EXPECT_FALSE(host_->presentedViewController());
}

// A licence text that cannot be fetched leaves an empty page and one log line.
struct FailureCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *fault; // nullptr: no connection at all
};

class LicenceFailure : public AboutScreenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LicenceFailure, ShowsAnEmptyPageAndLogsOneLine)
{
    const FailureCase &row = GetParam();
    if (row.fault) {
        // The fault has to outlast the second request: with a count of 1 that one would be
        // answered normally and the page would fill.
        const int times = QByteArray(row.fault) == "drop-after-commit" ? 2 : 1; // the network layer asks once more
        ASSERT_TRUE(server().setFault(kLicencePath, QString::fromLatin1(row.fault), times));
    } else {
        Util::setInternetConnectionActive(false);
    }
    // Capturing starts before the screen opens so that the line cannot be missed.
    LogCapture log;
    open();
    NuanceEULAViewController *licence = openLicence();
    ASSERT_TRUE(licence);
    // An empty page proves nothing by itself, because it is also empty while loading; the log line
    // tells that the fetch has ended.
    ASSERT_TRUE(settleOn(clock_, [&] { return log.contains(kFailureLine); }));
    EXPECT_TRUE(licence->webViewEULA()->text().isEmpty());
    EXPECT_EQ(log.lines().filter(kFailureLine).size(), 1);
    // Both sides are true only for the offline row; the two server faults must show at least one
    // request.
    EXPECT_EQ(requestsTo(kLicencePath).isEmpty(), row.fault == nullptr) << "nothing is asked without a connection";
}

INSTANTIATE_TEST_SUITE_P(Rows, LicenceFailure,
                         ::testing::Values(FailureCase{"server_error", "status-500"}, FailureCase{"connection_dropped", "drop-after-commit"},
                                           FailureCase{"offline", nullptr}),
                         [](const auto &row) { return std::string(row.param.name); });

class AboutLooks : public AboutScreenTest, public ::testing::WithParamInterface<Device> {};

TEST_P(AboutLooks, TheListAndTheLicence)
{
    const Device device = GetParam();
    // The device's name in the file name keeps one device's pictures from overwriting another's.
    const QString suffix = kit::Device::name(device);
    open(device);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("about-") + suffix)));
    NuanceEULAViewController *licence = openLicence();
    ASSERT_TRUE(licence);
    ASSERT_TRUE(settleOn(clock_, [&] { return !licence->webViewEULA()->text().isEmpty(); }));
    // Gives the screen time to come to rest before the picture is taken.
    clock_.advance(0.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("about-licence-") + suffix)));
}

INSTANTIATE_TEST_SUITE_P(Devices, AboutLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
