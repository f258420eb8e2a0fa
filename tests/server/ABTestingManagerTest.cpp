#include "server/ABTestingManager.h"

#include <gtest/gtest.h>

struct DefaultCase { const char *name; qint32 id; bool active; };
class ABTestDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(ABTestDefaults, WithoutRecordsOnlyTheBuiltInTestsAreActive)
{
    auto &manager = ABTestingManager::sharedManager();
    manager.clearTestRecords();
    EXPECT_EQ(manager.isActiveABTestWithId(GetParam().id), GetParam().active);
    EXPECT_TRUE(manager.getStringForABTestWithId(GetParam().id).isNull());
}

INSTANTIATE_TEST_SUITE_P(Ids, ABTestDefaults, ::testing::Values(
    DefaultCase{"test_1", 1, true}, DefaultCase{"test_3", 3, true}, DefaultCase{"test_6", 6, true},
    DefaultCase{"test_23", 23, true}, DefaultCase{"test_8", 8, false}, DefaultCase{"device_recogniser_20", 20, false},
    DefaultCase{"zero", 0, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ABTestingManager, ReceivedRecordsDecideOverTheDefaults)
{
    auto &manager = ABTestingManager::sharedManager();
    manager.setTestRecords({{1, {false, QString()}}, {20, {true, QString()}}, {14, {true, QStringLiteral("http://127.0.0.1:9/x")}}});
    EXPECT_FALSE(manager.isActiveABTestWithId(1));
    EXPECT_TRUE(manager.isActiveABTestWithId(20));
    EXPECT_TRUE(manager.isActiveABTestWithId(3)) << "no record for 3: its default stands";
    EXPECT_EQ(manager.getStringForABTestWithId(14), QStringLiteral("http://127.0.0.1:9/x"));
    EXPECT_TRUE(manager.getStringForABTestWithId(20).isNull());
    manager.clearTestRecords();
    EXPECT_TRUE(manager.isActiveABTestWithId(1));
}
