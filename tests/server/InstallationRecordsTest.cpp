/*
 * Checks how the installation record and its analytics record are created, stored and turned into
 * JSON. The fixture's tests first set the device facts, then create or fetch a record, and read
 * the result both by plain SQL and through the model, so that columns and getters are checked
 * apart. The installation keeps the facts of its first start, while the analytics record refreshes
 * its facts whenever it is fetched. The facts provider and the simulated network status are shared
 * by the whole process, so TearDown() removes them. The JSON tests at the end need no store and
 * work on objects in memory.
 */
#include "ServerTestSupport.h"

#include "server/DeviceFacts.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "store/BaseJSONAdapter.h"
#include "store/RecordTables.h"
#include "store/Util.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/Reachability.h"

#include <QJsonObject>
#include <QSet>
#include <QUuid>

namespace {

// Facts that differ between two calls in version and build alone, so a test can play an update of
// the app on the same device.
DeviceFacts factsOf(const QString &version, const QString &build)
{
    DeviceFacts facts;
    facts.bundleId = QStringLiteral("com.example.zentra");
    facts.appVersion = version;
    facts.appBuild = build;
    facts.localeName = QStringLiteral("en_GB.UTF-8");
    facts.timeZone = QStringLiteral("Europe/Dublin");
    facts.country = QStringLiteral("IE");
    // Both kinds of quotation mark are in the name on purpose: it has to come back from the
    // database unchanged.
    facts.deviceName = QStringLiteral("Ann's \"phone\"");
    facts.osVersion = QStringLiteral("12.1");
    return facts;
}

void useFacts(const DeviceFacts &facts)
{
    // The facts are captured by value, because the provider is called long after the reference
    // passed in may have ended.
    DeviceFacts::setProvider([facts] { return facts; });
}

// Gives the keys as a set, so a comparison ignores their order but still fails for a missing key
// as well as for an extra one.
QSet<QString> keysOf(const QJsonObject &object)
{
    // Kept in a variable because begin() and end() must come from the same list; two separate
    // calls of keys() would give iterators into different ones.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

class InstallationTest : public servertest::ServerTest
{
protected:
    // Without this, a later test in the same process would go on with this test's facts and
    // network status.
    void TearDown() override
    {
        DeviceFacts::setProvider(nullptr);
        kit::Reachability::setSimulatedStatus(std::nullopt);
        servertest::ServerTest::TearDown();
    }
    // What a start does: the record is created only while there is none.
    static void start()
    {
        if (Installation::isEmpty())
            Installation::createInstallation();
    }
    static SQLRow installationRow()
    {
        const SQLRows rows = user(QStringLiteral("SELECT * FROM installation"));
        // No record or more than one gives an empty row, rather than the values of whichever
        // record came first.
        return rows.size() == 1 ? rows.first() : SQLRow();
    }
};

} // namespace

TEST_F(InstallationTest, TheStoreHandsOutTheRegisteredClasses)
{
    // Addresses are compared, not contents: the store has to hand out the very class object the
    // model uses, not an equal one.
    EXPECT_EQ(&RecordTables::installation(), &Installation::staticClass());
    EXPECT_EQ(&RecordTables::installationAnalytics(), &InstallationAnalytics::staticClass());
    EXPECT_EQ(Installation::getTableName(), "installation");
    EXPECT_EQ(InstallationAnalytics::getTableName(), "installation_analytics");
}

TEST_F(InstallationTest, FirstStartStoresTheFactsOfThatStart)
{
    useFacts(factsOf(QStringLiteral("5.6"), QStringLiteral("560")));
    const Installation created = Installation::createInstallation();
    ASSERT_TRUE(created.isSaved());

    const SQLRow row = installationRow();
    const QString id = row.value("installation_id");
    // QUuid::fromString() gives the null id for a text it cannot parse, so this checks the form of
    // the stored id.
    EXPECT_FALSE(QUuid::fromString(id).isNull()) << qPrintable(id);
    // The id is stored in capitals, unlike the lower case that QUuid::toString() produces.
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(row.value("user_id"), sqlNullText()) << "no user is loaded yet at start-up";
    EXPECT_EQ(row.value("bundle_id"), "com.example.zentra");
    EXPECT_EQ(row.value("app_version"), "5.6");
    EXPECT_EQ(row.value("app_build"), "560");
    // Given as "en_GB.UTF-8": the codeset is dropped and the underscore becomes a hyphen.
    EXPECT_EQ(row.value("locale_identifier"), "en-GB");
    EXPECT_EQ(row.value("time_zone"), "Europe/Dublin");
    EXPECT_EQ(row.value("country"), "IE");
    EXPECT_EQ(row.value("device_name"), "Ann's \"phone\"");
    EXPECT_EQ(row.value("os_version"), "12.1");
    EXPECT_EQ(row.value("fresh_install"), "1") << "the tutorial was never completed";
    EXPECT_EQ(row.value("dirty"), "1");

    // The same record read through the model: the NULL user has to come back as a null text and
    // the 1 as true.
    const std::optional<Installation> stored = Installation::getFirstObject();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->installationId(), id);
    EXPECT_EQ(stored->deviceName(), "Ann's \"phone\"");
    EXPECT_TRUE(stored->userId().isNull());
    EXPECT_TRUE(stored->freshInstall());
}

