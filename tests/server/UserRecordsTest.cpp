/*
 * Checks the account records in two layers: rows of the local user table, and the conversions
 * between records and JSON or log text. The database tests use the ServerTest fixture, save
 * through the record and read back through User::getCurrentUser, which takes no key because the
 * table is expected to hold one row. The JSON, form and log tests need no fixture and build their
 * input in memory. Literal JSON goes through parsed, and one prepared user serves the storage,
 * upload and log tests, so a change to its values reaches all three.
 */
#include "ServerTestSupport.h"

#include "server/InstallationAnalytics.h"
#include "server/LogInUser.h"
#include "server/SignUpUser.h"
#include "server/UpdateProfileUser.h"
#include "server/User.h"
#include "server/ZentraUser.h"
#include "store/BaseJSONAdapter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using servertest::ServerTest;

namespace {

// As a set, the keys compare without regard to order, and both a missing key and an extra one fail
// the comparison.
QSet<QString> keysOf(const QJsonObject &object)
{
    // The list needs a name: two separate calls to keys() would give begin and end iterators of
    // two different temporary lists.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Malformed JSON is reported with its text but does not stop the test, which goes on with an empty
// object. Valid JSON whose top level is not an object also gives an empty one, without a report.
QJsonObject parsed(const char *json)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return object;
}

// Facebook and Google ids stay unset so that the storage test can look for NULL. The apostrophes
// in name and e-mail and the SQL in the key would break a statement built by pasting text
// together.
User registeredUser()
{
    User user;
    user.setUserId(QStringLiteral("41"));
    user.setNativeId(QStringLiteral("native-41"));
    user.setZentraUserId(QStringLiteral("m41"));
    user.setState(1);
    user.setCountry(QStringLiteral("IE"));
    user.setName(QStringLiteral("Siobhán O'Brien"));
    user.setEmail(QStringLiteral("o'brien@example.com"));
    user.setAuthKey(QStringLiteral("k'); DROP TABLE user; --"));
    return user;
}

} // namespace

// Every text goes into the statement as a bound value: quotes (allowed in e-mail addresses) and
// anything that looks like SQL come back exactly, and a missing text is stored as NULL.
TEST_F(ServerTest, UserTextsRoundTripExactlyAndMissingOnesAreStoredAsNull)
{
    // Named account because a local called user would hide the query helper user() called below.
    User account = registeredUser();
    ASSERT_TRUE(account.saveObject());
    // IS NULL tells a stored NULL from an empty text. The row is dirty although the test did not
    // set the flag, so a first save marks it.
    EXPECT_EQ(user(QStringLiteral("SELECT dirty, facebook IS NULL AS no_facebook, google IS NULL AS no_google FROM user")).first(),
              (SQLRow{{"dirty", "1"}, {"no_facebook", "1"}, {"no_google", "1"}}));

    std::optional<User> stored = User::getCurrentUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), "Siobhán O'Brien");
    EXPECT_EQ(stored->email(), "o'brien@example.com");
    EXPECT_EQ(stored->authKey(), "k'); DROP TABLE user; --");
    EXPECT_TRUE(stored->facebookId().isNull());

    // Saving a record that was read back has to update its row; the count of 1 at the end would be
    // 2 if it inserted another.
    stored->setName(QStringLiteral("Ann 'Nan' D'Arcy"));
    stored->setEmail(QStringLiteral("d'arcy@example.com"));
    stored->setDirty(false);
    ASSERT_TRUE(stored->saveObject());
    const std::optional<User> updated = User::getCurrentUser();
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name(), "Ann 'Nan' D'Arcy");
    EXPECT_EQ(updated->email(), "d'arcy@example.com");
    EXPECT_FALSE(updated->dirty()) << "an update writes the flag the record carries";
    EXPECT_EQ(User::getAllObjectsCount(), 1);
}

