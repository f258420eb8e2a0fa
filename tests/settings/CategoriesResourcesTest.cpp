// The category resources screen against the local server's real category archives and its fault
// switches: the list of the sample course's categories, the category that ships with the app, and
// a download behind the progress alert (completed, cancelled, failed).

#include "server/ContentServerTest.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "server/ResourcesDownloader.h"
#include "settings/CategoriesResourcesViewController.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"

#include "kit/controls/ProgressView.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

using Screen = CategoriesResourcesViewController;

// The archive fetched when category 2 is downloaded with target language 1. Faults set on this
// path strike the archive itself, not the category request.
const QString kArchivePath = QStringLiteral("/resources/resources_en_2.zip");

// Runs the screen in a window against the local server. A test calls open() first and then taps
// rows; the helpers below read the screen's alert and bar directly and need it to exist.
class CategoriesResourcesTest : public servertest::ContentServerTest, protected ScreenWindow
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::ContentServerTest::SetUp();
        useAppResources();
        AppServices::install();
        downloads_ = Util::downloadableContentPathFor(QStringLiteral("Downloads"));
    }
    void TearDown() override
    {
        dismissAlerts();
        // A test may end while a slow download is still running, as the one that takes pictures
        // does, or may fail before open() has made a screen.
        if (screen_)
            screen_->resourcesDownloader().cancelDownload();
        // Pending work is drained while the screen still exists, since it may report back to it.
        // The screen is released after that, then the window.
        EXPECT_TRUE(waitForPendingWork(clock_));
        screen_.reset();
        closeWindow();
        clock_.advance(1);
        servertest::ContentServerTest::TearDown();
    }

    // May be called again within a test: each call makes a new window and a new screen. Languages
    // are set before the call, so that the screen is built with them.
    void open(Device device = Device::Phone)
    {
        openWindow(device);
        screen_ = std::make_shared<Screen>();
        host_->presentViewController(screen_, false);
        clock_.advance(0.5);
        // Ends just this helper on failure; the calling test goes on.
        ASSERT_TRUE(screen_->isVisible());
    }
    // Rows count from 0 and the sample categories from 1, so tapRow(1) asks for category 2.
    void tapRow(int row)
    {
        kit::TableView *table = screen_->tableView();
        // The tap goes to a point in the window, so the row has to be scrolled into view first.
        // Its rectangle is then converted out of the table's own coordinates.
        table->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableView::ScrollPosition::Middle, false);
        clock_.advance(0);
        const QRectF rect = table->convertRect(table->rectForRowAtIndexPath(kit::IndexPath::forRow(row, 0)), nullptr);
        driver_->tap(rect.center());
        clock_.advance(0);
    }
    kit::AlertView &alert() const { return *screen_->progressAlert(); }
    double bar() const { return screen_->progressBar()->progress(); }
    // Alerts on screen other than the progress alert.
    QStringList otherAlertMessages() const
    {
        QStringList messages;
        // The progress alert is left out by identity and not by its text, so what remains are the
        // messages that someone else has put up.
        for (const auto &shown : kit::AlertView::visibleAlerts())
            if (shown != screen_->progressAlert())
                messages << shown->message();
        return messages;
    }
    QString picture(int category = 2) const
    {
        // For category 2 this is "resources_en/images/category_background_2.jpg" in the downloads
        // folder, a file that is there once the archive has been unpacked.
        return downloads_ + QStringLiteral("/resources_en/images/category_background_%1.jpg").arg(category);
    }

    QString downloads_;
    std::shared_ptr<Screen> screen_;
};

// ---- The list ----

// Every category of the mother language's table, in table order, whatever is on the device.
TEST_F(CategoriesResourcesTest, EveryCategoryIsListedInTableOrder)
{
    // Marks category 3 as already there for language 1. It must still be listed, and its row must
    // still be enabled like the others.
    ResourcesDownloader::markCategory(3, 1, true);
    open();
    // Read straight from the table without an ORDER BY; the screen has to show the same rows in
    // the same order.
    const SQLRows expected = ZivSQLiteHelper::readFromDBForUser(false, QStringLiteral("SELECT id, name FROM category_de"));
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_GE(expected.size(), 10);
    kit::TableView *table = screen_->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        // Scrolled into view before its label is asked for, as a row off screen need not have one.
        table->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableView::ScrollPosition::Middle, false);
        clock_.advance(0);
        kit::Label *name = screen_->nameLabelForRow(row);
        ASSERT_TRUE(name) << row;
        EXPECT_EQ(name->text(), expected.at(row).value(QStringLiteral("name"))) << row;
        EXPECT_EQ(name->textAlignment(), kit::TextAlignment::Left);
        EXPECT_TRUE(name->isEnabled()) << row;
        EXPECT_EQ(screen_->categoryList().at(row).value(QStringLiteral("id")), expected.at(row).value(QStringLiteral("id")));
    }
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).height(), Screen::kRowHeightPhone);
}

