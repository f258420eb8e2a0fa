// Where the services are: the deployment's addresses, and one override (code, ZENTRA_SERVER or the
// app's --server option) that moves all of them to another server.
#include "server/ProfilePictureUser.h"
#include "server/ServerAddresses.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Service = ServerAddresses::Service;

// Leaves ZENTRA_SERVER and the override as the test found them.
class AddressesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedEnvironment_ = qgetenv("ZENTRA_SERVER");
        // qgetenv gives an empty array both for an unset variable and for one set to nothing; this
        // flag tells them apart, so that TearDown unsets what was unset.
        hadEnvironment_ = qEnvironmentVariableIsSet("ZENTRA_SERVER");
        // An empty address is a decision for no override, so a ZENTRA_SERVER in the shell that
        // runs the tests does not reach them.
        ServerAddresses::setServerOverride(QUrl());
    }
    void TearDown() override
    {
        if (hadEnvironment_)
            qputenv("ZENTRA_SERVER", savedEnvironment_);
        else
            qunsetenv("ZENTRA_SERVER");
        // Reset gives the decision back to the environment, so it comes after the variable has its
        // old value again.
        ServerAddresses::resetServerOverride();
    }

    QByteArray savedEnvironment_;
    bool hadEnvironment_ = false;
};

struct ServiceRow
{
    const char *name;
    Service service;
};
// GoogleTest finds this by argument-dependent lookup, which needs it in the struct's own
// namespace; without it a failure would print the row's raw bytes.
void PrintTo(const ServiceRow &row, std::ostream *out) { *out << row.name; }

class EveryService : public AddressesTest, public ::testing::WithParamInterface<ServiceRow>
{
};

TEST_P(EveryService, OverrideTakesSchemeHostAndPortAndKeepsThePath)
{
    // Read while SetUp's empty override holds; read after the move, the path check below would
    // compare the moved address with itself.
    const QUrl builtIn = ServerAddresses::address(GetParam().service);
    EXPECT_EQ(builtIn.scheme(), QStringLiteral("https"));
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:4567/a/path/of/its/own"))));
    const QUrl moved = ServerAddresses::address(GetParam().service);
    EXPECT_EQ(moved.scheme(), QStringLiteral("http"));
    EXPECT_EQ(moved.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(moved.port(), 4567);
    EXPECT_EQ(moved.path(), builtIn.path());
    EXPECT_EQ(ServerAddresses::host(GetParam().service), QStringLiteral("127.0.0.1:4567"));
}

// The row names become parts of the test names, which GoogleTest limits to letters, digits and
// underscores, hence picture_store. A service added to the enum is tested here only once it has a
// row.
INSTANTIATE_TEST_SUITE_P(Services, EveryService,
    ::testing::Values(ServiceRow{"api", Service::Api}, ServiceRow{"picture_store", Service::PictureStore},
                      ServiceRow{"facebook_graph", Service::FacebookGraph}, ServiceRow{"google_people", Service::GooglePeople},
                      ServiceRow{"identity_provider", Service::IdentityProvider}, ServiceRow{"chatbot_audio", Service::ChatbotAudio},
                      ServiceRow{"assets", Service::Assets}, ServiceRow{"licence", Service::Licence}),
    [](const auto &row) { return std::string(row.param.name); });

ProfilePictureUser personWithPicture()
{
    ProfilePictureUser person;
    person.setZentraUserId(QStringLiteral("m1"));
    person.setHasPicture(true);
    return person;
}

ProfilePictureUser facebookPerson()
{
    ProfilePictureUser person;
    person.setFacebookId(QStringLiteral("fb7"));
    return person;
}

TEST_F(AddressesTest, AddressesTheAppBuildsMoveWithTheOverride)
{
    const auto none = [](const QString &) {};
    EXPECT_EQ(ServerAddresses::apiURLString(QStringLiteral("user/sync")), QStringLiteral("https://api.zentra.example/v1/ios/user/sync"));

    // An IPv6 host has to keep its brackets in the built strings, or the colon before 8080 could
    // not be told from those of the address.
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://[::1]:8080"))));
    EXPECT_EQ(ServerAddresses::apiURLString(QStringLiteral("user/sync")), QStringLiteral("http://[::1]:8080/v1/ios/user/sync"));
    EXPECT_EQ(personWithPicture().getProfilePictureURLStringWithGoogleCompletion(none),
              QStringLiteral("http://[::1]:8080/zentra-images/profile-pics/m1"));
    EXPECT_EQ(facebookPerson().getProfilePictureURLStringWithGoogleCompletion(none),
              QStringLiteral("http://[::1]:8080/fb7/picture?width=100&height=100"));

    // Back to no override: the deployment's own hosts again.
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl()));
    EXPECT_TRUE(personWithPicture().getProfilePictureURLStringWithGoogleCompletion(none).startsWith(QStringLiteral("https://")));
}

TEST_F(AddressesTest, EnvironmentCountsUntilCodeDecides)
{
    qputenv("ZENTRA_SERVER", "http://127.0.0.1:9");
    // SetUp already decided in code for no override, and that would outrank the variable; the
    // reset makes it count.
    ServerAddresses::resetServerOverride();
    EXPECT_EQ(ServerAddresses::host(Service::Api), QStringLiteral("127.0.0.1:9"));

    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl(QStringLiteral("https://127.0.0.1:10"))));
    EXPECT_EQ(ServerAddresses::host(Service::Api), QStringLiteral("127.0.0.1:10"));
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl()));
    EXPECT_EQ(ServerAddresses::host(Service::Api), ServerAddresses::apiHost()) << "none set in code: none, whatever the environment says";
}

TEST_F(AddressesTest, UnusableEnvironmentValueIsIgnoredWithOneLine)
{
    // Starts before the reset and the lookups, so that the line is caught whichever of them writes
    // it.
    LogCapture log;
    qputenv("ZENTRA_SERVER", "ftp://127.0.0.1:21");
    ServerAddresses::resetServerOverride();
    EXPECT_EQ(ServerAddresses::host(Service::Api), ServerAddresses::apiHost());
    // The second lookup gives the count below its meaning: ignoring the value for two services
    // must still log one line, not one per lookup.
    EXPECT_EQ(ServerAddresses::host(Service::PictureStore), QStringLiteral("pictures.zentra.example"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("ZENTRA_SERVER")).size(), 1) << qPrintable(log.lines().join(QLatin1Char('\n')));
}

struct RefusedRow
{
    const char *name;
    QString address;
};
void PrintTo(const RefusedRow &row, std::ostream *out) { *out << row.name; }

class RefusedOverride : public AddressesTest, public ::testing::WithParamInterface<RefusedRow>
{
};

TEST_P(RefusedOverride, KeepsTheOverrideBefore)
{
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:5000"))));
    QString problem;
    // StrictMode keeps QUrl from repairing the text before the check sees it.
    EXPECT_FALSE(ServerAddresses::setServerOverride(QUrl(GetParam().address, QUrl::StrictMode), &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(ServerAddresses::host(Service::Api), QStringLiteral("127.0.0.1:5000"));
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedOverride,
    ::testing::Values(RefusedRow{"other_scheme", QStringLiteral("ftp://127.0.0.1:21")},
                      RefusedRow{"no_host", QStringLiteral("http://")},
                      RefusedRow{"host_and_port_without_scheme", QStringLiteral("127.0.0.1:8080")},
                      RefusedRow{"file_path", QStringLiteral("/tmp/server")}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
