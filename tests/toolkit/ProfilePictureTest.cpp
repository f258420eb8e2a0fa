// A person's picture: the address rule of the person records, the Google lookup and the image
// view loader, against a real HTTP server on 127.0.0.1 (successes and failures).
#include "LoopbackServer.h"
#include "Printers.h"
#include "kit/foundation/AppPaths.h"
#include "kit/images/ImageView.h"
#include "kit/images/RemoteImageLoader.h"
#include "server/Deployment.h"
#include "server/ProfilePictureUser.h"
#include "server/ServerAddresses.h"
#include "support/Deadline.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Points every service (the Google lookups among them) at the loopback server for one test.
class GoogleOnLoopback
{
public:
    // The server must exist first, since its port is part of the address. Declared after it, this
    // guard is also destroyed before it, so the override does not outlive the server it points at.
    explicit GoogleOnLoopback(const LoopbackServer &server) { ServerAddresses::setServerOverride(QUrl(server.base())); }
    // Runs as well when a failed ASSERT leaves the test early, so the override does not leak into
    // the next test.
    ~GoogleOnLoopback() { ServerAddresses::resetServerOverride(); }
};

// The deployment's own addresses, whatever ZENTRA_SERVER says, for one test.
class BuiltInAddresses
{
public:
    BuiltInAddresses() { ServerAddresses::setServerOverride(QUrl()); }
    ~BuiltInAddresses() { ServerAddresses::resetServerOverride(); }
};

// A null string stands for an id the person does not have.
ProfilePictureUser person(const QString &muid, const QString &facebook, const QString &google, bool picture)
{
    ProfilePictureUser user;
    user.setZentraUserId(muid);
    user.setFacebookId(facebook);
    user.setGoogleId(google);
    user.setHasPicture(picture);
    return user;
}