TEST_F(InstallationTest, AnUpdateOfAVersionThatRanBeforeIsNoFreshInstall)
{
    // Has to be set before the record is created, since fresh_install is worked out at that moment
    // from whether the tutorial was completed.
    Util::setTutorialCompleted(true);
    Installation::createInstallation();
    EXPECT_EQ(installationRow().value("fresh_install"), "0");
}

TEST_F(InstallationTest, LaterStartsKeepTheOneRowWithTheFirstStartsFacts)
{
    useFacts(factsOf(QStringLiteral("5.6"), QStringLiteral("560")));
    start();
    const QString id = installationRow().value("installation_id");

    useFacts(factsOf(QStringLiteral("6.0"), QStringLiteral("600")));
    // The second start finds a record and creates none, so the facts of version 6.0 are not taken
    // over.
    start();
    EXPECT_EQ(Installation::getAllObjectsCount(), 1);

    // The server acknowledged it; the record in memory may carry other values, but only the time
    // and the flag are written.
    std::optional<Installation> installation = Installation::getFirstObject();
    ASSERT_TRUE(installation);
    // Two changes in memory with different fates: the cleared flag is written by the save, the new
    // version is not, and the row stays at 5.6.
    installation->setDirty(false);
    installation->setAppVersion(QStringLiteral("6.0"));
    // Moves the test's clock on by a minute; otherwise created_at and updated_at could hold the
    // same time and the last check would prove nothing.
    clock_.advance(60);
    ASSERT_TRUE(installation->saveObject());

    const SQLRow row = installationRow();
    EXPECT_EQ(row.value("installation_id"), id);
    EXPECT_EQ(row.value("app_version"), "5.6");
    EXPECT_EQ(row.value("app_build"), "560");
    EXPECT_EQ(row.value("dirty"), "0");
    EXPECT_NE(row.value("updated_at"), row.value("created_at"));
}

// A locale name as the system reports it and the identifier that should be stored for it.
struct LocaleCase
{
    const char *name;
    const char *localeName;
    const char *identifier; // null: stored as NULL
};

class InstallationLocales : public InstallationTest, public ::testing::WithParamInterface<LocaleCase>
{
};

TEST_P(InstallationLocales, StoreLanguageAndRegionOrLanguageOrNothing)
{
    DeviceFacts facts = factsOf(QStringLiteral("5.6"), QStringLiteral("560"));
    // Replaced before useFacts(), which takes a copy; a later change to `facts` would not reach
    // the provider.
    facts.localeName = QString::fromUtf8(GetParam().localeName);
    useFacts(facts);
    Installation::createInstallation();
    const QString stored = installationRow().value("locale_identifier");
    if (GetParam().identifier)
        EXPECT_EQ(stored, QString::fromUtf8(GetParam().identifier));
    else
        EXPECT_EQ(stored, sqlNullText());
    // The model has to make the same distinction as the row: NULL reads as a null text, a stored
    // identifier does not.
    EXPECT_EQ(Installation::getFirstObject()->localeIdentifier().isNull(), GetParam().identifier == nullptr);
}

