// The friends requests against the local server and its seeded players: search, invite, follow
// and unfollow, another user's profile; the connection test, refused arguments and the replies
// that are refusals.
#include "LocalServerTest.h"

#include "kit/foundation/MainThread.h"

#include <gtest/gtest.h>

using servertest::LocalServerTest;

namespace {

// What the blocks of one request reported. The blocks write through a pointer to it, so it has to
// stay alive until they have run, which finish() waits for. Calls are counted rather than flagged,
// so a block that runs twice shows up as 2.
struct Outcome
{
    int successes = 0;
    int errors = 0;
    QString messageKey;
    // True when the error block got a RequestError beside the key, which finish() treats as a
    // failure.
    bool errorObject = false;
    QList<Friend> friends;
    std::optional<ZentraUser> profile;
    bool offMainThread = false;

    // True from the first block on, whichever of the two it was. It does not say that no further
    // block will follow.
    bool done() const { return successes + errors > 0; }
};

class FriendsRequests : public LocalServerTest
{
protected:
    // Captures the bare pointer, so the caller's Outcome must outlive the request.
    UserManager::ErrorMessageBlock errorInto(Outcome *outcome)
    {
        return [outcome](const QString &key, const std::optional<RequestError> &error) {
            ++outcome->errors;
            outcome->messageKey = key;
            outcome->errorObject = error.has_value();
            // Once set, the flag stays set, so a later call on the main thread cannot hide an
            // earlier one elsewhere.
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }
    UserManager::CompletionBlock successInto(Outcome *outcome)
    {
        return [outcome] {
            ++outcome->successes;
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }
    // Must be called straight after the request was started, with no event processing in between,
    // since it first checks that no block has run yet. It then waits for the first block, lets the
    // remaining work finish, and checks the rules shared by the requests: blocks run on the main
    // thread and errors carry a key without an error object.
    Outcome finish(Outcome *outcome)
    {
        EXPECT_FALSE(outcome->done()) << "the blocks are queued, never run inside the call";
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
        // Waiting on after the first block gives a wrongly repeated second one time to arrive, so
        // that it is counted in the copy returned below.
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_FALSE(outcome->offMainThread);
        EXPECT_FALSE(outcome->errorObject) << "the error block gets the key alone";
        return *outcome;
    }

    // The helpers from here to profile() share one pattern: a local Outcome, a request that writes
    // into it, and finish(), which keeps the local alive until the blocks have run and then
    // returns a copy.
    Outcome search(const QString &query)
    {
        Outcome outcome;
        manager().searchFriendsWithQuery(
            query, [&outcome](const QList<Friend> &found) {
                ++outcome.successes;
                outcome.friends = found;
            },
            errorInto(&outcome));
        return finish(&outcome);
    }
    Outcome invite(const QString &email)
    {
        Outcome outcome;
        manager().inviteFriendWithEmail(email, successInto(&outcome), errorInto(&outcome));
        return finish(&outcome);
    }
    // One call covers both directions: true goes to the endpoint user/friends/add, false to
    // user/friends/remove.
    Outcome follow(bool following, const ProfilePictureUser *person)
    {
        Outcome outcome;
        manager().follow(following, person, successInto(&outcome), errorInto(&outcome));
        return finish(&outcome);
    }
    Outcome profile(const ProfilePictureUser *person)
    {
        Outcome outcome;
        manager().loadProfileForUser(
            person, [&outcome](const ZentraUser &loaded) {
                ++outcome.successes;
                outcome.profile = loaded;
            },
            errorInto(&outcome));
        return finish(&outcome);
    }

    // A Friend with nothing but its server id, which is enough for following, unfollowing and
    // loading a profile.
    static Friend person(const QString &muid)
    {
        Friend found;
        found.setZentraUserId(muid);
        return found;
    }
    // The next request to the endpoint is answered with `body` instead of the server's reply.
    void answerNext(const QString &endpoint, const QJsonObject &body)
    {
        // The count of 1 uses the fault up with one request, so a test that sends several has to
        // call this before each of them. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/") + endpoint, QStringLiteral("reply"), 1, {{QStringLiteral("body"), body}}));
    }
};

TEST_F(FriendsRequests, SearchFindsAPersonByEmailAndShowsAFollow)
{
    registerGuest(1, 14);
    // The address is typed in capitals while the account found is seed-03. The body checked below
    // still has the capitals, so the client sends the text as typed and matching without regard to
    // case is left to the server.
    const Outcome before = search(QStringLiteral("SEED-03@example.org"));
    ASSERT_EQ(before.successes, 1) << qPrintable(before.messageKey);
    // Ends the test here if nobody was found, because first() on an empty list is not allowed.
    ASSERT_EQ(before.friends.size(), 1);
    const Friend found = before.friends.first();
    EXPECT_EQ(found.zentraUserId(), "seed-03");
    EXPECT_FALSE(found.name().isEmpty());
    EXPECT_EQ(found.country().size(), 2);
    EXPECT_FALSE(found.isFollowing());
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/search")), (QJsonObject{{QStringLiteral("input"), QStringLiteral("SEED-03@example.org")}}));

    EXPECT_EQ(follow(true, &found).successes, 1);
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/add")), (QJsonObject{{QStringLiteral("muid"), QStringLiteral("seed-03")}}));
    // `found` is a constant copy from the first search, so the new state has to be fetched by
    // searching again. value(0) gives a default Friend for an empty list where first() would be
    // invalid.
    EXPECT_TRUE(search(QStringLiteral("seed-03@example.org")).friends.value(0).isFollowing());

    EXPECT_EQ(follow(false, &found).successes, 1);
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/remove")), (QJsonObject{{QStringLiteral("muid"), QStringLiteral("seed-03")}}));
    EXPECT_FALSE(search(QStringLiteral("seed-03@example.org")).friends.value(0).isFollowing());
}

TEST_F(FriendsRequests, ASearchReplyWithoutPeopleGivesAnEmptyListAndSkipsWhatIsNoPerson)
{
    registerGuest();
    // Finding nobody is a success with an empty list, not an error.
    const Outcome nobody = search(QStringLiteral("no such name anywhere"));
    EXPECT_EQ(nobody.successes, 1);
    EXPECT_TRUE(nobody.friends.isEmpty());

    // A reply that lacks the list of friends altogether is read the same way as one with an empty
    // list.
    answerNext(QStringLiteral("user/friends/search"), {{QStringLiteral("other"), 1}});
    const Outcome withoutList = search(QStringLiteral("seed"));
    EXPECT_EQ(withoutList.successes, 1);
    EXPECT_TRUE(withoutList.friends.isEmpty());

    // Of the two entries, the number 7 is no object and is dropped. The second stays although its
    // name is a number: the bad field reads as null, while its id and its following flag are kept.
    answerNext(QStringLiteral("user/friends/search"),
               {{QStringLiteral("friends"), QJsonArray{7, QJsonObject{{QStringLiteral("muid"), QStringLiteral("x-1")},
                                                                        {QStringLiteral("name"), 12},
                                                                        {QStringLiteral("following"), true}}}}});
    const Outcome mixed = search(QStringLiteral("seed"));
    ASSERT_EQ(mixed.friends.size(), 1);
    EXPECT_EQ(mixed.friends.first().zentraUserId(), "x-1");
    EXPECT_TRUE(mixed.friends.first().name().isNull()) << "a name that is no text reads as absent";
    EXPECT_TRUE(mixed.friends.first().isFollowing());
}

// One invitation and the message key it should lead to.
struct InviteRow
{
    const char *name;
    const char *email;      // null: answered by `reply` instead of the server
    const char *reply;      // JSON object
    const char *messageKey; // null: success
};

class InviteReplies : public FriendsRequests, public ::testing::WithParamInterface<InviteRow>
{
};

TEST_P(InviteReplies, GiveTheirMessageKey)
{
    const InviteRow &row = GetParam();
    registerGuest();
    // Rows without an address get this filler, since the prepared reply decides their result.
    QString email = QString::fromLatin1(row.email ? row.email : "someone@example.net");
    if (row.reply)
        answerNext(QStringLiteral("user/friends/invite"), QJsonDocument::fromJson(row.reply).object());
    // The refusal under test needs an earlier invitation to the same address, so this row sends
    // one first and expects it to succeed.
    if (QLatin1String(row.name) == QLatin1String("already_sent")) {
        ASSERT_EQ(invite(email).successes, 1);
    }

    const Outcome outcome = invite(email);
    if (row.messageKey) {
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.messageKey, QString::fromLatin1(row.messageKey));
    } else {
        EXPECT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    }
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/invite")), (QJsonObject{{QStringLiteral("email"), email}}));
}

// A text code such as "invalid" becomes the message key itself. When errors holds no text code for
// the email, the generic key is used: a missing email entry, an empty list and the number 3 all
// end there. For "success", false and null are refusals, while 0 counts as a success.
INSTANTIATE_TEST_SUITE_P(
    Rows, InviteReplies,
    ::testing::Values(InviteRow{"sent", "friend@example.net", nullptr, nullptr},
                      InviteRow{"an_account_has_the_address", "Seed-05@Example.org", nullptr, "INVITE_FRIENDS_ALERT_TAKEN"},
                      InviteRow{"already_sent", "twice@example.net", nullptr, "INVITE_FRIENDS_ALERT_SENT"},
                      InviteRow{"another_code_is_the_key", "not an address", nullptr, "invalid"},
                      InviteRow{"errors_without_email", nullptr, R"({"errors": {"request": ["x"]}})", "DIALOGUE_MESSAGE_ERROR"},
                      InviteRow{"an_empty_email_list", nullptr, R"({"errors": {"email": []}})", "DIALOGUE_MESSAGE_ERROR"},
                      InviteRow{"a_code_that_is_no_text", nullptr, R"({"errors": {"email": [3]}})", "DIALOGUE_MESSAGE_ERROR"},
                      InviteRow{"success_false", nullptr, R"({"success": false})", "DIALOGUE_MESSAGE_ERROR"},
                      InviteRow{"success_null", nullptr, R"({"success": null})", "DIALOGUE_MESSAGE_ERROR"},
                      InviteRow{"success_any_other_value", nullptr, R"({"success": 0})", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

// One reply to a follow and an unfollow, with the message key expected for both directions.
struct FollowRow
{
    const char *name;
    const char *muid;
    const char *reply; // null: the server's own
    const char *messageKey;
};

class FollowReplies : public FriendsRequests, public ::testing::WithParamInterface<FollowRow>
{
};

TEST_P(FollowReplies, AreAnErrorUnlessAcknowledged)
{
    const FollowRow &row = GetParam();
    registerGuest();
    const Friend target = person(QString::fromLatin1(row.muid));
    // Following comes first, so that in the acknowledged row the unfollow has a relation to
    // remove. The prepared reply lasts for one request and is therefore set again in each round.
    for (bool following : {true, false}) {
        if (row.reply)
            answerNext(following ? QStringLiteral("user/friends/add") : QStringLiteral("user/friends/remove"),
                       QJsonDocument::fromJson(row.reply).object());
        const Outcome outcome = follow(following, &target);
        if (row.messageKey) {
            EXPECT_EQ(outcome.errors, 1) << following;
            EXPECT_EQ(outcome.messageKey, QString::fromLatin1(row.messageKey));
        } else {
            EXPECT_EQ(outcome.successes, 1) << following;
        }
    }
}

// In the second row the server itself refuses an id it does not know. The prepared replies show
// the rule for "success": false and null are errors, while a text such as "ok" is an
// acknowledgement.
INSTANTIATE_TEST_SUITE_P(Rows, FollowReplies,
                         ::testing::Values(FollowRow{"acknowledged", "seed-04", nullptr, nullptr},
                                           FollowRow{"unknown_person", "nobody", nullptr, "DIALOGUE_MESSAGE_ERROR"},
                                           FollowRow{"success_false", "seed-04", R"({"success": false})", "DIALOGUE_MESSAGE_ERROR"},
                                           FollowRow{"success_null", "seed-04", R"({"success": null})", "DIALOGUE_MESSAGE_ERROR"},
                                           FollowRow{"success_text", "seed-04", R"({"success": "ok"})", nullptr}),
                         [](const auto &row) { return std::string(row.param.name); });

// The language is set just before the request, and the query must then carry target=14. The
// profile itself has to come back with languages and a level of at least 1.
TEST_F(FriendsRequests, AProfileIsReadInTheCurrentTargetLanguage)
{
    registerGuest(1, 14);
    MultiLang::setTargetLanguage(14);
    const Friend seed = person(QStringLiteral("seed-02"));
    const Outcome outcome = profile(&seed);
    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    ASSERT_TRUE(outcome.profile);
    EXPECT_EQ(outcome.profile->zentraUserId(), "seed-02");
    EXPECT_FALSE(outcome.profile->languages().isEmpty());
    EXPECT_GE(outcome.profile->level(), 1);

    const QList<QJsonObject> sent = requestsTo(QStringLiteral("user/profiles/seed-02"));
    // Exactly one request may go out for one profile.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(QStringLiteral("method")).toString(), "GET");
    EXPECT_EQ(QUrlQuery(sent.first().value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("target")), "14");
}

TEST_F(FriendsRequests, AServerIdIsOnePathSegmentWhateverItHolds)
{
    registerGuest();
    // The slash and the question mark have to be percent-encoded by the client. Left as it is, the
    // question mark would end the path and turn "c" into part of the query.
    const Friend odd = person(QStringLiteral("a/b?c"));
    const Outcome outcome = profile(&odd);
    EXPECT_EQ(outcome.errors, 1) << "no such account";
    EXPECT_EQ(outcome.messageKey, "DIALOGUE_MESSAGE_ERROR");

    const QJsonArray received = server().receivedRequests();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject request = received.first().toObject();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(), "/v1/ios/user/profiles/a/b?c") << "decoded by the server";
    const QUrlQuery query(request.value(QStringLiteral("query")).toString());
    // A single query item, the target language, shows that nothing of the id spilled over into the
    // query.
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("target")));
}

TEST_F(FriendsRequests, AProfileReplyWithoutAReadableUserIsAnError)
{
    registerGuest();
    const Friend seed = person(QStringLiteral("seed-02"));
    // The user is absent, a text, null, and finally an object whose id of 1e300 fits no integer
    // type. In the last case the valid muid does not rescue the reply: one unreadable field of
    // this kind makes the whole user unreadable.
    for (const char *reply : {R"({})", R"({"user": "seed-02"})", R"({"user": null})", R"({"user": {"muid": "seed-02", "id": 1e300}})"}) {
        answerNext(QStringLiteral("user/profiles/seed-02"), QJsonDocument::fromJson(reply).object());
        const Outcome outcome = profile(&seed);
        EXPECT_EQ(outcome.errors, 1) << reply;
        EXPECT_EQ(outcome.messageKey, "DIALOGUE_MESSAGE_ERROR") << reply;
    }
}

// Every request of the four, started with a valid argument.
struct FriendsRequest
{
    const char *name;
    // Starts the request with the given blocks. Requests whose success block takes a result are
    // wrapped to fit the plain completion block.
    std::function<void(UserManager &, UserManager::CompletionBlock, UserManager::ErrorMessageBlock)> start;
};

const Friend &somebody()
{
    // Static, so the address handed to the requests stays valid after the call that started them
    // has returned.
    static const Friend found = [] {
        Friend person;
        person.setZentraUserId(QStringLiteral("seed-01"));
        return person;
    }();
    return found;
}

// Lets a test run the same check over the different requests. Follow and unfollow are separate
// entries because they go to different endpoints.
std::vector<FriendsRequest> allRequests()
{
    return {
        {"search",
         [](UserManager &m, UserManager::CompletionBlock done, UserManager::ErrorMessageBlock error) {
             // The list found is dropped, as the tests that use this table look at whether a block
             // ran and not at its result.
             m.searchFriendsWithQuery(QStringLiteral("seed"), [done](const QList<Friend> &) { done(); }, error);
         }},
        {"invite", [](UserManager &m, UserManager::CompletionBlock done, UserManager::ErrorMessageBlock error) {
             m.inviteFriendWithEmail(QStringLiteral("new@example.net"), done, error);
         }},
        {"follow", [](UserManager &m, UserManager::CompletionBlock done, UserManager::ErrorMessageBlock error) { m.follow(true, &somebody(), done, error); }},
        {"unfollow", [](UserManager &m, UserManager::CompletionBlock done, UserManager::ErrorMessageBlock error) { m.follow(false, &somebody(), done, error); }},
        {"profile",
         [](UserManager &m, UserManager::CompletionBlock done, UserManager::ErrorMessageBlock error) {
             m.loadProfileForUser(&somebody(), [done](const ZentraUser &) { done(); }, error);
         }},
    };
}

TEST_F(FriendsRequests, OfflineEveryRequestSaysSoAndSendsNothing)
{
    registerGuest();
    // Switched off after the guest is registered, so that the setup itself runs while online.
    Util::setInternetConnectionActive(false);
    for (const FriendsRequest &request : allRequests()) {
        Outcome outcome;
        request.start(manager(), successInto(&outcome), errorInto(&outcome));
        // The returned copy is not needed, because finish() waits on this very Outcome and it can
        // be read directly afterwards.
        finish(&outcome);
        EXPECT_EQ(outcome.errors, 1) << request.name;
        EXPECT_EQ(outcome.messageKey, "MESSAGE_NO_INTERNET_CONNECTION") << request.name;
    }
    // registerGuest() leaves nothing in this list, so an empty list means that no friends request
    // reached the server.
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

TEST_F(FriendsRequests, ATransportFailureIsTheGenericError)
{
    registerGuest();
    for (const FriendsRequest &request : allRequests()) {
        // The pattern matches the endpoints of all the requests in the table. The fault lasts for
        // one request, so it is set anew in each round.
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/*"), QStringLiteral("status-500"), 1));
        Outcome outcome;
        request.start(manager(), successInto(&outcome), errorInto(&outcome));
        finish(&outcome);
        EXPECT_EQ(outcome.errors, 1) << request.name;
        EXPECT_EQ(outcome.messageKey, "DIALOGUE_MESSAGE_ERROR") << request.name;
    }
}

TEST_F(FriendsRequests, RefusedArgumentsSendNothing)
{
    registerGuest();
    const Friend withoutId;
    // Runs one call with a bad argument. The refusal has to arrive like any other error: finish()
    // checks that the block was queued and not run inside the call, although nothing was sent.
    const auto refused = [&](const char *name, const std::function<void(Outcome *)> &start) {
        Outcome outcome;
        start(&outcome);
        finish(&outcome);
        EXPECT_EQ(outcome.errors, 1) << name;
        EXPECT_EQ(outcome.messageKey, "DIALOGUE_MESSAGE_ERROR") << name;
    };
    // A null text is used here and an empty, non-null one for the invitation below; both are
    // refused. The success block may be null because a refused call has no use for it.
    refused("empty search", [&](Outcome *o) { manager().searchFriendsWithQuery(QString(), nullptr, errorInto(o)); });
    refused("empty invite", [&](Outcome *o) { manager().inviteFriendWithEmail(QStringLiteral(""), successInto(o), errorInto(o)); });
    refused("follow nobody", [&](Outcome *o) { manager().follow(true, nullptr, successInto(o), errorInto(o)); });
    // The person exists but has no server id, which is refused just like the null pointer above.
    refused("unfollow without id", [&](Outcome *o) { manager().follow(false, &withoutId, successInto(o), errorInto(o)); });
    refused("profile without id", [&](Outcome *o) { manager().loadProfileForUser(&withoutId, nullptr, errorInto(o)); });
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

} // namespace