// Older versions formatted a missing text into the statement, leaving "(null)" in the row.
TEST_F(ServerTest, UserRowsOfOlderVersionsReadTheirNullTextsAsMissing)
{
    // Written in plain SQL because saving a User would store NULL instead of these placeholders.
    // Both spellings are covered, next to a real NULL in picture and a name column that is left
    // out.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("INSERT INTO user (user_id, email, facebook, google, state, picture, auth_key, created_at, updated_at) "
                       "VALUES ('7', '(null)', '(null)', '<null>', 0, NULL, 'key', 1500000000, 1500000000)")));
    const std::optional<User> user = User::getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId(), "7");
    EXPECT_TRUE(user->email().isNull());
    EXPECT_TRUE(user->facebookId().isNull());
    EXPECT_TRUE(user->googleId().isNull());
    EXPECT_TRUE(user->name().isNull());
    EXPECT_FALSE(user->hasPicture());
}

// The reply's own id, 900, must not replace the local row id, or the save would miss the stored
// row and the count would no longer be 1.
TEST_F(ServerTest, AServerUserMergesIntoTheOneStoredRow)
{
    User local;
    local.setName(QStringLiteral("Guest"));
    ASSERT_TRUE(local.saveObject());

    std::unique_ptr<BaseModel> reply = BaseJSONAdapter::modelFromJSON(
        User::staticClass(), parsed(R"({"id": 900, "user_id": "41", "muid": "m41", "state": 1, "name": "Ann", "email": "a@example.com",
                                       "picture": true, "auth_key": "secret", "dirty": 0})"));
    ASSERT_TRUE(reply);
    // The cast relies on the adapter having been asked for User's class, with the reply checked
    // for null just before. The merge gives a separate record, which is then saved.
    User merged = User::getObjectMergedWithObject(static_cast<const User *>(reply.get()));
    EXPECT_EQ(merged.objectId(), local.objectId()) << "the stored row, not the server's id";
    ASSERT_TRUE(merged.saveObject());

    EXPECT_EQ(User::getAllObjectsCount(), 1);
    const std::optional<User> stored = User::getCurrentUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->authKey(), "secret");
    EXPECT_EQ(stored->name(), "Ann");
    EXPECT_EQ(stored->state(), 1);
    EXPECT_TRUE(stored->hasPicture());
}

// The user also has a country, a state, ids and a key, so comparing the whole key set shows that
// these stay out. updated_at is written even though it was not set here.
TEST(UserRecord, UploadFormHoldsOnlyNameEmailAndTimes)
{
    User user = registeredUser();
    user.setCreatedAt(100.5);
    const QJsonObject form = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(user);
    EXPECT_EQ(keysOf(form), (QSet<QString>{"name", "email", "created_at", "updated_at"}));
    EXPECT_EQ(form.value("email"), "o'brien@example.com");
    EXPECT_EQ(form.value("created_at").toDouble(), 100.5);
}

// A broken reply never crashes and never puts a value of the wrong kind into a record: such a
// member reads as missing.
TEST(UserRecord, MembersOfTheWrongTypeReadAsMissing)
{
    // Conversion works one way: the text "1" is accepted for the number state and the flag
    // picture, while the number 5 is not turned into a text for auth_key.
    std::unique_ptr<BaseModel> record = BaseJSONAdapter::modelFromJSON(
        User::staticClass(), parsed(R"({"user_id": "41", "auth_key": 5, "name": {"first": "Ann"}, "email": ["a@example.com"],
                                       "country": true, "state": "1", "picture": "1"})"));
    ASSERT_TRUE(record);
    const auto &user = static_cast<const User &>(*record);
    EXPECT_EQ(user.userId(), "41");
    EXPECT_TRUE(user.authKey().isNull());
    EXPECT_TRUE(user.name().isNull());
    EXPECT_TRUE(user.email().isNull());
    EXPECT_TRUE(user.country().isNull());
    EXPECT_EQ(user.state(), 1);
    EXPECT_TRUE(user.hasPicture());

    // These values bypass parsed, which can only return objects. The last one is JSON null.
    for (const QJsonValue &notAnObject : {QJsonValue(5), QJsonValue("user"), QJsonValue(QJsonArray{1}), QJsonValue()}) {
        EXPECT_FALSE(BaseJSONAdapter::modelFromJSON(User::staticClass(), notAnObject));
        EXPECT_FALSE(BaseJSONAdapter::modelFromJSON(ZentraUser::staticClass(), notAnObject));
    }
}