// The alert reads "Cancel" in every interface language, its label in that language; names of a
// right-to-left mother language stand on the right.
TEST_F(CategoriesResourcesTest, EveryMotherLanguageHasAnUntranslatedCancel)
{
    for (const int mother : {1, 2, 4, 5, 14, 17, 22}) {
        // The screen is opened anew for each language, so its texts and alignment are built for
        // the language just set.
        MultiLang::setMotherLanguage(mother);
        open();
        ASSERT_EQ(alert().numberOfButtons(), 1);
        EXPECT_EQ(alert().buttonTitleAtIndex(0), QStringLiteral("Cancel")) << mother;
        EXPECT_EQ(screen_->progressViewLabel()->text(), text("IAP_PLEASE_WAIT")) << mother;
        EXPECT_EQ(alert().contentView()->bounds().size(), QSizeF(280, 100));
        ASSERT_TRUE(screen_->nameLabelForRow(0)) << mother;
        // Of the languages in the list, 22 is the one whose names stand on the right.
        EXPECT_EQ(screen_->nameLabelForRow(0)->textAlignment(), mother == 22 ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    }
}

struct ShippedRow
{
    const char *name;
    int target;
    // Serves twice: as the expected look of the first row and as the answer to whether a tap on it
    // brings up the alert.
    bool firstRowEnabled;
};

class ShippedCategory : public CategoriesResourcesTest, public ::testing::WithParamInterface<ShippedRow>
{
};

// Category 1 of Korean ships with the app: its row is greyed and a tap on it does nothing.
TEST_P(ShippedCategory, TheFirstRowTakesATapOnlyWhenItHasSomethingToDownload)
{
    MultiLang::setTargetLanguage(GetParam().target);
    open();
    kit::Label *first = screen_->nameLabelForRow(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->isEnabled(), GetParam().firstRowEnabled);
    // The second row is the control: it stays enabled for both targets, so the greying belongs to
    // the shipped category alone.
    ASSERT_TRUE(screen_->nameLabelForRow(1));
    EXPECT_TRUE(screen_->nameLabelForRow(1)->isEnabled());

    tapRow(0);
    EXPECT_EQ(alert().isVisible(), GetParam().firstRowEnabled);
    if (GetParam().firstRowEnabled) {
        EXPECT_EQ(screen_->resourcesDownloader().currentCategoryId(), 1);
        // The request goes out after the tap has returned, so the test waits for it and expects
        // exactly one.
        EXPECT_TRUE(settleOn(clock_, [&] { return requestsTo(QStringLiteral("resources/category/1")).size() == 1; }));
    } else {
        EXPECT_EQ(screen_->resourcesDownloader().currentCategoryId(), 0) << "no download started";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ShippedCategory,
                         ::testing::Values(ShippedRow{"korean", 14, false}, ShippedRow{"english", 1, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Downloading ----

TEST_F(CategoriesResourcesTest, ADownloadMovesTheBarThenClosesTheAlert)
{
    // One answer is stretched over 600 ms in 4 pieces. Without this the local download could
    // finish before the bar is seen between empty and full.
    ASSERT_TRUE(server().setFault(kArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 600}, {"pieces", 4}}));
    open();
    tapRow(1);
    ASSERT_TRUE(alert().isVisible());
    EXPECT_EQ(bar(), 0.0);
    ASSERT_TRUE(settleOn(clock_, [&] { return bar() > 0; })) << "the bar follows the download";
    EXPECT_TRUE(alert().isVisible());
    ASSERT_TRUE(settleOn(clock_, [&] { return !alert().isVisible(); }));
    // Waits out the closing animation, so that the list of visible alerts at the end is really
    // empty.
    clock_.advance(kit::AlertView::disappearDuration + 0.05);

    // The bar is back at zero after a completed download as well, ready for the next one.
    EXPECT_EQ(bar(), 0.0);
    EXPECT_TRUE(QFileInfo::exists(picture()));
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    EXPECT_EQ(requestsTo(QStringLiteral("resources/category/2")).size(), 1);
    EXPECT_TRUE(otherAlertMessages().isEmpty()) << "no message";
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

TEST_F(CategoriesResourcesTest, CancelClosesAtOnceAndTheNextDownloadStartsAtZero)
{
    // Three seconds leave ample time to press Cancel while the body is still arriving.
    ASSERT_TRUE(server().setFault(kArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}, {"pieces", 6}}));
    open();
    tapRow(1);
    ASSERT_TRUE(settleOn(clock_, [&] { return bar() > 0; }));
    ASSERT_TRUE(alert().buttonView(0));
    driver_->tap(alert().buttonView(0));

    // The clock has not been advanced since the tap, so the alert must close within the tap itself
    // and not after the download has wound down.
    EXPECT_FALSE(alert().isVisible()) << "closes at once";
    EXPECT_EQ(bar(), 0.0);
    EXPECT_TRUE(screen_->resourcesDownloader().cancelled());
    EXPECT_TRUE(screen_->resourcesDownloader().resourcesDownloadDataTasks().isEmpty());
    // Lets the cancelled work finish and then a second pass, so a late progress report or error
    // message would show in the checks below.
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    EXPECT_EQ(bar(), 0.0);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty()) << "no message";
    // A download broken off halfway must not count as available, or the category would lack its
    // pictures.
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));

    // The fault is spent: the next download runs whole from an empty bar.
    tapRow(1);
    ASSERT_TRUE(alert().isVisible());
    EXPECT_EQ(bar(), 0.0);
    ASSERT_TRUE(settleOn(clock_, [&] { return !alert().isVisible(); }));
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
}

