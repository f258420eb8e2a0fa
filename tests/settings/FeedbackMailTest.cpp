// The feedback mail's prepared body (device, system, app, languages named in English, versions of
// the app and of the installation, the installation's and the user's ids), the device names, and
// the topics with the one the mail starts on.

#include "server/ServerTestSupport.h"

#include "server/Installation.h"
#include "server/User.h"
#include "settings/CTFeedbackViewController.h"
#include "store/Util.h"

#include "kit/foundation/Bundle.h"

#include <QRegularExpression>
#include <cctype>

namespace {

// A device that names itself as the test says.
class FeedbackOn : public CTFeedbackViewController
{
public:
    // Hands the class's own default topics to the base, so a test has to choose nothing but the
    // machine name.
    explicit FeedbackOn(const QString &machine)
        : CTFeedbackViewController(defaultTopics(), defaultLocalizedTopics())
        , machine_(machine)
    {
    }
    // The body test gives "iPad2,1" here and expects "Device: iPad 2 (W i)", so mailBody() has to
    // take the name through this virtual method and then translate it with the device table.
    QString platform() const override { return machine_; }

private:
    QString machine_;
};

// Gives the mail a known installation and leaves the user to the single test, because a missing
// user is one of the cases.
class FeedbackMailTest : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::ServerTest::SetUp();
        useAppResources();
        // These values differ on purpose from the app's own version 6.0.0 and build 1. A body that
        // mixed up the two sources would show it, since the expected lines are "6.0.0 (5.9.1)" and
        // "1 (590)".
        Installation installation;
        installation.setInstallationId(QStringLiteral("8c1f-installation"));
        installation.setAppVersion(QStringLiteral("5.9.1"));
        installation.setAppBuild(QStringLiteral("590"));
        UserManager::sharedManager().setCurrentInstallation(installation);
    }
    // Replaces the current user with a new one that carries nothing but this id. A test that
    // doesn't call it runs without a user, which is not the same case as a user with an empty id.
    static void setUserId(const QString &id)
    {
        User user;
        user.setUserId(id);
        UserManager::sharedManager().setCurrentUser(user);
    }
    // The fact lines after the three empty ones.
    static QStringList factLines(const QString &body)
    {
        // This has to be EXPECT, because the ASSERT macros return without a value and don't
        // compile in a function that returns a list. After a failure the split below still runs,
        // and the callers' size check catches a wrong layout.
        EXPECT_TRUE(body.startsWith(QStringLiteral("\n\n\n")));
        // Gives nine entries for a correct body: 0 device, 1 system, 2 app, 3 mother, 4 target, 5
        // version, 6 build, 7 installation id, 8 user id. A final line break would add an empty
        // tenth entry and fail the callers' size checks.
        return body.mid(3).split(QLatin1Char('\n'));
    }
};

TEST_F(FeedbackMailTest, TheBodyIsThreeEmptyLinesAndTheFactsWithoutAFinalLineBreak)
{
    setUserId(QStringLiteral("u-4711"));
    // Languages are set by number. The expected texts in these tests pair 1 with English, 2 with
    // German and 4 with Spanish.
    MultiLang::setMotherLanguage(1);
    MultiLang::setTargetLanguage(2);
    // The system version depends on where the test runs, so it is filled in from Util. The rest is
    // literal, which pins the order, the spacing and the missing line break at the end.
    const QString expected = QStringLiteral("\n\n\n"
                                            "Device: iPad 2 (W i)\n"
                                            "iOS: %1\n"
                                            "App: Zentra\n"
                                            "Mother: English\n"
                                            "Target: German\n"
                                            "Version: 6.0.0 (5.9.1)\n"
                                            "Build: 1 (590)\n"
                                            "ID: 8c1f-installation\n"
                                            "User ID: u-4711")
                                 .arg(Util::getSystemVersion());
    // Has to exist before mailBody() runs, since the body is logged during that call.
    LogCapture log;
    EXPECT_EQ(FeedbackOn(QStringLiteral("iPad2,1")).mailBody(), expected);
    EXPECT_TRUE(log.contains(QStringLiteral("FEEDBACK: body: ") + expected));
}

// One case for the body: what goes in (machine, languages, user) and the four lines that depend on
// it.
struct BodyRow
{
    const char *name;
    const char *machine;
    qint64 mother;
    qint64 target;
    const char *userId; // nullptr: no user at all
    const char *device;
    const char *motherLine;
    const char *targetLine;
    const char *userLine;
};

