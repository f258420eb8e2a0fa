#pragma once

// The leaderboard screens against the local server and its seeded players: the built sample
// course, a registered guest in Germany learning Korean, and a window of the device class asked
// for. Replies arrive through the event loop; the waits step the virtual clock.

#include "server/LocalServerTest.h"

#include "progress/views/LeaderboardTableViewController.h"
#include "server/User.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"

#include <QUrlQuery>
#include <memory>

namespace leaderboardtest {

using Device = kit::Device::Class;

class LeaderboardScreenFixture : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        MultiLang::loadActiveTargetLanguages();
        // Seeded German players learn Korean every month.
        MultiLang::setTargetLanguage(LanguageTable::kKorean);
        registerGuest(1, LanguageTable::kKorean);
        manager().currentUser()->setCountry(QStringLiteral("DE"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForPendingWork(clock_));
        root_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The controller as the window's root, on screen.
    void openWindow(const std::shared_ptr<kit::ViewController> &root, Device device)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = root;
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        clock_.advance(0);
    }

    // Lets every request end and every animation run out, and what the last steps asked for
    // answer too.
    void settleDown()
    {
        advance(clock_, 2);
        ASSERT_TRUE(waitForPendingWork(clock_));
    }

    // Waits until the list has taken in its answer (stored on the writer queue, then handed to
    // the main queue) and its rows have slid in.
    void waitForRows(LeaderboardTableViewController *list)
    {
        ASSERT_TRUE(settleOn(clock_, [&] { return list->isWebDataLoaded(); }));
        clock_.advance(1);
    }

    // The queries of the player leaderboards the server was asked for, oldest first.
    QList<QUrlQuery> playerQueries()
    {
        QList<QUrlQuery> queries;
        for (const QJsonObject &request : requestsTo(QStringLiteral("leaderboard/users")))
            queries << QUrlQuery(request.value(QStringLiteral("query")).toString());
        return queries;
    }
    // Those of one scope ("country", "global" or "friends").
    QList<QUrlQuery> playerQueries(const QString &scope)
    {
        QList<QUrlQuery> queries;
        for (const QUrlQuery &query : playerQueries())
            if (query.queryItemValue(QStringLiteral("scope")) == scope)
                queries << query;
        return queries;
    }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
};

} // namespace leaderboardtest