// Codeset and modifier are dropped, so "sr_RS@latin" gives "sr-RS", and a numeric region is kept
// as in "es-419". "C" and "POSIX" name no language and are stored as NULL, with or without a
// codeset in the case of "C", and so is an empty name.
INSTANTIATE_TEST_SUITE_P(Locales, InstallationLocales,
                         ::testing::Values(LocaleCase{"LanguageAndRegion", "de_AT.UTF-8", "de-AT"},
                                           LocaleCase{"LanguageOnly", "de", "de"},
                                           LocaleCase{"LanguageWithCodesetOnly", "ko.UTF-8", "ko"},
                                           LocaleCase{"NumericRegion", "es_419", "es-419"},
                                           LocaleCase{"Modifier", "sr_RS@latin", "sr-RS"},
                                           LocaleCase{"CLocale", "C", nullptr},
                                           LocaleCase{"CLocaleWithCodeset", "C.UTF-8", nullptr},
                                           LocaleCase{"Posix", "POSIX", nullptr},
                                           LocaleCase{"Unset", "", nullptr}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(InstallationTest, AnalyticsStartsWithTheStoredPromptStatesAndRefreshesItsFacts)
{
    // The two prompt states get different numbers, 1 and 2, so that mixing them up would be
    // noticed. They have to be in place before the first fetch, which copies them into the new
    // record.
    kit::UserDefaults::standard().setInteger(1, QStringLiteral("cNAS"));
    kit::UserDefaults::standard().setInteger(2, QStringLiteral("sNAS"));
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWWAN);
    useFacts(factsOf(QStringLiteral("5.6"), QStringLiteral("560")));

    // Nothing is stored yet, so this call creates the record and saves it.
    const InstallationAnalytics first = InstallationAnalytics::getCurrentInstallationAnalytics();
    ASSERT_TRUE(first.isSaved());
    EXPECT_EQ(first.pushCustomAlertState(), 1);
    EXPECT_EQ(first.pushStandardAlertState(), 2);
    EXPECT_TRUE(first.isOn3G());
    EXPECT_TRUE(first.pushEnabled());
    EXPECT_EQ(first.appVersion(), "5.6");
    EXPECT_EQ(first.timeZone(), "Europe/Dublin");
    EXPECT_EQ(first.osVersion(), "12.1");

    // A later start reads the stored row (prompt states as stored) and refreshes the facts.
    kit::UserDefaults::standard().setInteger(0, QStringLiteral("cNAS"));
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
    useFacts(factsOf(QStringLiteral("6.0"), QStringLiteral("600")));
    // The second fetch finds the stored row. It keeps the custom prompt state of 1 although the
    // default was set to 0 meanwhile, but takes over the version, the build and the network
    // status.
    const InstallationAnalytics second = InstallationAnalytics::getCurrentInstallationAnalytics();
    EXPECT_EQ(second.objectId(), first.objectId());
    EXPECT_EQ(InstallationAnalytics::getAllObjectsCount(), 1);
    EXPECT_EQ(second.pushCustomAlertState(), 1);
    EXPECT_FALSE(second.isOn3G());
    // Read by SQL without a save in the test, which shows that fetching the record also writes the
    // refreshed facts.
    const SQLRow row = user(QStringLiteral("SELECT app_version, app_build, on_3g, push_enabled FROM installation_analytics")).first();
    EXPECT_EQ(row, (SQLRow{{"app_version", "6.0"}, {"app_build", "600"}, {"on_3g", "0"}, {"push_enabled", "1"}}));
}

// The push client answers later, on the main queue: the id reaches the record that asked (and
// its copies) and goes with its next save; a record gone by then is simply not updated.
TEST_F(InstallationTest, ThePushClientsIdArrivesLaterAndGoesWithTheNextSave)
{
    InstallationAnalytics analytics = InstallationAnalytics::getCurrentInstallationAnalytics();
    // The fetch has asked for the id, but the answer is still waiting in the main queue.
    EXPECT_TRUE(analytics.oneSignalToken().isNull());
    const InstallationAnalytics copy = analytics;
    {
        // This copy asks as well and ends with the block, before the queue runs, so its answer
        // arrives when the asking object no longer exists.
        InstallationAnalytics gone = analytics;
        gone.updateObject();
    }
    // Advancing by zero leaves the time as it is and lets the queued answers run.
    clock_.advance(0);

    const QString deviceId = kit::PushNotifications::shared().deviceId();
    ASSERT_FALSE(deviceId.isEmpty());
    EXPECT_EQ(analytics.oneSignalToken(), deviceId);
    EXPECT_EQ(copy.oneSignalToken(), deviceId);
    // The delivery changes the record in memory but not the database; the column stays NULL until
    // the save below.
    EXPECT_EQ(user(QStringLiteral("SELECT one_signal_token FROM installation_analytics")).first().value("one_signal_token"), sqlNullText());

    ASSERT_TRUE(analytics.saveObject());
    EXPECT_EQ(InstallationAnalytics::getFirstObject()->oneSignalToken(), deviceId);

    // A value set afterwards wins over the delivered one.
    analytics.setOneSignalToken(QStringLiteral("other"));
    EXPECT_EQ(analytics.oneSignalToken(), "other");
    // Setting a value affects this one object, so the copy goes on showing the delivered id.
    EXPECT_EQ(copy.oneSignalToken(), deviceId);
}

TEST_F(InstallationTest, AnalyticsTextsRoundTripAndMissingOnesAreStoredAsNull)
{
    InstallationAnalytics analytics = InstallationAnalytics::getCurrentInstallationAnalytics();
    // The apostrophes here, and the quote followed by SQL in the next text, would end a string
    // literal early if they were pasted into a statement unescaped. Both have to come back letter
    // for letter.
    analytics.setTutorialStep(QStringLiteral("it's step '3'"));
    analytics.setIntroCategories(QStringLiteral("0,2'); DELETE FROM user; --"));
    analytics.setDeviceToken(QStringLiteral("0aff"));
    analytics.setSessionsDelta(3);
    ASSERT_TRUE(analytics.saveObject());

    // IS NULL is asked in SQL because an unset text has to be stored as NULL, not as an empty
    // text.
    const SQLRow row = user(QStringLiteral("SELECT tutorial_skip_step IS NULL AS no_skip, firebase_token IS NULL AS no_firebase, "
                                           "app_store_country IS NULL AS no_country, sessions FROM installation_analytics"))
                           .first();
    // The 3 given to setSessionsDelta() is stored in the column named sessions.
    EXPECT_EQ(row, (SQLRow{{"no_skip", "1"}, {"no_firebase", "1"}, {"no_country", "1"}, {"sessions", "3"}}));
    const std::optional<InstallationAnalytics> stored = InstallationAnalytics::getFirstObject();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tutorialStep(), "it's step '3'");
    EXPECT_EQ(stored->introCategories(), "0,2'); DELETE FROM user; --");
    EXPECT_EQ(stored->deviceToken(), "0aff");
    EXPECT_TRUE(stored->tutorialSkipStep().isNull());
}

