// E-mail accounts against the local server: log-in (also with a saved credential), sign-up,
// profile update, password reset and log-out; their bodies, the message keys of every answer,
// the overlay, the saved credential and the progress that must survive an account switch.
#include "AccountServerTest.h"
#include "support/Alerts.h"

#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
#include "server/UpdateProfileUser.h"

#include "kit/images/RemoteImageLoader.h"
#include "kit/testing/Driver.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using servertest::AccountOutcome;
using servertest::AccountServerTest;

namespace {

// The parameter tables below repeat this address and password as plain literals, because their
// rows hold `const char *`. Changing a value here alone would turn a row such as "right_password"
// into a refused log-in.
const QString kEmail = QStringLiteral("ada@example.net");
const QString kPassword = QStringLiteral("secret-1");

// The helpers turn the manager's callback calls into plain calls: start the operation, let
// `finish` wait, and return the recorded outcome by value. `finish` may come back with neither
// callback having run, as in the test of the log-in that stays unsynced, so a test must look at
// the counts or at `done()` and not take a returned outcome as an answer.
class AccountRequests : public AccountServerTest
{
protected:
    AccountOutcome logIn(const QString &email, const QString &password)
    {
        // The manager gets the address of this local form, and the callbacks write into the local
        // outcome. Both have to live until the operation has ended, which is why `finish` comes
        // before the return.
        LogInUser form;
        form.setEmail(email);
        form.setPassword(password);
        AccountOutcome outcome;
        manager().logInWithDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
        finish(outcome);
        return outcome;
    }
    AccountOutcome signUp(const SignUpUser &form)
    {
        AccountOutcome outcome;
        manager().signUpWithDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
        finish(outcome);
        return outcome;
    }
    AccountOutcome update(const UpdateProfileUser &form)
    {
        AccountOutcome outcome;
        manager().updateProfileInDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
        // Checked between start and finish, so this helper suits only updates that really go out
        // to the server. The test of a user without a server key calls the manager directly
        // instead.
        EXPECT_TRUE(hasOverlay()) << "the overlay shows while the update runs";
        finish(outcome);
        return outcome;
    }
    static SignUpUser signUpForm(const QString &email, const QString &password)
    {
        // The confirmation is a copy of the password, so a mismatch between the two cannot come
        // from this form. The name "Bea" is expected again in the request body checked by the
        // difficulty test.
        SignUpUser form;
        form.setName(QStringLiteral("Bea"));
        form.setEmail(email);
        form.setPassword(password);
        form.setPasswordConfirmation(password);
        return form;
    }
    // The next request to the endpoint is answered with `body` instead of the server's reply.
    void answerNext(const QString &endpoint, const QJsonObject &body)
    {
        // The endpoint is given without its prefix: "user/signup" becomes "/v1/ios/user/signup". A
        // failed ASSERT leaves only this helper, not the calling test, which then goes on against
        // the server's own reply.
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/") + endpoint, QStringLiteral("reply"), 1, {{QStringLiteral("body"), body}}));
    }
    // The credentials stored so far: (domain, account) of each.
    static QList<QVariantList> storedCredentials()
    {
        // The whole list is returned, not just the last entry, so a test that compares it also
        // notices a credential stored twice or under a second address.
        QList<QVariantList> stored;
        for (const kit::ServiceRecord::Call &call : kit::SharedWebCredentials::shared().callsNamed(QStringLiteral("store")))
            stored << call.arguments;
        return stored;
    }
    static std::shared_ptr<LearningUnitLog> saveLog(const QString &unit)
    {
        // Builds a finished attempt with three stars in target language 2 and writes it to the
        // database. Most callers need just the stored row and drop the result; the returned object
        // matters where the attempt must also be the running one.
        auto log = std::make_shared<LearningUnitLog>();
        log->setTargetLanguage(2);
        log->setUnitType(0);
        log->setUnitId(unit);
        log->setStars(3);
        log->setFinished(true);
        // EXPECT and not ASSERT: the fatal form needs a function returning void, and this one
        // returns the log.
        EXPECT_TRUE(log->saveObject());
        return log;
    }
    static QList<int> completedLessons()
    {
        // Reads target language 2 alone, the language in which the tests save their lessons. The
        // ORDER BY lets a test compare with a fixed list such as {1, 2}, whatever order the rows
        // were written in.
        QList<int> lessons;
        for (const SQLRow &row : user(QStringLiteral("SELECT lesson_id FROM lesson_complete WHERE target_language_id = 2 ORDER BY lesson_id")))
            lessons << row.value(QStringLiteral("lesson_id")).toInt();
        return lessons;
    }
    static QByteArray jpeg(QColor colour)
    {
        // A single-coloured 40 by 30 picture, encoded in memory. The sign-up test keeps the
        // returned bytes and compares them with what the server stored, so it does not depend on
        // how the encoder works.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 100);
        return bytes;
    }
};

// ---- Log-in --------------------------------------------------------------------------------------

struct LogInRow
{
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters, digits and underscores; GoogleTest rejects other names. The same holds for the
    // `name` of the other parameter rows.
    const char *name;
    const char *email;
    const char *password;
    const char *fault;      // a transport fault of "user/login", or null
    const char *messageKey; // null: logged in
};

// TEST_P needs a fixture that carries a parameter. Deriving a class of its own keeps
// `AccountRequests` free of one, so the TEST_F cases can go on using it.
class LogInReplies : public AccountRequests, public ::testing::WithParamInterface<LogInRow>
{
};

TEST_P(LogInReplies, GiveTheirKeyAndOnlyASuccessChangesTheAccount)
{
    const LogInRow &row = GetParam();
    registerAccount(kEmail, kPassword);
    registerGuest();
    // A copy, not a reference: the log-in may replace the current user, and the guest's key is
    // needed afterwards to show that a failed log-in left the guest in place.
    const User guest = *manager().currentUser();
    if (row.fault)
        faultNext(QStringLiteral("user/login"), QString::fromLatin1(row.fault));

    // The log-in is started here and not through `logIn`, because the overlay has to be checked
    // after the start and before `finish`.
    LogInUser form;
    form.setEmail(QString::fromLatin1(row.email));
    form.setPassword(QString::fromLatin1(row.password));
    AccountOutcome outcome;
    manager().logInWithDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
    EXPECT_TRUE(hasOverlay()) << "the overlay shows while the log-in runs";
    finish(outcome);

    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(alertMessages().isEmpty()) << "the screen shows the message";
    // Looked up for failing rows too: even with a transport fault the request reaches the server's
    // record, so what was sent can be checked whatever came back.
    const QJsonObject body = lastBody(QStringLiteral("user/login"));
    EXPECT_EQ(body.value(QStringLiteral("email")), QJsonValue(QString::fromLatin1(row.email)));
    EXPECT_EQ(body.value(QStringLiteral("password")), QJsonValue(QStringLiteral("***"))) << "sent, and masked by the server's record";
    expectReducedAnalytics(body);
    // Both the manager's user in memory and the stored one are checked. With "secret-1" the stored
    // state becomes 1 and one A/B group event is counted; with "secret-2" the state stays 0, the
    // key is still the guest's and no event is counted.
    if (!row.messageKey) {
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.errors, 0);
        EXPECT_TRUE(manager().isUserLoggedInDoviri());
        EXPECT_EQ(manager().currentUser()->email(), kEmail);
        EXPECT_EQ(User::getCurrentUser()->state(), 1) << "the account is stored";
        EXPECT_EQ(abGroupEvents(), 1);
    } else {
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.messageKey, QString::fromLatin1(row.messageKey));
        EXPECT_FALSE(manager().isUserLoggedInDoviri());
        EXPECT_EQ(User::getCurrentUser()->state(), 0);
        EXPECT_EQ(User::getCurrentUser()->authKey(), guest.authKey());
        EXPECT_EQ(abGroupEvents(), 0);
    }
}

