// Facebook shares of the user manager against the local server as the graph and the provider: the
// log-in and the publish permission through the provider's flow (its page played by the provider
// browser), the posts as real HTTP.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"

#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/services/FacebookGraph.h"
#include "kit/services/SocialLogin.h"
#include "kit/testing/ProviderBrowser.h"
#include "kit/views/Window.h"
#include "server/Deployment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using kit::FacebookAccount;
using kit::FacebookLoginManager;

const QString kToken = QStringLiteral("tok-share");

class Sharing : public servertest::LocalServerTest
{
protected:
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        useAppResources();
        Deployment::reload(); // the client ids of the app's deployment file
        // A token the local graph knows.
        server().store().run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, expires_at) "
                                            "VALUES ('facebook', ?, '777', '', 'Ada', 4000000000)"),
                             {kToken});
        // Both records are shared by the whole process; cleared here, calls of an earlier test do
        // not count in the checks for an exact list or for none.
        FacebookLoginManager::record().clearRecord();
        kit::FacebookGraph::shared().clearRecord();
        // Alerts show in the key window.
        window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        screen_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Alerts and the indicator are taken down while their window still exists, and the tenth
        // of a second on the virtual clock lets that finish before the screen and window go.
        dismissAlerts();
        Util::hideIndicator();
        clock_.advance(0.1);
        screen_.reset();
        window_.reset();
        Deployment::reload();
        servertest::LocalServerTest::TearDown();
    }

    static void logIn(const QStringList &permissions)
    {
        // Sets the logged-in state directly, without the provider's flow, so the login manager's
        // record stays empty and later entries come from the share itself. The permissions passed
        // decide whether a share must ask for publish_actions first.
        FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{kToken, permissions, QStringLiteral("777")});
        FacebookAccount::setCurrentProfile(FacebookAccount::Profile{QStringLiteral("777"), QStringLiteral("Ada")});
    }

    // The posts the local graph kept: edge and fields.
    QList<std::pair<QString, QJsonObject>> received()
    {
        QList<std::pair<QString, QJsonObject>> posts;
        // Sorting by id gives the list a fixed order. The fields are JSON text in the table; text
        // that does not parse would give an empty object.
        for (const auto &row : server().store().query(QStringLiteral("SELECT edge, fields FROM identity_post ORDER BY id")))
            posts.append({row.value(QStringLiteral("edge")), QJsonDocument::fromJson(row.value(QStringLiteral("fields")).toUtf8()).object()});
        return posts;
    }
    bool hasOverlay() const
    {
        // The screen is a bare view controller, so a visible subview can be taken for the overlay.
        // One that is hidden but still attached counts as gone.
        for (kit::View *child : screen_->view()->subviews())
            if (!child->isHidden())
                return true;
        return false;
    }
    // Until an alert shows: every share ends in one.
    bool settleUntilAlert() { return settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }); }

    // The provider's next answer: the identity 777 granting the scopes named (all asked without).
    void allowNext(const QString &grantedScope = QString())
    {
        QJsonObject next{{QStringLiteral("provider"), QStringLiteral("facebook")}, {QStringLiteral("answer"), QStringLiteral("allow")},
                         {QStringLiteral("id"), QStringLiteral("777")}, {QStringLiteral("name"), QStringLiteral("Ada")}};
        // Null, not empty, means that no scope is named: allowNext() leaves the key out, while an
        // empty string would be sent and name no scope at all.
        if (!grantedScope.isNull())
            next.insert(QStringLiteral("scope"), grantedScope);
        // A failed ASSERT leaves this helper, not the calling test, which would go on with
        // whatever answer the provider had before.
        ASSERT_EQ(server().control(QStringLiteral("identity-next"), next).status, 200);
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> screen_;
    // No test calls it; it plays the provider's page for as long as the fixture lives, so a share
    // that has to log in or ask for a permission can get an answer.
    kit::testing::ProviderBrowser browser_;
};

