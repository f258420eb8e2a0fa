// The ready-made alerts: texts in the mother language, one cancel button, nothing shown yet.
#include "store/AlertViewKVXUtilities.h"

#include "store/MultiLang.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using Factory = std::function<std::shared_ptr<kit::AlertView>()>;

struct AlertCase
{
    const char *name;
    // A function rather than a finished alert: the table is filled before the tests run, while the
    // alert must be built after SetUp() has chosen the language.
    Factory make;
    const char *title; // nullptr: no title
    const char *message;
};

class AlertFactoryTest : public ::testing::TestWithParam<AlertCase>
{
protected:
    // The mother language is shared by the whole process, so it is fixed before each case;
    // language 1 gives the English texts in the table.
    void SetUp() override { MultiLang::setMotherLanguage(1); }
};

TEST_P(AlertFactoryTest, GivesTheTextsAndOneOkButtonUnshown)
{
    const AlertCase &c = GetParam();
    const std::shared_ptr<kit::AlertView> alert = c.make();
    ASSERT_NE(alert, nullptr);
    if (c.title)
        EXPECT_EQ(alert->title(), QString::fromUtf8(c.title));
    else
        EXPECT_TRUE(alert->title().isEmpty());
    EXPECT_EQ(alert->message(), QString::fromUtf8(c.message));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("OK"));
    EXPECT_EQ(alert->delegate(), nullptr);
    EXPECT_FALSE(alert->isVisible());
    // The list of visible alerts is checked besides the alert itself, so a factory that showed
    // some other alert would fail too.
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

// A key without a text comes back as the message itself, as NO_SUCH_TEXT_KEY shows, whereas
// TAB_BAR_LESSONS turns into "Lessons".
const AlertCase kAlertCases[] = {
    {"TitleAndMessage", [] { return KVXUtilities::alertViewWithTitle("Saved", "Your words are safe."); }, "Saved",
     "Your words are safe."},
    {"MessageOnly", [] { return KVXUtilities::alertViewWithMessage("Plain words"); }, nullptr, "Plain words"},
    {"LocalizedMessage", [] { return KVXUtilities::alertViewWithLocalizedMessage("TAB_BAR_LESSONS"); }, nullptr, "Lessons"},
    {"KeyWithoutText", [] { return KVXUtilities::alertViewWithLocalizedMessage("NO_SUCH_TEXT_KEY"); }, nullptr,
     "NO_SUCH_TEXT_KEY"},
    {"Error", [] { return KVXUtilities::errorAlertView(); }, nullptr, "Something went wrong. Please try again."},
    {"Internet", [] { return KVXUtilities::internetErrorAlertView(); }, nullptr,
     "No internet connection. Please check your connection and try again."},
    {"FacebookLogIn", [] { return KVXUtilities::facebookLogInErrorAlertView(); }, "No access to Facebook",
     "Allow access to your Facebook account in Settings."},
    {"Success", [] { return KVXUtilities::successAlertView(); }, nullptr, "Done, thank you!"},
};

INSTANTIATE_TEST_SUITE_P(Factories, AlertFactoryTest, ::testing::ValuesIn(kAlertCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(AlertFactoryLanguageTest, TextsFollowTheMotherLanguage)
{
    MultiLang::setMotherLanguage(2);
    const auto alert = KVXUtilities::errorAlertView();
    // The first check ties the message to its key in language 2; the second makes sure this is not
    // simply the English text again.
    EXPECT_EQ(alert->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR"), 2));
    EXPECT_NE(alert->message(), QStringLiteral("Something went wrong. Please try again."));
    // This test has no fixture to reset the language, so it puts it back by hand. The checks above
    // do not end the test when they fail, so this line is still reached.
    MultiLang::setMotherLanguage(1);
}

} // namespace
