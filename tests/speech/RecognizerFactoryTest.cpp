/*
 * Checks which recogniser the factory hands out for a given mix of permissions, A/B test 20 and
 * target language, and which prompts and pop-ups appear on the way. Permission states and prompt
 * answers are scripted through static test hooks, while a presenter installed by the tests
 * collects alerts instead of showing them. The factory answers through a callback, possibly only
 * after a prompt, so its test advances a virtual clock before looking at the outcome. The
 * remaining tests cover the speech permission request by itself and the real alert on screen.
 */
#include "RecordingDelegate.h"

#include "server/ABTestSupport.h"
#include "speech/Authorization.h"
#include "speech/NuanceSpeechRecognizer.h"
#include "speech/SiriLiveSpeechRecognizer.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/screens/AlertView.h"
#include "kit/views/Window.h"
#include "kit/services/URLOpener.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/testing/Driver.h"
#include "store/MultiLang.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using Record = kit::SpeechAuthorization::RecordPermission;
using Status = kit::SpeechAuthorization::Status;

enum class Expect { Nothing, Device, Cloud };

// One starting state with its expected outcome. The defaulted members describe prompts that are
// granted and a result of no recogniser, pop-up or prompt, so a row spells out only as many
// trailing values as it needs.
struct FactoryCase
{
    const char *name;
    bool deviceTest20;
    Record record;
    Status speech;
    const char *languageCode;
    bool reportsRecord = true;
    // This answer and the speech one below matter only in rows where a prompt is shown; a
    // permission already decided is not asked for again.
    bool promptGrantsRecord = true;
    Status promptSpeech = Status::Authorized;
    Expect expect = Expect::Nothing;
    int microphonePopups = 0;
    int recordPrompts = 0;
    int speechPrompts = 0;
};

class RecognizerFactory : public ::testing::TestWithParam<FactoryCase>
{
protected:
    void SetUp() override
    {
        const auto &row = GetParam();
        // The reset comes first, because it would wipe the settings that follow. It also separates
        // the prompt counts of one row from those of the next.
        kit::SpeechAuthorization::reset();
        kit::SpeechAuthorization::setRecordPermission(row.record);
        kit::SpeechAuthorization::setReportsRecordPermission(row.reportsRecord);
        kit::SpeechAuthorization::setSpeechRecognitionStatus(row.speech);
        kit::SpeechAuthorization::setPromptAnswers(row.promptGrantsRecord, row.promptSpeech);
        ASSERT_TRUE(abTests.opened());
        abtests::storeTest(20, row.deviceTest20);
        const QString code = QString::fromLatin1(row.languageCode);
        SpeechTargetLanguage::setProvider([code] { return SpeechTargetLanguage{19, code, QStringLiteral("eng-USA")}; });
        // The presenter captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Authorization::setAlertPresenter([this](const Authorization::Alert &alert) { alerts << alert; });
    }
    void TearDown() override
    {
        Authorization::setAlertPresenter(nullptr);
        SpeechTargetLanguage::setProvider(nullptr);
        kit::SpeechAuthorization::reset();
    }
    // The stored A/B tests the factory reads (test 20: the device recogniser).
    abtests::Database abTests;
    QList<Authorization::Alert> alerts;
};

} // namespace