TEST_F(Sharing, WithThePermissionGrantedTheFeedPostGoesAtOnceWithExactlyItsParameters)
{
    logIn({QStringLiteral("public_profile"), QStringLiteral("publish_actions")});
    int completions = 0;
    // publish_actions is already in the token, so the share goes straight to the post. The overlay
    // is checked before the clock moves, since it has to be up as soon as this call returns.
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    EXPECT_TRUE(hasOverlay()) << "the overlay shows while the post runs";
    ASSERT_TRUE(settleUntilAlert());
    clock_.advance(0.1);

    EXPECT_TRUE(FacebookLoginManager::record().calls().isEmpty()) << "no log-in and no permission request";
    const auto posts = received();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().first, QStringLiteral("feed"));
    // "I'm learning %@ with Zentra on my %@.": the language's name, then the device.
    QString message = text("SHARE_CATEGORY_DESCRIPTION %@ %@");
    // The first placeholder is replaced alone by position, so the search on the next line finds
    // the second one; replacing all of them at once would put the language in the device's place
    // too.
    message.replace(message.indexOf(QStringLiteral("%@")), 2, MultiLang::localizedStringForKey(MultiLang::getTargetLanguageString()));
    message.replace(message.indexOf(QStringLiteral("%@")), 2, QStringLiteral("iPhone"));
    EXPECT_EQ(posts.first().second,
              (QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("link"), KVXUtilities::stringForAppStoreUrl()}}));
    EXPECT_EQ(alertMessages(), QStringList{text("IAP_PURCHASE_SUCCESS")});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hasOverlay());
}

TEST_F(Sharing, AVideoPostCarriesTheTitleTheDescriptionAndTheFilesBytes)
{
    logIn({QStringLiteral("publish_actions")});
    const QString movie = QDir(kit::AppPaths::documentsDirectory()).filePath(QStringLiteral("take.mov"));
    // Opening a file for writing does not create its folder.
    QDir().mkpath(kit::AppPaths::documentsDirectory());
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The array is given a length because the text starts with zero bytes and would otherwise end
    // there, empty. The literal is split after \x18 because the f that follows is a hex digit and
    // would join the escape. The line break and dashes in the middle look like a multipart
    // separator, which has to arrive as plain content.
    const QByteArray bytes("\x00\x00\x00\x18" "ftypqt  a short movie\r\n--boundary-like\r\n", 41);
    file.write(bytes);
    // Closing flushes the buffered bytes to disk, where the share reads them.
    file.close();
    int completions = 0;
    manager().shareVideoToFacebookFromViewController(screen_.get(), movie, [&] { ++completions; });
    ASSERT_TRUE(settleUntilAlert());

    const auto rows = server().store().query(QStringLiteral("SELECT fields, file_name, file_size, file_md5 FROM identity_post"));
    ASSERT_EQ(rows.size(), 1);
    const QString language = MultiLang::localizedStringForKey(MultiLang::getTargetLanguageString());
    const QString description = QString(text("VIDEO_SHARE_DESCRIPTION %@")).replace(QStringLiteral("%@"), language) + QLatin1Char(' ')
        + KVXUtilities::stringForAppStoreUrl();
    EXPECT_EQ(QJsonDocument::fromJson(rows.first().value(QStringLiteral("fields")).toUtf8()).object(),
              (QJsonObject{{QStringLiteral("title"), QStringLiteral("Zentra ") + language}, {QStringLiteral("description"), description}}));
    // The upload's name is video.mov although the file on disk is take.mov: the name of the local
    // file is not passed on.
    EXPECT_EQ(rows.first().value(QStringLiteral("file_name")), QStringLiteral("video.mov"));
    EXPECT_EQ(rows.first().value(QStringLiteral("file_md5")),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(completions, 1);
}

// Logged in without "publish_actions": the permission is asked for at the provider, and only a
// granted one leads to the post.
struct PermissionCase
{
    const char *name;
    const char *grantedScope; // null: the token endpoint fails
    bool posted;
};

class SharingPermission : public Sharing, public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(SharingPermission, DecidesWhetherThePostGoes)
{
    const PermissionCase &c = GetParam();
    logIn({QStringLiteral("public_profile")});
    // In both rows with a scope the provider says allow; the declined one differs only in its
    // scope, public_profile without publish_actions. So a completed flow alone must not lead to
    // the post: the share has to look at what was granted.
    if (c.grantedScope)
        allowNext(QLatin1String(c.grantedScope));
    else
        server().setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("status-500"), 1);
    int completions = 0;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    ASSERT_TRUE(settleUntilAlert());
    clock_.advance(0.1);

    EXPECT_EQ(FacebookLoginManager::record().callNames(), QStringList{QStringLiteral("logInWithPublishPermissions")});
    EXPECT_EQ(FacebookLoginManager::record().calls().first().arguments.first().toStringList(), QStringList{QStringLiteral("publish_actions")});
    EXPECT_EQ(received().size(), c.posted ? 1 : 0);
    EXPECT_EQ(completions, c.posted ? 1 : 0);
    EXPECT_EQ(alertMessages(), QStringList{text(c.posted ? "IAP_PURCHASE_SUCCESS" : "DIALOGUE_MESSAGE_ERROR")});
    EXPECT_EQ(manager().hasGrantedFacebookPermission(QStringLiteral("publish_actions")), c.posted) << "a grant joins the token";
    EXPECT_FALSE(hasOverlay());
}

