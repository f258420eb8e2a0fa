#pragma once

// A leaderboard list as its owners set it up, inside a host screen (the screen profile popups open
// over) in a window of a device class, against the local server and its seeded players; a
// registered guest learning Korean from Germany; "now" a fixed day of the app's virtual clock.

#include "server/LocalServerTest.h"
#include "support/Screenshots.h"

#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardUser.h"
#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "server/User.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace leaderboardtabletest {

using Device = kit::Device::Class;

// The screen the popups open over; counts the friends-list reloads it is asked for.
class HostScreen : public kit::ViewController, public FriendsLeaderboardHost
{
public:
    kit::View *popupHostView() const override { return viewIfLoaded(); }
    void updateFriendsLeaderboard() override { ++friendsReloads; }
    int friendsReloads = 0;
};

// What an owner gives a list of a type: category, scope (the leaderboard type is given apart).
struct TableSettings
{
    int category;
    int scope;
};
inline TableSettings settingsFor(int type)
{
    switch (type) {
    case 0:
        return {0, 0};
    case 1:
        return {0, 1};
    case 2:
        return {0, 2};
    default:
        return {1, 2};
    }
}

class LeaderboardTableTest : public servertest::LocalServerTest
{
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        MultiLang::loadActiveTargetLanguages();
        MultiLang::setTargetLanguage(LanguageTable::kKorean);
    }
    void TearDown() override
    {
        table_ = nullptr;
        host_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        LocalServerTest::TearDown();
    }

    // Today on the app's clock; set before anything runs on it.
    static void setNow(const QDateTime &now) { kit::Clock::shared().setVirtual(true, now); }
    void registerLearner(const QString &country = QStringLiteral("DE"))
    {
        registerGuest(1, LanguageTable::kKorean);
        manager().currentUser()->setCountry(country);
    }

    // The list of `type` in a host screen filling the window below a 64-point bar (or only
    // `height` points of it, for the compact style of the result screens); `withHost` false: a
    // result screen, with no screen for profiles.
    LeaderboardTableViewController *open(int type, Device device = Device::Phone, bool withHost = true, double height = 0,
                                         const std::function<void(LeaderboardTableViewController *)> &beforeShown = {})
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<HostScreen>();
        kit::View *root = host_->view();
        root->setBackgroundColor(QColor(24, 44, 66));
        const QSizeF screen = kit::Device::screenSize();
        const double top = 64;
        const double tableHeight = height > 0 ? height : screen.height() - top;
        auto table = std::make_shared<LeaderboardTableViewController>(type, tableHeight);
        const TableSettings settings = settingsFor(type);
        table->setLeaderboardCategory(settings.category);
        table->setLeaderboardScope(settings.scope);
        table->setLeaderboardType(0);
        if (withHost)
            table->setLeaderboardViewController(host_.get());
        host_->addChildViewController(table);
        table->view()->setFrame(QRectF(0, top, screen.width(), tableHeight));
        if (height > 0) {
            // A result screen's leaderboard area, set off from the screen around it.
            auto *area = new kit::View(table->view()->frame());
            area->setBackgroundColor(QColor(0, 140, 150));
            root->addSubview(area);
        }
        root->addSubview(table->view());
        table_ = table.get();
        if (beforeShown)
            beforeShown(table_);
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        // The header's first cross-fades end.
        clock_.advance(1);
        return table_;
    }
    // Steps the header to all time. The local server counts its seeded months back from its own
    // (real) day, so only all-time boards are sure to hold seeded players whatever the day.
    void stepToAllTime()
    {
        table_->buttonRightTapped();
        finishStep();
    }
    // Allows loading and asks for the rows, as a tab tap does.
    void allowAndReload()
    {
        table_->setCanLoadDataFromWeb(true);
        table_->reloadTableData();
    }
    // Until the answer to the list's load has been taken in.
    bool waitForAnswer()
    {
        return settleOn(clock_, [&] { return table_->isWebDataLoaded(); });
    }
    // Lets a header step's slide and push run to their ends.
    void finishStep() { clock_.advance(IOUtilitiesGlobals::getValueByDeviceForPhone(0.3) + 0.6); }

    int rowsShown() const { return table_->tableView()->numberOfRowsInSection(0); }
    // The month texts ("yyyy-MM" or "all-time") of the rows shown.
    QSet<QString> datesShown() const
    {
        QSet<QString> dates;
        if (table_->leaderboardEntries())
            for (const LeaderboardEntry &entry : *table_->leaderboardEntries())
                dates << entry.date();
        return dates;
    }
    // The "date" parameters the server was asked for, oldest first ("" for none).
    QStringList askedDates()
    {
        QStringList dates;
        for (const QJsonObject &request : requestsTo(QStringLiteral("leaderboard/users")))
            dates << QUrlQuery(request.value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("date"));
        return dates;
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<HostScreen> host_;
    LeaderboardTableViewController *table_ = nullptr;
    Device savedDevice_ = Device::Phone;
};

} // namespace leaderboardtabletest
