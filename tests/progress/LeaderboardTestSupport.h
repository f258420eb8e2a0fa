#pragma once

// A learner registered at the local server whose leaderboards have been loaded and stored, so that
// rows and popups show real stored players, countries and pictures. On the sample course, so the
// languages and their flags are the app's own.

#include "LeaderboardFilterTestSupport.h"
#include "server/LocalServerTest.h"

#include "progress/LeaderboardUser.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Device.h"

namespace leaderboardtest {

class LeaderboardFixture : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        savedDevice_ = kit::Device::current();
        MultiLang::loadActiveTargetLanguages();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForPendingWork(clock_));
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The learner, a guest from Germany learning Korean.
    void registerLearner()
    {
        registerGuest(1, LanguageTable::kKorean);
        MultiLang::setTargetLanguage(LanguageTable::kKorean);
        manager().currentUser()->setCountry(QStringLiteral("DE"));
    }

    // The stored entries the request answered the filter with.
    QList<LeaderboardEntry> load(const LeaderboardFilter &filter)
    {
        QList<LeaderboardEntry> answered;
        bool done = false;
        manager().loadLeaderboardWithFilter(
            filter,
            [&](const LeaderboardFilter &, const QList<LeaderboardEntry> &entries) {
                answered = entries;
                done = true;
            },
            [&](const QString &key, const std::optional<RequestError> &) {
                ADD_FAILURE() << qPrintable(key);
                done = true;
            });
        EXPECT_TRUE(settleOn(clock_, [&] { return done; }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        return answered;
    }

    kit::Device::Class savedDevice_ = kit::Device::Class::Phone;
};

} // namespace leaderboardtest