struct ZentraUserCase
{
    const char *name;
    const char *json;
    // An empty initializer in a case means a null text. QString's == treats null and empty as
    // equal, so these cases do not tell the two apart.
    QString muid;
    QString personName;
    bool following;
    QList<int> languages;
    int score;
    int level;
    int streak;
};

class ZentraUserReplies : public ::testing::TestWithParam<ZentraUserCase>
{
};

TEST_P(ZentraUserReplies, ReadTheirMembersAndIgnoreBrokenOnes)
{
    const ZentraUserCase &row = GetParam();
    // Filled by the adapter, so that a case without a record shows the reason in the failure
    // message.
    QString error;
    const std::unique_ptr<BaseModel> record = BaseJSONAdapter::modelFromJSON(ZentraUser::staticClass(), parsed(row.json), &error);
    ASSERT_TRUE(record) << qPrintable(error);
    const auto &person = static_cast<const ZentraUser &>(*record);
    EXPECT_EQ(person.zentraUserId(), row.muid);
    EXPECT_EQ(person.name(), row.personName);
    EXPECT_EQ(person.isFollowing(), row.following);
    EXPECT_EQ(person.languages(), row.languages);
    EXPECT_EQ(person.score(), row.score);
    EXPECT_EQ(person.level(), row.level);
    EXPECT_EQ(person.streak(), row.streak);
    EXPECT_FALSE(person.isMe()) << "only the screen that opens a profile sets it";
}