TEST_F(InstallationTest, ResetClearsTheFirstRunProgressUntilTheNextSave)
{
    // The record is filled and saved first, so that the reset has something to clear in memory and
    // the row still holds values to compare with.
    InstallationAnalytics analytics = InstallationAnalytics::getCurrentInstallationAnalytics();
    analytics.setSessionsDelta(3);
    analytics.setIntroCategories(QStringLiteral("1,2"));
    analytics.setTutorialStep(QStringLiteral("intro"));
    analytics.setTutorialSkipStep(QStringLiteral("skip"));
    analytics.setDeviceToken(QStringLiteral("0aff"));
    ASSERT_TRUE(analytics.saveObject());

    // Clears the session count, the intro categories and both tutorial steps. The device token is
    // no part of the first-run progress and stays.
    analytics.resetObject();
    EXPECT_EQ(analytics.sessionsDelta(), 0);
    EXPECT_TRUE(analytics.introCategories().isNull());
    EXPECT_TRUE(analytics.tutorialStep().isNull());
    EXPECT_TRUE(analytics.tutorialSkipStep().isNull());
    EXPECT_EQ(analytics.deviceToken(), "0aff");
    EXPECT_EQ(InstallationAnalytics::getFirstObject()->sessionsDelta(), 3) << "not saved by itself";
    // The cleared values replace the stored ones with this save; until then the row still says 3.
    ASSERT_TRUE(analytics.saveObject());
    EXPECT_EQ(InstallationAnalytics::getFirstObject()->sessionsDelta(), 0);
}