// A wrong password and an unknown address give the same key, so the message does not tell which of
// the two was wrong. The three transport faults give the generic key, although the address and
// password in those rows are right.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogInReplies,
    ::testing::Values(LogInRow{"right_password", "ada@example.net", "secret-1", nullptr, nullptr},
                      LogInRow{"wrong_password", "ada@example.net", "secret-2", nullptr, "LOGIN_POPUP_INCORRECT"},
                      LogInRow{"unknown_address", "nobody@example.net", "secret-1", nullptr, "LOGIN_POPUP_INCORRECT"},
                      LogInRow{"status_500", "ada@example.net", "secret-1", "status-500", "DIALOGUE_MESSAGE_ERROR"},
                      LogInRow{"broken_json", "ada@example.net", "secret-1", "invalid-json", "DIALOGUE_MESSAGE_ERROR"},
                      LogInRow{"reply_dropped", "ada@example.net", "secret-1", "drop-after-commit", "DIALOGUE_MESSAGE_ERROR"}),
    [](const auto &row) { return std::string(row.param.name); });

// A guest whose completions never reached the server logs in on a second device: the guest
// account goes up first, then the log-in runs again, and the account's own progress comes down.
TEST_F(AccountRequests, AGuestWithOfflineCompletionsIsUploadedFirstThenLogsInAgainAndGetsTheAccountsProgress)
{
    // Both devices are played by this one process: the first logs in, syncs unit 1 and logs out,
    // then the second starts with no account. Lesson 1 can therefore reach the second device only
    // from the server, and lesson 2 exists only locally.
    registerAccount(kEmail, kPassword);
    // The account's progress, from its first device.
    logInOnDevice(kEmail, kPassword);
    saveLog(QStringLiteral("1"));
    AccountOutcome synced;
    // The failure callback of the sync takes no argument, so the error is counted by hand. Without
    // that count a failed sync would look like one that never ended.
    manager().syncUserDataFromFreshStart(false, true, successInto(&synced), [&synced] { ++synced.errors; });
    ASSERT_TRUE(settleOn(clock_, [&] { return synced.done(); }));
    ASSERT_EQ(synced.successes, 1);
    manager().logOut();

    // The second device: no account, one lesson finished offline.
    MultiLang::setMotherLanguage(1);
    // The languages are set by hand after a log-out, as in the other tests that log in again. The
    // lesson below is saved under the same language 2 that `completedLessons` reads.
    MultiLang::setTargetLanguage(2);
    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(2);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    // Empties the record of what the set-up sent, such as the sync of the first device. The list
    // of paths below must hold nothing but the requests of this log-in.
    server().clearReceivedRequests();

    const AccountOutcome outcome = logIn(kEmail, kPassword);
    // Exactly one success is asked for: the log-in that runs again after the upload has to carry
    // the caller's callbacks along and report through them once.
    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    QStringList order;
    for (const QJsonValue &request : server().receivedRequests())
        order << request.toObject().value(QStringLiteral("path")).toString();
    // The list is compared whole, so it also shows what is not sent: no "user/login" before the
    // upload, and no "user/sync" at all. The account's lesson has to arrive with these two
    // requests.
    EXPECT_EQ(order, (QStringList{QStringLiteral("/v1/ios/user/new"), QStringLiteral("/v1/ios/user/login")}));
    EXPECT_TRUE(manager().isUserLoggedInDoviri());
    EXPECT_EQ(completedLessons(), (QList<int>{1, 2})) << "the account's lesson and the one done offline";
    EXPECT_FALSE(hasOverlay());
}