// Numeric texts count for score and streak but not inside languages, where "4" is dropped. There
// 5.0 is kept as 5, and 4294967298, which is 2^32 + 2, must be dropped: cut to 32 bits it would
// appear as a second 2. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ZentraUserReplies,
    ::testing::Values(
        ZentraUserCase{"Full",
                       R"({"id": 7, "muid": "m7", "facebook": "f7", "google": null, "country": "DE", "name": "Ann", "picture": 1,
                           "following": true, "languages": [2, 4], "score": 120, "level": 3, "streak": 5, "isMe": true, "me": true})",
                       "m7", "Ann", true, {2, 4}, 120, 3, 5},
        ZentraUserCase{"NumbersAsTextsAndFractions", R"({"score": "12", "level": 12.0, "streak": "7"})", {}, {}, false, {}, 12, 12, 7},
        ZentraUserCase{"WrongTypes",
                       R"({"muid": 7, "name": {"first": "Ann"}, "following": {}, "languages": "2,4", "score": {}, "level": [3],
                           "streak": null})",
                       {}, {}, false, {}, 0, 0, 0},
        ZentraUserCase{"LanguagesKeepOnlyNumbers", R"({"languages": [2, "4", null, {}, 5.0, true, 4294967298]})", {}, {}, false, {2, 5},
                       0, 0, 0},
        ZentraUserCase{"NothingAtAll", "{}", {}, {}, false, {}, 0, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// isMe is set to true so that its absence from the keys means something. Unset members are still
// written, the name as JSON null.
TEST(ZentraUserRecord, WritesItsTwelveKeysAndNoneForIsMe)
{
    ZentraUser person;
    person.setIsMe(true);
    person.setLanguages({3, 14});
    person.setScore(9);
    const QJsonObject form = *BaseJSONAdapter::JSONDictionaryFromModel(person, nullptr, {});
    EXPECT_EQ(keysOf(form), (QSet<QString>{"id", "muid", "facebook", "google", "country", "name", "picture", "following", "languages",
                                           "score", "level", "streak"}));
    EXPECT_EQ(form.value("languages"), QJsonArray({3, 14}));
    EXPECT_EQ(form.value("following"), false);
    EXPECT_EQ(form.value("name"), QJsonValue::Null);
}

TEST(AccountForms, HoldWhatTheLearnerTyped)
{
    UpdateProfileUser update;
    EXPECT_EQ(update.updateProfileScenario(), UpdateProfileUser::ChangeEmail);
    update.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
    update.setOldPassword(QStringLiteral("old"));
    update.setPassword(QStringLiteral("new"));
    update.setPasswordConfirmation(QStringLiteral("new"));
    // Pins the enum's number, which the log case for this form expects as "updateProfileScenario:
    // 2".
    EXPECT_EQ(update.updateProfileScenario(), 2);
    EXPECT_EQ(update.oldPassword(), "old");
    EXPECT_TRUE(update.profilePicture().isEmpty());

    SignUpUser signUp;
    // The explicit length takes exactly three raw bytes, with no search for a terminator.
    signUp.setProfilePicture(QByteArray("\xff\xd8\xff", 3));
    EXPECT_EQ(signUp.profilePicture().size(), 3);
    EXPECT_TRUE(signUp.name().isNull());
}

// What a record or a form shows in a log: never a key, a password or a push token.
struct PrintCase
{
    const char *name;
    // A function rather than a finished text, so the record is built and printed while its test
    // runs, not while the cases are being registered.
    std::function<QString()> print;
    QStringList shown;
    // Holds some field labels as well as values, so for those fields even the name must be absent.
    QStringList hidden;
};

class RecordPrinters : public ::testing::TestWithParam<PrintCase>
{
};

// The argument's static type picks the stream operator: the cases that cast to BaseModel go
// through the base record's printing, the plain forms through their own.
template <class T>
QString printed(const T &value)
{
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which completes the text
    // before it is returned.
    QDebug(&text) << value;
    return text;
}

TEST_P(RecordPrinters, LeaveSecretsOut)
{
    const PrintCase &row = GetParam();
    const QString text = row.print();
    for (const QString &shown : row.shown)
        EXPECT_TRUE(text.contains(shown)) << qPrintable(text) << " lacks " << qPrintable(shown);
    for (const QString &hidden : row.hidden)
        EXPECT_FALSE(text.contains(hidden)) << qPrintable(text) << " shows " << qPrintable(hidden);
}

// Password and confirmation differ, hunter22 and hunter23, so a failure tells which one was
// printed. For the user, "DROP TABLE" is a piece of the key without its quotes, so it is found
// even if the printer escapes quotes. "User{" must appear although the record is passed as a
// BaseModel.
INSTANTIATE_TEST_SUITE_P(
    Printers, RecordPrinters,
    ::testing::Values(
        PrintCase{"User", [] { return printed(static_cast<const BaseModel &>(registeredUser())); },
                  {"User{", "o'brien@example.com", "O'Brien"}, {"auth_key", "DROP TABLE"}},
        PrintCase{"InstallationAnalytics",
                  [] {
                      InstallationAnalytics analytics;
                      analytics.setAppVersion(QStringLiteral("5.6"));
                      analytics.setDeviceToken(QStringLiteral("0aff0aff"));
                      analytics.setOneSignalToken(QStringLiteral("push-id-1"));
                      analytics.setFirebaseToken(QStringLiteral("fb-token-1"));
                      return printed(static_cast<const BaseModel &>(analytics));
                  },
                  {"app_version: \"5.6\""}, {"0aff0aff", "push-id-1", "fb-token-1", "device_token", "one_signal_token"}},
        PrintCase{"LogInUser",
                  [] {
                      LogInUser form;
                      form.setEmail(QStringLiteral("a@example.com"));
                      form.setPassword(QStringLiteral("hunter22"));
                      return printed(form);
                  },
                  {"a@example.com"}, {"hunter22", "password"}},
        PrintCase{"SignUpUser",
                  [] {
                      SignUpUser form;
                      form.setName(QStringLiteral("Ann"));
                      form.setPassword(QStringLiteral("hunter22"));
                      form.setPasswordConfirmation(QStringLiteral("hunter23"));
                      return printed(form);
                  },
                  {"Ann"}, {"hunter22", "hunter23"}},
        PrintCase{"UpdateProfileUser",
                  [] {
                      UpdateProfileUser form;
                      form.setName(QStringLiteral("Ann"));
                      form.setOldPassword(QStringLiteral("old-secret"));
                      form.setPassword(QStringLiteral("hunter22"));
                      form.setPasswordConfirmation(QStringLiteral("hunter23"));
                      form.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
                      return printed(form);
                  },
                  {"Ann", "updateProfileScenario: 2"}, {"old-secret", "hunter22", "hunter23"}}),
    [](const auto &row) { return std::string(row.param.name); });