TEST_P(RecognizerFactory, ChoosesTheRecogniserThePermissionsAllow)
{
    const auto &row = GetParam();
    kit::testing::VirtualClock clock;
    RecordingDelegate delegate;
    bool answered = false;
    // Declared after the delegate and the clock, so it is destroyed before them and does not
    // outlive the delegate it points to.
    std::unique_ptr<SpeechRecognizer> recognizer;
    SpeechRecognizer::speechRecognizerWithDelegate(&delegate, [&](std::unique_ptr<SpeechRecognizer> made) {
        answered = true;
        recognizer = std::move(made);
    });
    // Only rows with a prompt are checked here. For the others the test leaves open whether the
    // callback runs inside the call or later.
    if (row.recordPrompts + row.speechPrompts > 0) {
        EXPECT_FALSE(answered) << "a prompt is answered later; the caller does not wait for it";
    }
    // Runs the posted prompt answers without any time passing. The callback must have run by now
    // in each row, even when it delivers no recogniser.
    clock.advance(0);
    ASSERT_TRUE(answered);

    switch (row.expect) {
    case Expect::Nothing:
        EXPECT_EQ(recognizer, nullptr);
        break;
    case Expect::Device:
        // Both the class and the type number are checked, 0 for the device recogniser and 1 for
        // the cloud one.
        ASSERT_NE(dynamic_cast<SiriLiveSpeechRecognizer *>(recognizer.get()), nullptr);
        EXPECT_EQ(recognizer->type(), 0);
        break;
    case Expect::Cloud:
        ASSERT_NE(dynamic_cast<NuanceSpeechRecognizer *>(recognizer.get()), nullptr);
        EXPECT_EQ(recognizer->type(), 1);
        break;
    }
    if (recognizer) {
        EXPECT_EQ(recognizer->delegate(), &delegate);
    }
    EXPECT_EQ(alerts.size(), row.microphonePopups);
    for (const auto &alert : alerts) {
        EXPECT_EQ(alert.titleKey, QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE"));
        EXPECT_TRUE(alert.opensSettings);
    }
    EXPECT_EQ(kit::SpeechAuthorization::recordPromptCount(), row.recordPrompts);
    EXPECT_EQ(kit::SpeechAuthorization::speechPromptCount(), row.speechPrompts);
}

// The microphone decides first: without it there is no recogniser at all. Denied speech
// recognition or test 20 being off leads to the cloud instead, but a language without a model
// gives nothing rather than the cloud. The pop-up belongs to a microphone that was already denied;
// a user who has just refused the prompt does not see it, except where the record permission is
// not reported.
INSTANTIATE_TEST_SUITE_P(Choices, RecognizerFactory, ::testing::Values(
    FactoryCase{"device_when_offered_and_permitted", true, Record::Granted, Status::Authorized, "en-US",
                true, true, Status::Authorized, Expect::Device},
    FactoryCase{"speech_denied_gives_cloud_without_popup", true, Record::Granted, Status::Denied, "en-US",
                true, true, Status::Authorized, Expect::Cloud},
    FactoryCase{"speech_restricted_gives_cloud", true, Record::Granted, Status::Restricted, "en-US",
                true, true, Status::Authorized, Expect::Cloud},
    FactoryCase{"test_20_off_gives_cloud", false, Record::Granted, Status::Authorized, "en-US",
                true, true, Status::Authorized, Expect::Cloud},
    FactoryCase{"microphone_denied_gives_nothing_and_popup", true, Record::Denied, Status::Authorized, "en-US",
                true, true, Status::Authorized, Expect::Nothing, 1},
    FactoryCase{"microphone_denied_test_20_off", false, Record::Denied, Status::Authorized, "en-US",
                true, true, Status::Authorized, Expect::Nothing, 1},
    FactoryCase{"no_model_for_the_language_gives_nothing", true, Record::Granted, Status::Authorized, "ko-KR",
                true, true, Status::Authorized, Expect::Nothing},
    FactoryCase{"empty_language_code_gives_nothing", true, Record::Granted, Status::Authorized, "",
                true, true, Status::Authorized, Expect::Nothing},
    FactoryCase{"microphone_prompt_granted", true, Record::Undetermined, Status::Authorized, "en-US",
                true, true, Status::Authorized, Expect::Device, 0, 1, 0},
    FactoryCase{"microphone_prompt_refused", true, Record::Undetermined, Status::Authorized, "en-US",
                true, false, Status::Authorized, Expect::Nothing, 0, 1, 0},
    FactoryCase{"speech_prompt_authorised", true, Record::Granted, Status::NotDetermined, "en-US",
                true, true, Status::Authorized, Expect::Device, 0, 0, 1},
    FactoryCase{"speech_prompt_denied_gives_cloud", true, Record::Granted, Status::NotDetermined, "en-US",
                true, true, Status::Denied, Expect::Cloud, 0, 0, 1},
    FactoryCase{"unreported_microphone_refused_shows_popup", false, Record::Undetermined, Status::Authorized, "en-US",
                false, false, Status::Authorized, Expect::Nothing, 1, 1, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct SpeechRequestCase { const char *name; Status status; bool custom; bool granted; int popups; };
class SpeechRecognitionRequest : public ::testing::TestWithParam<SpeechRequestCase> {};

TEST_P(SpeechRecognitionRequest, OnlyTheCustomRequestShowsThePopupAndOnlyWhenRestricted)
{
    kit::SpeechAuthorization::reset();
    kit::SpeechAuthorization::setSpeechRecognitionStatus(GetParam().status);
    QList<Authorization::Alert> alerts;
    Authorization::setAlertPresenter([&](const Authorization::Alert &alert) { alerts << alert; });
    // Starts out empty so that a callback that was not called differs from one called with false:
    // an empty optional is not equal to false.
    std::optional<bool> granted;
    if (GetParam().custom)
        Authorization::requestCustomSpeechRecognitionAuthorization([&](bool g) { granted = g; });
    else
        Authorization::requestDefaultSpeechRecognitionAuthorization([&](bool g) { granted = g; });
    EXPECT_EQ(granted, GetParam().granted);
    EXPECT_EQ(alerts.size(), GetParam().popups);
    for (const auto &alert : alerts)
        EXPECT_FALSE(alert.opensSettings) << "the speech pop-up has no settings link";
    // The presenter refers to the local alert list, so it must be gone before this function
    // returns.
    Authorization::setAlertPresenter(nullptr);
}

// Restricted appears once for each kind of request, so those two rows differ only in the pop-up.
// Denied stays silent even for the custom request.
INSTANTIATE_TEST_SUITE_P(States, SpeechRecognitionRequest, ::testing::Values(
    SpeechRequestCase{"authorised", Status::Authorized, true, true, 0},
    SpeechRequestCase{"denied_custom", Status::Denied, true, false, 0},
    SpeechRequestCase{"restricted_custom", Status::Restricted, true, false, 1},
    SpeechRequestCase{"restricted_default", Status::Restricted, false, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AuthorizationPopup, ShowsTheAppsAlertInTheMotherLanguageAndLeadsToTheSettings)
{
    // The alert is a real view here, so a visible window is needed both to show it and to receive
    // the tap.
    kit::Window window(kit::Device::Class::Phone);
    window.makeKeyAndVisible();
    kit::URLOpener::shared().clearRecord();
    // With no presenter set, the pop-up goes to the app's own alert view, which is the path the
    // other tests replace.
    Authorization::setAlertPresenter(nullptr);

    Authorization::showMicrophonePopup();
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), MultiLang::localizedStringForKey("MICROPHONE_ACCESS_DENIED_TITLE"));
    // A failed translation lookup could return the key on both sides of the check above and still
    // pass, so the key itself is ruled out here.
    EXPECT_NE(alerts.front()->title(), QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE")) << "a text, not its key";
    ASSERT_EQ(alerts.front()->numberOfButtons(), 1);

    // Tapping the only button must both dismiss the alert and open one URL. The record was cleared
    // at the start, so the call found below belongs to this tap.
    kit::testing::Driver(window).tap(alerts.front()->buttonView(0));
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(kit::URLOpener::shared().callNames(), QStringList({"openURL"}));
}