// One flat colour in a lossless format, so a test can sample whichever pixel it likes inside the 8
// by 8 and compare it exactly.
QByteArray pngOf(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct AddressRow
{
    const char *name;
    ProfilePictureUser user;
    QString expected;
};

class PictureAddress : public ::testing::TestWithParam<AddressRow>
{
};

TEST_P(PictureAddress, FirstRuleThatAppliesWins)
{
    BuiltInAddresses addresses;
    int calls = 0;
    // The completion only counts. These people get their answer as the return value, so a call
    // here would mean that a Google lookup had answered as well.
    EXPECT_EQ(GetParam().user.getProfilePictureURLStringWithGoogleCompletion([&](const QString &) { ++calls; }),
              GetParam().expected);
    EXPECT_EQ(calls, 0);
}

// The first two rows differ only in the upload flag: with it the address ends in m42, without it
// the Facebook id fb7 is used. Both also have the Google id g1, which is not reached.
INSTANTIATE_TEST_SUITE_P(Rules, PictureAddress,
    ::testing::Values(
        AddressRow{"uploaded_picture_beats_facebook", person("m42", "fb7", "g1", true),
                   QStringLiteral("https://pictures.zentra.example/zentra-images/profile-pics/m42")},
        AddressRow{"facebook_without_upload", person("m42", "fb7", "g1", false),
                   QStringLiteral("https://graph.facebook.com/fb7/picture?width=100&height=100")},
        AddressRow{"nobody", person("m42", QString(), QString(), false), QString()},
        AddressRow{"empty_facebook_id_is_no_id", person("m42", QStringLiteral(""), QString(), false), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GooglePicture, SizeDigitsBecomeTwoHundred)
{
    EXPECT_EQ(ProfilePictureUser::resizedGooglePictureURL(QStringLiteral("https://lh3.example/photo.jpg?sz=50")),
              QStringLiteral("https://lh3.example/photo.jpg?sz=200"));
    // Without an sz parameter there is nothing to replace, and the address comes back unchanged.
    EXPECT_EQ(ProfilePictureUser::resizedGooglePictureURL(QStringLiteral("https://lh3.example/photo.jpg")),
              QStringLiteral("https://lh3.example/photo.jpg"));
}

TEST(GooglePicture, LookupAsksOnlyForTheImageAndDeliversItLater)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    // The key is the bare path, because the server cuts the query off before it looks up a reply.
    server.replies["/plus/v1/people/g123"] = {"200 OK", "application/json", R"({"image":{"url":"https://lh3.example/a.jpg?sz=50"}})"};
    QStringList delivered;
    const QString now = person("m1", QString(), "g123", false).getProfilePictureURLStringWithGoogleCompletion(
        [&](const QString &url) { delivered << url; });
    // The address is not known until the reply has come, so the call itself returns null and the
    // completion brings the result while waitFor() lets the event loop run.
    EXPECT_TRUE(now.isNull());
    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered, QStringList{"https://lh3.example/a.jpg?sz=200"});
    ASSERT_EQ(server.requests.size(), 1);
    // The server noted the path together with its query; parsed as a relative URL, the two can be
    // checked apart.
    const QUrl asked(QString::fromLatin1(server.requests.first()));
    EXPECT_EQ(asked.path(), QStringLiteral("/plus/v1/people/g123"));
    const QUrlQuery query(asked);
    // Fully decoded, because the slash in the value may travel as %2F.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded), QStringLiteral("image/url"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")), Deployment::googleAPIKey());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")).size(), 39) << "the key of the repository's deployment file";
}

struct GoogleFailureRow
{
    const char *name;
    LoopbackServer::Reply reply;
};

class GoogleFailure : public ::testing::TestWithParam<GoogleFailureRow>
{
};

// Three ways to get no address: an error status, valid JSON without an image, and JSON that breaks
// off after "image":. In each the caller hears nothing at all, so code that waits for the
// completion needs another way to finish.
TEST_P(GoogleFailure, CallsNothing)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    server.replies["/plus/v1/people/g9"] = GetParam().reply;
    int calls = 0;
    person("m1", QString(), "g9", false).getProfilePictureURLStringWithGoogleCompletion([&](const QString &) { ++calls; });
    // The reply is in and handled before the look.
    ASSERT_TRUE(waitForPendingWork());
    // Shows that the lookup did reach the server; without this, zero calls could also mean that
    // nothing had been asked.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, GoogleFailure,
    ::testing::Values(GoogleFailureRow{"server_error", {"500 Internal Server Error", "text/plain", "boom"}},
                      GoogleFailureRow{"no_image", {"200 OK", "application/json", R"({"displayName":"Ana"})"}},
                      GoogleFailureRow{"broken_json", {"200 OK", "application/json", "{\"image\":"}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GooglePicture, DataFolderChangedInsideALookupsCompletionStartsAFreshSession)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    server.replies["/plus/v1/people/g1"] = {"200 OK", "application/json", R"({"image":{"url":"https://lh3.example/1.jpg?sz=50"}})"};
    server.replies["/plus/v1/people/g2"] = {"200 OK", "application/json", R"({"image":{"url":"https://lh3.example/2.jpg?sz=50"}})"};
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    QStringList delivered;
    // The next person is looked up from inside the first reply's handler, after a restart on
    // another data folder: the session that is delivering must outlive its handler.
    person("m1", QString(), "g1", false).getProfilePictureURLStringWithGoogleCompletion([&](const QString &url) {
        delivered << url;
        // The folder changes while the first reply is still being delivered, and the second lookup
        // starts before that handler returns. The order matters: with the change placed outside
        // the handler, the test would no longer cover a session replaced during its own delivery.
        kit::AppPaths::setDataDirectory(otherFolder.path());
        person("m2", QString(), "g2", false).getProfilePictureURLStringWithGoogleCompletion(
            [&](const QString &second) { delivered << second; });
    });
    // Waits for both addresses, which also keeps the locals captured by reference alive until the
    // nested completion has run.
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, QStringList({"https://lh3.example/1.jpg?sz=200", "https://lh3.example/2.jpg?sz=200"}));
}

TEST(GooglePicture, LookupStillRunningWhenTheDataFolderChangesEndsWithoutAnAnswer)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    server.replies["/plus/v1/people/g1"] = {"200 OK", "application/json", R"({"image":{"url":"https://lh3.example/1.jpg?sz=50"}})"};
    server.replies["/plus/v1/people/g2"] = {"200 OK", "application/json", R"({"image":{"url":"https://lh3.example/2.jpg?sz=50"}})"};
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    QStringList delivered;
    person("m1", QString(), "g1", false).getProfilePictureURLStringWithGoogleCompletion([&](const QString &url) { delivered << url; });
    // No event loop has run since the first lookup began, so its reply cannot have been handled
    // yet and the lookup is certain to be still open here.
    kit::AppPaths::setDataDirectory(otherFolder.path());
    // The first lookup belongs to the folder left behind: it ends with the old session, unanswered.
    person("m2", QString(), "g2", false).getProfilePictureURLStringWithGoogleCompletion([&](const QString &url) { delivered << url; });
    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
    // Compares the whole list, so an answer from the first lookup ahead of the second would fail
    // the test.
    EXPECT_EQ(delivered, QStringList{"https://lh3.example/2.jpg?sz=200"});
}

// --- The image view loader.
TEST(ProfilePictureLoader, PlaceholderAtOnceThenThePicture)
{
    LoopbackServer server;
    server.replies["/pics/red.png"] = {"200 OK", "image/png", pngOf(Qt::red)};
    kit::ImageView view(QRectF(0, 0, 40, 40));
    int calls = 0;
    KVXUtilities::setProfilePictureFromURLString(&view, server.url("/pics/red.png"), KVXUtilities::PlaceholderAvatarLarge,
                                                 [&] { ++calls; });
    // The completion is not called from within the function: the download needs the event loop,
    // which first runs in the wait below.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // Checked before the pixels are read, since a null image has none to sample.
    ASSERT_FALSE(view.image().isNull());
    EXPECT_EQ(view.image().pixels().pixelColor(2, 2), QColor(Qt::red));
}

TEST(ProfilePictureLoader, FailedDownloadKeepsThePlaceholderAndStillCompletes)
{
    LoopbackServer server;
    kit::ImageView view(QRectF(0, 0, 40, 40));
    int calls = 0;
    // An unknown type has no placeholder: the view shows nothing and keeps showing nothing.
    EXPECT_TRUE(KVXUtilities::getImageNameForPlaceholderWithType(5).isNull());
    // Type 5 lies just past the known types 0 to 4, and the path has no entry in the table, so the
    // server answers 404. The completion still has to come once.
    KVXUtilities::setProfilePictureFromURLString(&view, server.url("/pics/missing.png"), 5, [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_TRUE(view.image().isNull());
    // A failed download is not tried again.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST(ProfilePictureLoader, PlaceholderNamesByType)
{
    EXPECT_EQ(KVXUtilities::getImageNameForPlaceholderWithType(0), QStringLiteral("add-picture"));
    EXPECT_EQ(KVXUtilities::getImageNameForPlaceholderWithType(1), QStringLiteral("avatar_small"));
    EXPECT_EQ(KVXUtilities::getImageNameForPlaceholderWithType(2), QStringLiteral("avatar_medium"));
    EXPECT_EQ(KVXUtilities::getImageNameForPlaceholderWithType(3), QStringLiteral("avatar_large"));
    EXPECT_EQ(KVXUtilities::getImageNameForPlaceholderWithType(4), QStringLiteral("avatar_toggle"));
    EXPECT_TRUE(KVXUtilities::getImageNameForPlaceholderWithType(-1).isNull());
}

// The type and the flag are ones that would change the view for a real person, so a view left at
// its defaults shows that the function returned before touching it. The completion stays silent
// too, unlike after a failed download.
TEST(ProfilePictureLoader, NullPersonDoesNothing)
{
    kit::ImageView view(QRectF(0, 0, 40, 40));
    int calls = 0;
    KVXUtilities::loadProfilePictureForUser(&view, nullptr, 3, true, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(view.clipsToBounds());
    EXPECT_EQ(view.contentMode(), kit::View::ContentMode::ScaleToFill);
}

TEST(ProfilePictureLoader, UploadedPictureComesFromThePictureStore)
{
    LoopbackServer server;
    server.replies["/zentra-images/profile-pics/m5"] = {"200 OK", "image/png", pngOf(Qt::green)};
    GoogleOnLoopback addresses(server);
    const ProfilePictureUser user = person("m5", QString(), QString(), true);
    // The person has no Google id and an uploaded picture, so the address is returned directly and
    // the completion can stay empty.
    const QString address = user.getProfilePictureURLStringWithGoogleCompletion([](const QString &) {});
    // The override replaces scheme, host and port; the path is the same as at the built-in
    // address.
    EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:%1/zentra-images/profile-pics/m5").arg(server.serverPort()));

    kit::ImageView view(QRectF(0, 0, 60, 60));
    int calls = 0;
    KVXUtilities::setProfilePictureFromURLString(&view, address, KVXUtilities::PlaceholderAvatarSmall, [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_EQ(view.image().pixels().pixelColor(2, 2), QColor(Qt::green));
}

TEST(ProfilePictureLoader, GooglePersonCompletesAtOnceThenAfterTheLateAddressAndItsDownload)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    // The lookup's reply names a picture on this same server, so the lookup and the download can
    // both be followed here. The address is sent with sz=50 and requested with sz=200, and the
    // reply table finds it either way because it ignores the query.
    server.replies["/plus/v1/people/g77"] = {"200 OK", "application/json",
                                             QByteArray(R"({"image":{"url":")") + server.url("/face.png?sz=50").toLatin1() + R"("}})"};
    server.replies["/face.png"] = {"200 OK", "image/png", pngOf(Qt::blue)};
    kit::ImageView view(QRectF(0, 0, 50, 50));
    const ProfilePictureUser user = person("m7", QString(), "g77", false);
    QList<QColor> seen; // the picture each completion call found
    KVXUtilities::loadProfilePictureForUser(&view, &user, KVXUtilities::PlaceholderAvatarMedium, true, [&] {
        // An invalid colour records a call that found no image in the view.
        seen << (view.image().isNull() ? QColor() : view.image().pixels().pixelColor(1, 1));
    });
    EXPECT_TRUE(view.clipsToBounds());
    // Half of the view's 50, which makes the square view a circle.
    EXPECT_DOUBLE_EQ(view.layer()->cornerRadius(), 25);
    EXPECT_EQ(view.contentMode(), kit::View::ContentMode::ScaleAspectFill);
    // Null address: the load of "nothing" ends at once, and the loader completes once more.
    EXPECT_EQ(seen.size(), 2);
    // Four calls in all: the two made before the function returned, one when the late address
    // arrives and one when its download ends.
    ASSERT_TRUE(waitFor([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.last(), QColor(Qt::blue)); // the download of the late address ended last
    EXPECT_TRUE(server.requests.contains("/face.png?sz=200"));
}

TEST(ProfilePictureLoader, LateAddressForAViewThatIsGoneStillCompletes)
{
    LoopbackServer server;
    GoogleOnLoopback google(server);
    server.replies["/plus/v1/people/g8"] = {"200 OK", "application/json", R"({"image":{"url":"http://127.0.0.1:1/x.png?sz=50"}})"};
    // Held by pointer so that the view can be destroyed in the middle of the test.
    auto view = std::make_unique<kit::ImageView>(QRectF(0, 0, 50, 50));
    const ProfilePictureUser user = person("m8", QString(), "g8", false);
    int calls = 0;
    KVXUtilities::loadProfilePictureForUser(view.get(), &user, 1, false, [&] { ++calls; });
    // The flag is false this time, so the view is not clipped, in contrast to the test above.
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_EQ(calls, 2);
    // Destroyed before the event loop has run, so the address is sure to arrive for a view that no
    // longer exists.
    view.reset();
    // Two calls came at once and the third comes with the address. The fourth of the test above is
    // missing, because it belongs to a download that does not start.
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    // Gives a surplus call time to show up before the count is checked again.
    spin(100);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(server.requests.size(), 1); // nothing downloaded for the gone view
}

} // namespace