// Adds the parameter through WithParamInterface because the fixture is already a test class;
// TestWithParam would bring in a second ::testing::Test base.
class FeedbackBody : public FeedbackMailTest, public ::testing::WithParamInterface<BodyRow>
{
};

TEST_P(FeedbackBody, NamesTheFacts)
{
    const BodyRow &row = GetParam();
    // A null id skips the call, so there is no user at all, while "" makes a user whose id is
    // empty. Both cases must end in "User ID: n/a".
    if (row.userId)
        setUserId(QString::fromUtf8(row.userId));
    MultiLang::setMotherLanguage(row.mother);
    MultiLang::setTargetLanguage(row.target);
    const QStringList lines = factLines(FeedbackOn(QString::fromUtf8(row.machine)).mailBody());
    // Stops here on a wrong count, because at() below must not be given an index outside the list.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.at(0), QStringLiteral("Device: ") + QString::fromUtf8(row.device));
    EXPECT_EQ(lines.at(3), QString::fromUtf8(row.motherLine));
    EXPECT_EQ(lines.at(4), QString::fromUtf8(row.targetLine));
    EXPECT_EQ(lines.at(8), QString::fromUtf8(row.userLine));
}

// The first row's machine is not in the table and appears unchanged. The last row swaps the
// languages to show that German as mother language doesn't turn the names into "Deutsch" and
// "Englisch".
INSTANTIATE_TEST_SUITE_P(
    Rows, FeedbackBody,
    ::testing::Values(
        BodyRow{"unknown_device_raw", "Pixel9,1", 1, 2, "u-1", "Pixel9,1", "Mother: English", "Target: German", "User ID: u-1"},
        BodyRow{"this_kind_of_machine", "x86_64", 1, 2, "u-1", "Simulator", "Mother: English", "Target: German", "User ID: u-1"},
        BodyRow{"no_user", "iPhone7,2", 1, 2, nullptr, "iPhone 6", "Mother: English", "Target: German", "User ID: n/a"},
        BodyRow{"user_without_id", "iPhone7,2", 1, 2, "", "iPhone 6", "Mother: English", "Target: German", "User ID: n/a"},
        BodyRow{"german_mother_still_english_names", "iPhone7,2", 2, 1, "u-2", "iPhone 6", "Mother: German", "Target: English",
                "User ID: u-2"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FeedbackMailTest, WithAGermanMotherTheTopicsAreGermanButTheMailIsNot)
{
    MultiLang::setMotherLanguage(2);
    MultiLang::setTargetLanguage(4);
    // Proves that the mother language has taken effect on the topics. Without this check, English
    // lines in the mail could also mean that the language was never switched.
    EXPECT_EQ(CTFeedbackViewController::defaultLocalizedTopics().first(), "Frage");
    const QStringList lines = factLines(FeedbackOn(QStringLiteral("iPhone8,1")).mailBody());
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.at(3), "Mother: German");
    EXPECT_EQ(lines.at(4), "Target: Spanish");
    EXPECT_TRUE(lines.at(2).startsWith("App: ")) << "the facts are not translated";
}

TEST_F(FeedbackMailTest, WithoutAnInstallationTheVersionsOfTheAppStillShow)
{
    // Takes away the installation that SetUp stored, so just the app's half of the version line
    // has a source.
    UserManager::sharedManager().setCurrentInstallation(std::nullopt);
    const QStringList lines = factLines(FeedbackOn(QStringLiteral("iPhone8,1")).mailBody());
    ASSERT_EQ(lines.size(), 9);
    // Missing installation values become empty text, with the brackets and the space after the
    // colon kept. The user id differs here: it falls back to "n/a".
    EXPECT_EQ(lines.at(5), "Version: 6.0.0 ()");
    EXPECT_EQ(lines.at(7), "ID: ");
}

TEST_F(FeedbackMailTest, TheMachineIsTheSystemsOwnName)
{
    // Uses the real class and not FeedbackOn, so platform() answers for the machine the test runs
    // on. Its value can't be known here, which is why the checks are for non-empty, without white
    // space, and consistent with the static lookup.
    CTFeedbackViewController mail(CTFeedbackViewController::defaultTopics(), CTFeedbackViewController::defaultLocalizedTopics());
    EXPECT_FALSE(mail.platform().isEmpty());
    EXPECT_FALSE(mail.platform().contains(QRegularExpression(QStringLiteral("\\s"))));
    EXPECT_EQ(mail.platformString(), CTFeedbackViewController::platformString(mail.platform()));
    EXPECT_EQ(mail.appVersion(), "6.0.0");
    EXPECT_EQ(mail.appBuild(), "1");
    EXPECT_EQ(mail.appName(), "Zentra");
    EXPECT_EQ(mail.systemVersion(), Util::getSystemVersion());
}

// Names as the table gives them, the first match winning; anything else as it is.
struct DeviceRow
{
    const char *machine;
    const char *name;
};

// Needs no server or app set-up, because the lookup is a static function from one string to
// another.
class FeedbackDeviceNames : public ::testing::TestWithParam<DeviceRow>
{
};

TEST_P(FeedbackDeviceNames, AreTheTables)
{
    EXPECT_EQ(CTFeedbackViewController::platformString(QString::fromUtf8(GetParam().machine)), QString::fromUtf8(GetParam().name));
}

// The last rows pin the fallback: a name outside the table comes back unchanged, the comparison
// respects case ("IPHONE7,2" is not "iPhone 6"), and an empty name stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FeedbackDeviceNames,
    ::testing::Values(DeviceRow{"iPhone1,1", "iPhone 1G"}, DeviceRow{"iPhone3,1", "iPhone 4"}, DeviceRow{"iPhone3,3", "Verizon iPhone 4"},
                      DeviceRow{"iPhone5,2", "iPhone 5 (GSM+CDMA)"}, DeviceRow{"iPhone7,1", "iPhone 6 Plus"},
                      DeviceRow{"iPod7,1", "iPod touch 6G"}, DeviceRow{"iPod5,1", "iPod Touch 5G"}, DeviceRow{"iPad1,1", "iPad"},
                      DeviceRow{"iPad2,1", "iPad 2 (W i)"}, DeviceRow{"iPad3,3", "iPad-3G (4G)"}, DeviceRow{"iPad4,9", "iPad mini 3"},
                      DeviceRow{"iPad6,8", "iPad Pro"}, DeviceRow{"i386", "Simulator"}, DeviceRow{"x86_64", "Simulator"},
                      // Listed elsewhere in the app, not in this table.
                      DeviceRow{"iPhone3,2", "iPhone3,2"}, DeviceRow{"iPad6,3", "iPad6,3"},
                      DeviceRow{"aarch64", "aarch64"}, DeviceRow{"IPHONE7,2", "IPHONE7,2"}, DeviceRow{"", ""}),
    [](const auto &row) {
        // Test names may hold just letters, digits and underscores, so "iPhone1,1" becomes
        // "iPhone1_1". Two machines that differ in nothing but punctuation would collide and need
        // another scheme.
        std::string name = row.param.machine;
        // The cast matters because isalnum() is undefined for negative values, which a plain char
        // can hold.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // The row with the empty machine name still needs a name of its own, since GoogleTest
        // refuses an empty one.
        return name.empty() ? std::string("empty") : name;
    });