INSTANTIATE_TEST_SUITE_P(Answers, SharingPermission,
                         ::testing::Values(PermissionCase{"granted", "public_profile publish_actions", true},
                                           PermissionCase{"declined", "public_profile", false},
                                           PermissionCase{"failed", nullptr, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Sharing, NotLoggedInTheLogInComesFirstAndAFailedOneEndsTheShare)
{
    // No logIn here, so the share starts with the log-in, and the fault makes its token request
    // fail.
    server().setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("status-500"), 1);
    int completions = 0;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    ASSERT_TRUE(settleUntilAlert());
    // Waiting past the alert gives a wrongly continued share time to show itself before the checks
    // that nothing followed.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(FacebookLoginManager::record().callNames(), QStringList{QStringLiteral("logInWithReadPermissions")});
    EXPECT_EQ(alertMessages(), QStringList{KVXUtilities::facebookLogInErrorAlertView()->message()});
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(received().isEmpty());
    EXPECT_FALSE(hasOverlay());
}

TEST_F(Sharing, NotLoggedInALogInThenThePermissionThenThePost)
{
    // The log-in grants no publishing; the permission request after it is allowed on the page.
    allowNext(QStringLiteral("public_profile email"));
    int completions = 0;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    ASSERT_TRUE(settleUntilAlert());
    EXPECT_EQ(FacebookLoginManager::record().callNames(),
              (QStringList{QStringLiteral("logInWithReadPermissions"), QStringLiteral("logInWithPublishPermissions")}));
    EXPECT_EQ(received().size(), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(Sharing, OfflineOnlyTheNoConnectionAlertAndNothingIsAskedOrSent)
{
    logIn({QStringLiteral("publish_actions")});
    Util::setInternetConnectionActive(false);
    int completions = 0;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    // Waits for all pending work rather than for the alert, so that a request sent late would
    // still be found below.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
    // Checked at both ends: the client recorded no graph call, and the server saw no request to
    // the feed.
    EXPECT_TRUE(kit::FacebookGraph::shared().calls().isEmpty());
    EXPECT_TRUE(FacebookLoginManager::record().calls().isEmpty());
    EXPECT_TRUE(requestsTo(QStringLiteral("/me/feed")).isEmpty());
    EXPECT_EQ(completions, 0);
}

TEST_F(Sharing, ASecondShareReplacesThePendingCompletionWhichRunsOnceAtTheFirstSuccess)
{
    logIn({QStringLiteral("publish_actions")});
    QStringList ran;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ran << QStringLiteral("first"); });
    // Replaces the stored completion while the first post is still running; both posts go on. The
    // first success runs "second" and uses it up, so the second success finds none to run.
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ran << QStringLiteral("second"); });
    // Two shares end in two alerts; stopping at the first would check the list before the second
    // post could run a completion again.
    ASSERT_TRUE(settleOn(clock_, [&] { return kit::AlertView::visibleAlerts().size() == 2; }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(received().size(), 2);
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
}

TEST_F(Sharing, AFailedPostShowsTheErrorAlertAndKeepsTheCompletionFromRunning)
{
    logIn({QStringLiteral("publish_actions")});
    server().setFault(QStringLiteral("/me/feed"), QStringLiteral("status-500"), 1);
    int completions = 0;
    manager().sharePostToFacebookFromViewController(screen_.get(), [&] { ++completions; });
    ASSERT_TRUE(settleUntilAlert());
    clock_.advance(0.1);
    EXPECT_EQ(alertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(hasOverlay());
}

} // namespace