// An attempt still running keeps its row through every sync: the log-in syncs once, then stops
// with the error alert instead of syncing again without end.
TEST_F(AccountRequests, ALogInWhoseProgressStaysUnsyncedAfterOneSyncStopsWithTheErrorAlert)
{
    registerAccount(kEmail, kPassword);
    registerGuest();
    // Here the object returned by `saveLog` is needed: the attempt that is stored as a row is also
    // made the running one, and that keeps its row unsynced.
    ControllerManager::sharedManager().setCurrentLearningUnitLog(saveLog(QStringLiteral("5")));

    const AccountOutcome outcome = logIn(kEmail, kPassword);

    EXPECT_EQ(requestsTo(QStringLiteral("user/sync")).size(), 1);
    EXPECT_TRUE(requestsTo(QStringLiteral("user/login")).isEmpty());
    EXPECT_EQ(alertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    // Neither callback runs in this case; the alert is the only sign of the failure. A refused
    // log-in does the opposite: it calls the error callback and shows no alert.
    EXPECT_FALSE(outcome.done());
    EXPECT_FALSE(hasOverlay());
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
}

// ---- Saved credentials ------------------------------------------------------------------------------

struct SavedCredentialRow
{
    const char *name;
    const char *offeredPassword; // null: nothing saved
    bool loggedIn;
};

class SavedCredentialLogIn : public AccountRequests, public ::testing::WithParamInterface<SavedCredentialRow>
{
};

// The entry is offered before the call, because the manager's request for a credential takes what
// is waiting. A row without a password offers nothing, which stands for an empty choice.
TEST_P(SavedCredentialLogIn, LogsInWithTheChosenEntryAndReportsEveryFailureAsTheGenericError)
{
    const SavedCredentialRow &row = GetParam();
    registerAccount(kEmail, kPassword);
    registerGuest();
    if (row.offeredPassword)
        kit::SharedWebCredentials::shared().offerAtNextRequest({kEmail, QString::fromLatin1(row.offeredPassword)});

    AccountOutcome outcome;
    manager().logInWithSharedWebCredentialsFromViewController(screen_.get(), successInto(&outcome), errorInto(&outcome));
    finish(outcome);

    const QList<kit::ServiceRecord::Call> requests = kit::SharedWebCredentials::shared().callsNamed(QStringLiteral("request"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().arguments.value(0).toString().isEmpty()) << "no domain named: the system offers its list";
    // With nothing saved the failure comes before any log-in request. With "secret-0" one request
    // goes out and the server refuses it.
    EXPECT_EQ(requestsTo(QStringLiteral("user/login")).size(), row.offeredPassword ? 1 : 0);
    EXPECT_EQ(outcome.successes, row.loggedIn ? 1 : 0);
    EXPECT_EQ(manager().isUserLoggedInDoviri(), row.loggedIn);
    if (!row.loggedIn) {
        EXPECT_EQ(outcome.errors, 1);
        // The old password gives the generic key here, while the same refusal after a typed log-in
        // gives "LOGIN_POPUP_INCORRECT". The user typed nothing, so the two paths keep different
        // messages.
        EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    }
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(alertMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SavedCredentialLogIn,
                         ::testing::Values(SavedCredentialRow{"nothing_saved", nullptr, false},
                                           SavedCredentialRow{"saved_and_right", "secret-1", true},
                                           SavedCredentialRow{"saved_with_an_old_password", "secret-0", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Sign-up ---------------------------------------------------------------------------------------

struct SignUpRow
{
    const char *name;
    const char *email;
    const char *password;
    const char *messageKey; // null: signed up
};

class SignUpReplies : public AccountRequests, public ::testing::WithParamInterface<SignUpRow>
{
};

TEST_P(SignUpReplies, GiveTheirKeyAndOnlyASuccessStoresTheCredential)
{
    const SignUpRow &row = GetParam();
    // Puts the address of the "address_taken" row on the server. The other rows use addresses it
    // does not know, so they cannot fail for that reason.
    registerAccount(kEmail, kPassword);
    registerGuest();
    const AccountOutcome outcome = signUp(signUpForm(QString::fromLatin1(row.email), QString::fromLatin1(row.password)));

    EXPECT_FALSE(hasOverlay());
    // One request for every row, also for "not an address" and the password "abc": the manager
    // does not turn these down itself, and the error key is derived from the server's answer.
    ASSERT_EQ(requestsTo(QStringLiteral("user/signup")).size(), 1);
    if (!row.messageKey) {
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_TRUE(manager().isUserLoggedInDoviri());
        EXPECT_EQ(User::getCurrentUser()->email(), QString::fromLatin1(row.email));
        EXPECT_EQ(abGroupEvents(), 1);
        EXPECT_EQ(storedCredentials(),
                  (QList<QVariantList>{{UserManager::sharedWebCredentialsDomain(), QString::fromLatin1(row.email)}}))
            << "the password is never recorded";
    } else {
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.messageKey, QString::fromLatin1(row.messageKey));
        EXPECT_FALSE(manager().isUserLoggedInDoviri());
        // A refused sign-up must leave nothing behind, or a later log-in with a saved credential
        // could be offered an account that does not exist.
        EXPECT_TRUE(storedCredentials().isEmpty());
    }
}

// Only the taken address has a message of its own. An invalid address and a password that is too
// short both end in the generic key, so the screen cannot tell them apart by the key.
INSTANTIATE_TEST_SUITE_P(Rows, SignUpReplies,
                         ::testing::Values(SignUpRow{"new_address", "bea@example.net", "secret-12", nullptr},
                                           SignUpRow{"address_taken", "ada@example.net", "secret-12", "CREATE_PROFILE_EMAIL_EXISTS"},
                                           SignUpRow{"address_invalid", "not an address", "secret-12", "DIALOGUE_MESSAGE_ERROR"},
                                           SignUpRow{"password_too_short", "bea@example.net", "abc", "DIALOGUE_MESSAGE_ERROR"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountRequests, SignUpErrorsWithoutTakenInTheEmailListAreTheGenericError)
{
    registerGuest();
    // The email list holds "invalid" while "taken" stands under "name". A search for "taken"
    // anywhere in the errors would wrongly report the address as taken.
    answerNext(QStringLiteral("user/signup"), {{"errors", QJsonObject{{"email", QJsonArray{"invalid"}}, {"name", QJsonArray{"taken"}}}}});
    EXPECT_EQ(signUp(signUpForm(QStringLiteral("bea@example.net"), kPassword)).messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    // A prepared answer serves one request, so it is set again before the second sign-up. This
    // time "taken" is under "email" but as a bare string, not in a list.
    answerNext(QStringLiteral("user/signup"), {{"errors", QJsonObject{{"email", "taken"}}}});
    EXPECT_EQ(signUp(signUpForm(QStringLiteral("bea@example.net"), kPassword)).messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"))
        << "\"taken\" counts only inside a list";
}

TEST_F(AccountRequests, SignUpSendsDifficultyOneWhateverTheProfileSays)
{
    registerGuest();
    // The profile gets target language 2 and the value 3. The 2 must show up as "target_lang",
    // while "difficulty" must still be 1.
    manager().createProfileWithTargetLanguage(2, 3);
    ASSERT_EQ(signUp(signUpForm(QStringLiteral("bea@example.net"), QStringLiteral("secret-12"))).successes, 1);

    const QJsonObject body = lastBody(QStringLiteral("user/signup"));
    QStringList keys = body.keys();
    keys.sort();
    // Comparing the complete list of keys makes a missing member fail as well as an extra one. A
    // new member in the sign-up body has to be added here, in alphabetical order.
    EXPECT_EQ(keys, (QStringList{"difficulty", "facebook", "installation_analytics", "installation_id", "native", "target_lang", "user"}));
    EXPECT_EQ(body.value(QStringLiteral("difficulty")), QJsonValue(1));
    EXPECT_EQ(body.value(QStringLiteral("target_lang")), QJsonValue(2));
    EXPECT_EQ(body.value(QStringLiteral("user")).toObject(), (QJsonObject{{"mother_lang", 1}, {"name", "Bea"}}));
    // The server's record masks the passwords, so this shows that both members were sent, not that
    // their values are right. That the server accepted the form is what the asserted success
    // shows.
    EXPECT_EQ(body.value(QStringLiteral("native")).toObject(),
              (QJsonObject{{"email", "bea@example.net"}, {"password", "***"}, {"passwordConfirmation", "***"}}));
    EXPECT_EQ(body.value(QStringLiteral("installation_id")).toString(), manager().currentInstallation()->installationId());
    EXPECT_TRUE(body.value(QStringLiteral("facebook")).isObject());
    expectReducedAnalytics(body);
}

TEST_F(AccountRequests, ASignUpPictureTravelsAsTheMultipartPictureAndTheServerKeepsItsBytes)
{
    registerGuest();
    SignUpUser form = signUpForm(QStringLiteral("bea@example.net"), QStringLiteral("secret-12"));
    const QByteArray picture = jpeg(QColor(200, 40, 40));
    form.setProfilePicture(picture);
    ASSERT_EQ(signUp(form).successes, 1);

    const QList<QJsonObject> sent = requestsTo(QStringLiteral("user/signup"));
    ASSERT_EQ(sent.size(), 1);
    // Only the start of the header is compared, since a multipart content type goes on with a
    // boundary that the test cannot know.
    EXPECT_TRUE(sent.first().value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString().startsWith(
        QStringLiteral("multipart/form-data")));
    const SQLRows stored = server().store().query(QStringLiteral("SELECT data FROM account_picture"));
    ASSERT_EQ(stored.size(), 1);
    // The store holds the picture as Base64 text. Decoded, it must equal the original byte for
    // byte, so scaling or encoding the picture again on its way would fail here.
    EXPECT_EQ(QByteArray::fromBase64(stored.first().value(QStringLiteral("data")).toLatin1()), picture);
    EXPECT_TRUE(manager().currentUser()->hasPicture());
}

// ---- Password reset --------------------------------------------------------------------------------

struct ResetRow
{
    const char *name;
    const char *email;
    const char *reply;      // JSON answered instead of the server's, or null
    const char *fault;      // a transport fault, or null
    const char *messageKey; // null: success
};

class ResetReplies : public AccountRequests, public ::testing::WithParamInterface<ResetRow>
{
};

TEST_P(ResetReplies, FailOnlyForANonEmptyErrorsObject)
{
    const ResetRow &row = GetParam();
    // Neither a guest nor a log-in is set up: a reset works from the address alone. The body check
    // below agrees, as it allows no member besides "email".
    registerAccount(kEmail, kPassword);
    // A prepared reply and a transport fault are alternatives; no row sets both. With neither, the
    // server answers by itself, as for the known and the unknown address.
    if (row.reply)
        answerNext(QStringLiteral("user/reset-password"), QJsonDocument::fromJson(row.reply).object());
    if (row.fault)
        faultNext(QStringLiteral("user/reset-password"), QString::fromLatin1(row.fault));

    AccountOutcome outcome;
    manager().resetPasswordInDoviriFromViewController(screen_.get(), QString::fromLatin1(row.email), successInto(&outcome), errorInto(&outcome));
    EXPECT_TRUE(hasOverlay());
    finish(outcome);

    EXPECT_FALSE(hasOverlay());
    EXPECT_EQ(lastBody(QStringLiteral("user/reset-password")), (QJsonObject{{"email", QString::fromLatin1(row.email)}}));
    if (!row.messageKey) {
        EXPECT_EQ(outcome.successes, 1);
    } else {
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.messageKey, QString::fromLatin1(row.messageKey));
    }
}

// An empty errors object and an errors list both count as success, although the list holds
// "unknown". Only the server's real answer for an unknown address gives the key that names the
// address.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResetReplies,
    ::testing::Values(ResetRow{"known_address", "ada@example.net", nullptr, nullptr, nullptr},
                      ResetRow{"unknown_address", "nobody@example.net", nullptr, nullptr, "RESET_POPUP_EMAIL_NOT_FOUND"},
                      ResetRow{"empty_errors_object", "ada@example.net", R"({"errors": {}})", nullptr, nullptr},
                      ResetRow{"errors_not_an_object", "ada@example.net", R"({"errors": ["unknown"]})", nullptr, nullptr},
                      ResetRow{"status_500", "ada@example.net", nullptr, "status-500", "DIALOGUE_MESSAGE_ERROR"},
                      ResetRow{"broken_json", "ada@example.net", nullptr, "invalid-json", "DIALOGUE_MESSAGE_ERROR"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Profile update --------------------------------------------------------------------------------

struct UpdateBodyRow
{
    const char *name;
    // A plain number and not an enumerator, so that a row can pass 7, a value the body rules have
    // no members for.
    int scenario;
    const char *email; // null: none typed
    const char *body;  // the members besides "name" and "installation_id", as the server recorded them
};

class UpdateBodies : public AccountRequests, public ::testing::WithParamInterface<UpdateBodyRow>
{
};

TEST_P(UpdateBodies, CarryTheMembersOfTheScenario)
{
    const UpdateBodyRow &row = GetParam();
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    // The form is filled with passwords in every row, and the scenario decides what travels.
    // Scenario 1 puts address and passwords inside "setupNative"; scenario 7 gets the same address
    // and sends none of it. The outcome is ignored, since the request is what is tested.
    UpdateProfileUser form;
    form.setName(QStringLiteral("Ada L"));
    // With no typed address the string stays null, and scenario 0 then sends "email" as JSON null
    // instead of leaving the member out.
    form.setEmail(row.email ? QString::fromLatin1(row.email) : QString());
    form.setOldPassword(kPassword);
    form.setPassword(QStringLiteral("secret-9"));
    form.setPasswordConfirmation(QStringLiteral("secret-9"));
    form.setUpdateProfileScenario(row.scenario);
    update(form);

    QJsonObject expected = QJsonDocument::fromJson(row.body).object();
    expected.insert(QStringLiteral("name"), QStringLiteral("Ada L"));
    // The installation id is known only at run time, so the table leaves it out and it is added
    // here together with the name common to the rows.
    expected.insert(QStringLiteral("installation_id"), manager().currentInstallation()->installationId());
    EXPECT_EQ(lastBody(QStringLiteral("settings/update-profile")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateBodies,
    ::testing::Values(
        UpdateBodyRow{"new_email", 0, "ada.l@example.net", R"({"email": "ada.l@example.net"})"},
        UpdateBodyRow{"email_unchanged_is_null", 0, nullptr, R"({"email": null})"},
        UpdateBodyRow{"setup_native", 1, "ada.l@example.net",
                      R"({"setupNative": {"email": "ada.l@example.net", "password": "***", "passwordConfirmation": "***"}})"},
        // The server's record masks the whole member (its name holds "password"); the next test
        // shows the server read its members.
        UpdateBodyRow{"update_password", 2, nullptr, R"({"updatePassword": "***"})"},
        UpdateBodyRow{"any_other_scenario_adds_nothing", 7, "ada.l@example.net", "{}"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountRequests, AnUpdateTakesTheRepliedMembersWithTheAccountEmailWinningAndFetchesPicturesAfresh)
{
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    // A picture loaded before, in memory and on disk.
    const QUrl picture(server_.baseUrl() + QStringLiteral("/777/picture"));
    bool loaded = false;
    kit::RemoteImageLoader::shared().load(picture, [&](const kit::Image &, const QString &) { loaded = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return loaded; }));
    // A precondition for the last check: the picture has to be cached now, or finding it gone
    // afterwards would prove nothing. Its path holds 777 while the reply names account 55, so the
    // clearing is not limited to the picture of the replied account.
    ASSERT_FALSE(kit::RemoteImageLoader::shared().cachedImage(picture).isNull());

    // The reply gives two different addresses, so the test can tell which one is taken:
    // "accountEmail" has to win over "email". The account number arrives as the number 55 and is
    // kept as the text "55".
    answerNext(QStringLiteral("settings/update-profile"),
               {{"success", QJsonObject{{"account", QJsonObject{{"n", 55}}},
                                        {"name", "Nova"},
                                        {"email", "contact@example.net"},
                                        {"accountEmail", "login@example.net"},
                                        {"picture", true}}}});
    UpdateProfileUser form;
    form.setName(QStringLiteral("Nova"));
    form.setOldPassword(kPassword);
    form.setPassword(QStringLiteral("secret-9"));
    form.setPasswordConfirmation(QStringLiteral("secret-9"));
    form.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
    const AccountOutcome outcome = update(form);

    ASSERT_EQ(outcome.successes, 1);
    EXPECT_FALSE(hasOverlay());
    const std::optional<User> stored = User::getCurrentUser();
    ASSERT_TRUE(stored);
    // The same checks run on the user in memory and on the one read back from storage, so an
    // update that reached only one of them fails. `stored` is a named variable because the loop
    // holds a pointer into it.
    for (const User *account : std::initializer_list<const User *>{manager().currentUser(), &*stored}) {
        EXPECT_EQ(account->nativeId(), QStringLiteral("55"));
        EXPECT_EQ(account->name(), QStringLiteral("Nova"));
        EXPECT_EQ(account->email(), QStringLiteral("login@example.net"));
        EXPECT_TRUE(account->hasPicture());
    }
    EXPECT_TRUE(kit::RemoteImageLoader::shared().cachedImage(picture).isNull()) << "neither memory nor disk keeps the old picture";
    // The form names no address, and the credential is saved under the one from the reply. It must
    // not be saved under the address the account had before the update.
    EXPECT_EQ(storedCredentials(), (QList<QVariantList>{{UserManager::sharedWebCredentialsDomain(), QStringLiteral("login@example.net")}}));
}

TEST_F(AccountRequests, AnUpdateAtTheServerChangesTheAccountThereAndOnTheDevice)
{
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    UpdateProfileUser form;
    form.setName(QStringLiteral("Ada L"));
    form.setEmail(QStringLiteral("ada.l@example.net"));
    form.setProfilePicture(jpeg(QColor(20, 120, 200)));
    ASSERT_EQ(update(form).successes, 1);

    EXPECT_EQ(manager().currentUser()->email(), QStringLiteral("ada.l@example.net"));
    EXPECT_EQ(manager().currentUser()->name(), QStringLiteral("Ada L"));
    EXPECT_TRUE(manager().currentUser()->hasPicture());
    EXPECT_TRUE(storedCredentials().isEmpty()) << "no password in this form: nothing to save";
    // The new address logs in at the server.
    manager().logOut();
    MultiLang::setMotherLanguage(1);
    MultiLang::setTargetLanguage(2);
    EXPECT_EQ(logIn(QStringLiteral("ada.l@example.net"), kPassword).successes, 1);
}

TEST_F(AccountRequests, APasswordChangeAtTheServerTakesTheNewPasswordAndSavesIt)
{
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    UpdateProfileUser form;
    form.setName(QStringLiteral("Ada"));
    form.setOldPassword(kPassword);
    form.setPassword(QStringLiteral("secret-9"));
    form.setPasswordConfirmation(QStringLiteral("secret-9"));
    form.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
    ASSERT_EQ(update(form).successes, 1);
    // No address was typed in this form, so the credential goes under the account's existing one.
    EXPECT_EQ(storedCredentials(), (QList<QVariantList>{{UserManager::sharedWebCredentialsDomain(), kEmail}}));

    manager().logOut();
    MultiLang::setMotherLanguage(1);
    MultiLang::setTargetLanguage(2);
    // The old password is tried first, while no account is logged in. It must be refused as
    // incorrect, and this refusal must not keep the next log-in with "secret-9" from succeeding.
    EXPECT_EQ(logIn(kEmail, kPassword).messageKey, QStringLiteral("LOGIN_POPUP_INCORRECT"));
    EXPECT_EQ(logIn(kEmail, QStringLiteral("secret-9")).successes, 1);
}

struct UpdateRefusalRow
{
    const char *name;
    const char *reply; // JSON answered instead of the server's, or null
    const char *fault;
};

class UpdateRefusals : public AccountRequests, public ::testing::WithParamInterface<UpdateRefusalRow>
{
};

TEST_P(UpdateRefusals, AreTheGenericErrorAndChangeNothing)
{
    const UpdateRefusalRow &row = GetParam();
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    // Taken by value before the update, so that name and address can be compared afterwards even
    // if the manager replaced its user.
    const User before = *manager().currentUser();
    if (row.reply)
        answerNext(QStringLiteral("settings/update-profile"), QJsonDocument::fromJson(row.reply).object());
    if (row.fault)
        faultNext(QStringLiteral("settings/update-profile"), QString::fromLatin1(row.fault));

    UpdateProfileUser form;
    form.setName(QStringLiteral("Nova"));
    // The wrong old password is in the form for every row. It decides the outcome only in
    // "wrong_old_password", which has neither a prepared reply nor a fault, so that there the
    // server itself refuses.
    form.setOldPassword(QStringLiteral("not-the-password"));
    form.setPassword(QStringLiteral("secret-9"));
    form.setPasswordConfirmation(QStringLiteral("secret-9"));
    form.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
    const AccountOutcome outcome = update(form);

    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    EXPECT_FALSE(hasOverlay());
    EXPECT_EQ(User::getCurrentUser()->name(), before.name());
    EXPECT_EQ(User::getCurrentUser()->email(), before.email());
    EXPECT_TRUE(storedCredentials().isEmpty());
}

// An update needs a "success" object with members: an empty object and a bare `true` are both
// errors. The password reset is more lenient, where an empty "errors" object means success.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateRefusals,
                         ::testing::Values(UpdateRefusalRow{"wrong_old_password", nullptr, nullptr},
                                           UpdateRefusalRow{"empty_success", R"({"success": {}})", nullptr},
                                           UpdateRefusalRow{"success_not_an_object", R"({"success": true})", nullptr},
                                           UpdateRefusalRow{"status_500", nullptr, "status-500"},
                                           UpdateRefusalRow{"reply_dropped", nullptr, "drop-after-commit"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountRequests, AnUpdateWithoutAServerKeyIsTheGenericErrorAndSendsNothing)
{
    // This user exists on the device only. The update then fails through the error callback,
    // unlike an offline one, which shows an alert and calls nothing back.
    manager().createDefaultUser();
    UpdateProfileUser form;
    form.setName(QStringLiteral("Nova"));
    AccountOutcome outcome;
    manager().updateProfileInDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
    finish(outcome);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// ---- Offline, and without screen or form -------------------------------------------------------------

TEST_F(AccountRequests, OfflineEachOperationShowsTheNoConnectionAlertAloneAndSendsNothing)
{
    registerGuest();
    // The forms are declared outside the table because its functions hand their addresses to the
    // manager. They have to outlive every call made in the loop.
    const LogInUser logInForm{};
    const SignUpUser signUpFormValue = signUpForm(QStringLiteral("bea@example.net"), kPassword);
    const UpdateProfileUser updateForm{};
    const struct
    {
        const char *name;
        std::function<void(kit::ViewController *, AccountOutcome *)> start;
    } rows[] = {
        {"log_in", [&](kit::ViewController *screen, AccountOutcome *o) { manager().logInWithDoviriFromViewController(screen, &logInForm, successInto(o), errorInto(o)); }},
        {"saved_credential", [&](kit::ViewController *screen, AccountOutcome *o) { manager().logInWithSharedWebCredentialsFromViewController(screen, successInto(o), errorInto(o)); }},
        {"sign_up", [&](kit::ViewController *screen, AccountOutcome *o) { manager().signUpWithDoviriFromViewController(screen, &signUpFormValue, successInto(o), errorInto(o)); }},
        {"update", [&](kit::ViewController *screen, AccountOutcome *o) { manager().updateProfileInDoviriFromViewController(screen, &updateForm, successInto(o), errorInto(o)); }},
        {"reset", [&](kit::ViewController *screen, AccountOutcome *o) { manager().resetPasswordInDoviriFromViewController(screen, kEmail, successInto(o), errorInto(o)); }},
    };
    // Switched off after the set-up, so that just the operations in the loop meet the missing
    // connection.
    Util::setInternetConnectionActive(false);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AccountOutcome outcome;
        row.start(screen_.get(), &outcome);
        // No callback is expected, so there is no outcome to wait for. Letting the pending work
        // run out also gives a wrong late callback the chance to show.
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
        EXPECT_FALSE(outcome.done());
        EXPECT_FALSE(hasOverlay());
        // The alerts are compared as a complete list, so one left over from this row would make
        // the next row see two messages.
        dismissAlerts();
    }
    EXPECT_TRUE(server().receivedRequests().isEmpty());
    // Covers the "saved_credential" row: the connection is checked before the system is asked for
    // an entry, so the user does not choose one in vain.
    EXPECT_TRUE(kit::SharedWebCredentials::shared().calls().isEmpty());
}

TEST_F(AccountRequests, WithoutScreenOrFormNothingRunsAndTheOverlayComesDown)
{
    registerGuest();
    const LogInUser logInForm{};
    AccountOutcome outcome;
    // The overlay is put up by hand, because otherwise its absence at the end would hold without
    // any call having removed it.
    Util::showIndicator(screen_->view());
    manager().logInWithDoviriFromViewController(nullptr, &logInForm, successInto(&outcome), errorInto(&outcome));
    manager().logInWithDoviriFromViewController(screen_.get(), nullptr, successInto(&outcome), errorInto(&outcome));
    manager().logInWithSharedWebCredentialsFromViewController(nullptr, successInto(&outcome), errorInto(&outcome));
    manager().signUpWithDoviriFromViewController(screen_.get(), nullptr, successInto(&outcome), errorInto(&outcome));
    manager().updateProfileInDoviriFromViewController(nullptr, nullptr, successInto(&outcome), errorInto(&outcome));
    // For a reset the address takes the place of the form, and a null one counts as missing. All
    // six calls share one outcome, so a single callback from any of them would make `done()` true.
    manager().resetPasswordInDoviriFromViewController(screen_.get(), QString(), successInto(&outcome), errorInto(&outcome));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(outcome.done());
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(alertMessages().isEmpty());
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// ---- Log-out ---------------------------------------------------------------------------------------

TEST_F(AccountRequests, LogOutWithUnsyncedProgressOfflineKeepsEverything)
{
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    saveLog(QStringLiteral("4"));
    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(4);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    // The connection is cut only after the log-in and the saved progress are in place. What
    // remains is a log-out that would have to sync first and cannot.
    Util::setInternetConnectionActive(false);

    int successes = 0;
    manager().logOutFromDoviriFromViewController(screen_.get(), [&] { ++successes; });
    EXPECT_TRUE(waitForPendingWork(clock_));

    EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(hasOverlay());
    // A log-out blocks the screen's touches while it runs. Giving up without a connection has to
    // hand them back, or the screen would stay dead behind the dismissed alert.
    EXPECT_TRUE(screen_->view()->isUserInteractionEnabled());
    EXPECT_TRUE(manager().isUserLoggedInDoviri());
    EXPECT_EQ(User::getCurrentUser()->email(), kEmail);
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("learning_unit_log"), true), 1);
    EXPECT_EQ(completedLessons(), QList<int>{4});
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

class LogOutAnswer : public AccountRequests, public ::testing::WithParamInterface<bool>
{
};

// Unsynced progress goes up first; then the question, whose OK wipes the device.
TEST_P(LogOutAnswer, FollowsTheSyncAndTheQuestion)
{
    const bool ok = GetParam();
    registerAccount(kEmail, kPassword);
    logInOnDevice(kEmail, kPassword);
    saveLog(QStringLiteral("4"));

    int successes = 0;
    manager().logOutFromDoviriFromViewController(screen_.get(), [&] { ++successes; });
    EXPECT_TRUE(hasOverlay());
    EXPECT_FALSE(screen_->view()->isUserInteractionEnabled()) << "the overlay takes the screen's touches";
    // The wait is for the alert and not for the callback, which does not run before the question
    // is answered.
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    clock_.advance(0.5);
    EXPECT_EQ(requestsTo(QStringLiteral("user/sync")).size(), 1);
    // The log row is gone before any button is tapped, so the progress is already at the server
    // when the question appears and neither answer can lose it.
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("learning_unit_log"), true), 0);

    const std::shared_ptr<kit::AlertView> question = kit::AlertView::visibleAlerts().front();
    EXPECT_EQ(question->title(), text("APP_QUIT"));
    EXPECT_TRUE(question->message().isEmpty());
    ASSERT_EQ(question->numberOfButtons(), 2);
    EXPECT_EQ(question->buttonTitleAtIndex(question->cancelButtonIndex()), text("MESSAGE_CANCEL"));
    // With two buttons, asserted above, the one that is not cancel must be OK: cancel at 0 gives
    // 1, cancel at 1 gives 0. The test does not depend on the order of the buttons.
    const int okIndex = question->cancelButtonIndex() == 0 ? 1 : 0;
    EXPECT_EQ(question->buttonTitleAtIndex(okIndex), text("MESSAGE_OK"));

    kit::testing::Driver(*window_).tap(question->buttonView(ok ? okIndex : question->cancelButtonIndex()));
    clock_.advance(0.5);
    EXPECT_EQ(successes, ok ? 1 : 0);
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(screen_->view()->isUserInteractionEnabled());
    // Both answers are checked by the same two lines. After OK there is no user in memory and none
    // stored; after cancel both are still there, although the sync has already run.
    EXPECT_EQ(manager().currentUser() == nullptr, ok);
    EXPECT_EQ(User::getCurrentUser().has_value(), !ok);
}

INSTANTIATE_TEST_SUITE_P(Answers, LogOutAnswer, ::testing::Values(false, true),
                         [](const auto &row) { return std::string(row.param ? "ok_logs_out" : "cancel_keeps_the_account"); });

} // namespace