struct TopicRow
{
    const char *name;
    QStringList topics;
    const char *selected;
};

class FeedbackTopics : public ::testing::TestWithParam<TopicRow>
{
};

// The rule under test: with two or more topics the second is chosen, with one that one, with none
// an empty text. From {"Praise", "Blame"} the mail therefore starts on "Blame".
TEST_P(FeedbackTopics, StartOnTheSecondOrTheOnlyOne)
{
    const TopicRow &row = GetParam();
    std::unique_ptr<CTFeedbackViewController> mail = CTFeedbackViewController::controllerWithTopics(row.topics, row.topics);
    EXPECT_EQ(mail->selectedTopic(), QString::fromUtf8(row.selected));
    // Needed beside the comparison above, because a null QString also compares equal to "".
    EXPECT_FALSE(mail->selectedTopic().isNull());
    // Emptying and refilling the list shows that the choice is made anew in both directions and
    // that no old topic survives an empty list.
    mail->setTopics({});
    EXPECT_EQ(mail->selectedTopic(), "");
    mail->setTopics(row.topics);
    EXPECT_EQ(mail->selectedTopic(), QString::fromUtf8(row.selected)) << "each new list chooses again";
}

// GoogleTest evaluates these values while it registers the tests, before a fixture's SetUp has
// run, so defaultTopics() has to work without one.
INSTANTIATE_TEST_SUITE_P(Lists, FeedbackTopics,
                         ::testing::Values(TopicRow{"defaults", CTFeedbackViewController::defaultTopics(), "Feedback"},
                                           TopicRow{"two", {"Praise", "Blame"}, "Blame"},
                                           TopicRow{"only_one", {"Question"}, "Question"},
                                           TopicRow{"empty", {}, ""}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