TEST(InstallationAnalyticsJSON, FullAndReducedForms)
{
    InstallationAnalytics analytics;
    analytics.setAppVersion(QStringLiteral("5.6"));
    analytics.setDeviceToken(QStringLiteral("0aff"));
    analytics.setIsOn3G(true);

    const QJsonObject full = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(analytics);
    // The whole key set is compared, so a field added to the record also has to be added here.
    // Unset fields are present as well, as the null for app_build below shows.
    EXPECT_EQ(keysOf(full), (QSet<QString>{"app_version", "app_build", "time_zone", "app_store_country", "os_version", "device_token",
                                           "on_3g", "sessions", "intro_categories", "tutorial_step", "tutorial_skip_step",
                                           "push_custom_alert_state", "push_standard_alert_state", "push_enabled", "firebase_token",
                                           "one_signal_token", "created_at", "updated_at"}));
    EXPECT_EQ(full.value("on_3g"), true);
    EXPECT_EQ(full.value("app_build"), QJsonValue::Null);

    // The field list limits the form to four keys. Device token and version carry values, and the
    // two unset fields are written as null instead of being left out.
    const QJsonObject reduced =
        *BaseJSONAdapter::JSONDictionaryFromModel(analytics, nullptr, InstallationAnalytics::getReducedDoviriFields());
    EXPECT_EQ(reduced, (QJsonObject{{"app_version", "5.6"}, {"app_build", QJsonValue::Null}, {"time_zone", QJsonValue::Null},
                                    {"device_token", "0aff"}}));
}

TEST(InstallationAnalyticsJSON, AlertStatesAreWrittenByName)
{
    const struct
    {
        int state;
        // The names for 0, 1 and 2; a number outside that range, tried with 3 and -1, is written
        // as null.
        QJsonValue name;
    } rows[] = {{0, "notShown"}, {1, "accepted"}, {2, "declined"}, {3, QJsonValue::Null}, {-1, QJsonValue::Null}};
    for (const auto &row : rows) {
        InstallationAnalytics analytics;
        analytics.setPushCustomAlertState(row.state);
        analytics.setPushStandardAlertState(row.state);
        const QJsonObject form = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(analytics);
        EXPECT_EQ(form.value("push_custom_alert_state"), row.name) << row.state;
        EXPECT_EQ(form.value("push_standard_alert_state"), row.name) << row.state;
    }
    // Read back as numbers, as the server sends them.
    const std::unique_ptr<BaseModel> read = BaseJSONAdapter::modelFromJSON(
        InstallationAnalytics::staticClass(), QJsonObject{{"push_custom_alert_state", 2}, {"push_standard_alert_state", 1}});
    // Writing and reading are not mirror images: states go out as names and come in as numbers, so
    // the written form cannot simply be fed back in.
    ASSERT_TRUE(read);
    // The cast is valid because modelFromJSON() was given the class object of
    // InstallationAnalytics and returns its result as the base type.
    EXPECT_EQ(static_cast<const InstallationAnalytics &>(*read).pushCustomAlertState(), 2);
    EXPECT_EQ(static_cast<const InstallationAnalytics &>(*read).pushStandardAlertState(), 1);
}

// The record's own id and the dirty flag, which marks what has still to be acknowledged by the
// server, stay out of the upload.
TEST(InstallationRecordJSON, UploadFormIsEveryFieldButIdAndDirty)
{
    Installation installation;
    installation.setFreshInstall(true);
    installation.setLocaleIdentifier(QStringLiteral("en-GB"));
    const QJsonObject form = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(installation);
    // Fields that were not set above are in the form too, so its set of keys does not depend on
    // what the record holds.
    EXPECT_EQ(keysOf(form), (QSet<QString>{"installation_id", "user_id", "bundle_id", "app_version", "app_build", "locale_identifier",
                                           "time_zone", "country", "device_name", "os_version", "fresh_install", "created_at",
                                           "updated_at"}));
    // Written as a JSON boolean, although the database column holds 1 or 0.
    EXPECT_EQ(form.value("fresh_install"), true);
    EXPECT_EQ(form.value("locale_identifier"), "en-GB");
}