struct FailureRow
{
    const char *name;
    // Decides which request fails: the one for the category or the one for the archive.
    QString faultPath;
    const char *fault;
};
// Lets GoogleTest print a failing case by its name and not as raw bytes.
void PrintTo(const FailureRow &row, std::ostream *out) { *out << row.name; }

class FailedDownload : public CategoriesResourcesTest, public ::testing::WithParamInterface<FailureRow>
{
};

// The downloader shows its one error message; the screen adds none and closes its alert.
TEST_P(FailedDownload, ClosesTheAlertWithoutAMessageOfItsOwn)
{
    // The fault applies to one request, so each case has a single failure to report.
    ASSERT_TRUE(server().setFault(GetParam().faultPath, QLatin1String(GetParam().fault), 1));
    open();
    tapRow(1);
    ASSERT_TRUE(alert().isVisible());
    ASSERT_TRUE(settleOn(clock_, [&] { return !alert().isVisible(); }));
    // The alert may close before the remaining work is done; waiting makes sure that each message
    // is up before they are counted.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(bar(), 0.0);
    // Exactly one entry: a second message from the screen would make the list longer and fail the
    // comparison.
    EXPECT_EQ(otherAlertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedDownload,
                         ::testing::Values(FailureRow{"status_500_on_the_archive", kArchivePath, "status-500"},
                                           FailureRow{"wrong_md5", QStringLiteral("/v1/ios/resources/category/2"), "wrong-md5"},
                                           FailureRow{"truncated_archive", QStringLiteral("/v1/ios/resources/category/2"), "truncated-archive"}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Looks ----

class CategoriesResourcesLooks : public CategoriesResourcesTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(CategoriesResourcesLooks, TheListWithTheAlert)
{
    // Indexed by the enum's number, so the order here has to match that of kit::Device::Class.
    static const char *devices[] = {"phone", "phone4", "pad"};
    const QString device = QString::fromLatin1(devices[int(GetParam())]);
    // With target 14 the first category ships with the app, so the first picture shows a greyed
    // row beside enabled ones.
    MultiLang::setTargetLanguage(14);
    open(GetParam());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("resources-%1").arg(device))));
    // Back to the target whose archive carries the fault, otherwise the tap below would not meet
    // the slow answer.
    MultiLang::setTargetLanguage(1);
    ASSERT_TRUE(server().setFault(kArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}, {"pieces", 6}}));
    tapRow(1);
    ASSERT_TRUE(settleOn(clock_, [&] { return bar() > 0; }));
    // Lets the alert finish appearing before the picture is taken. The slow download keeps it open
    // meanwhile.
    clock_.advance(kit::AlertView::appearDuration + 0.05);
    ASSERT_TRUE(alert().isVisible());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("resources-alert-%1").arg(device))));
    // The pictures are saved but not compared with anything; the row height is the one measure of
    // the layout that is checked here.
    EXPECT_DOUBLE_EQ(screen_->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).height(),
                     GetParam() == Device::Pad ? Screen::kRowHeightPad : Screen::kRowHeightPhone);
}

INSTANTIATE_TEST_SUITE_P(Devices, CategoriesResourcesLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
