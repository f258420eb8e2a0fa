// The A/B side of the user manager: the fetch of the tests ("data/ab-tests") and the first-run
// counter ("user/ab-counter") with its queue of steps that wait until the tests are known.
#include "server/UserManager.h"

#include "progress/GameScore.h"
#include "server/ABTest.h"
#include "server/ABTestingManager.h"
#include "server/FirstRunState.h"
#include "server/UserManagerSupport.h"
#include "store/FieldTransformers.h"
#include "store/UserDefaultsManager.h"
#include "store/ZivSQLiteHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

using UserManagerSupport::logLine;

// At most one fetch of the tests starts per minute.
constexpr double kABTestsUpdateInterval = 60;
// The tests that decide the onboarding variant and the counter.
constexpr int kIntroTest = 8;
constexpr int kIntroGiftTest = 23;
constexpr int kABCounterTest = 26;
// The steps the counter treats apart.
constexpr int kLogInStep = 1;
constexpr int kLastTutorialStep = 24;
constexpr int kMainScreenStep = 27;

// A value's boolean reading: a number or a text as the record's boolean transformer reads it
// (a text is YES when it starts with Y, y, T, t or 1-9 after blanks, a sign and zeros); anything
// else, null included, is NO.
bool booleanReading(const QJsonValue &value)
{
    if (!value.isBool() && !value.isDouble() && !value.isString())
        return false;
    return FieldTransformers::read(FieldTransformer::Boolean, value.toVariant()).toBool();
}

QString elementText(const QJsonValue &element)
{
    switch (element.type()) {
    case QJsonValue::String:
        return element.toString();
    case QJsonValue::Double:
        return QString::number(element.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return element.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(element.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("");
    }
}

// The value a test carries: a text as it is, a list's elements joined by ","; null otherwise.
QString dataOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!value.isArray())
        return QString();
    QStringList elements;
    for (const QJsonValue &element : value.toArray())
        elements << elementText(element);
    return elements.join(QLatin1Char(','));
}

// Stores every test of every language of the reply, in one transaction: a test missing from a
// language's object is stored as inactive without a value. False, with nothing stored, when
// "tests" is not a list or a write failed.
bool saveABTestsFromApiResponse(const QJsonObject &reply)
{
    const QJsonValue tests = reply.value(QStringLiteral("tests"));
    if (!tests.isArray()) {
        logLine(QStringLiteral("AWS: UserManager:updateABTestsFromFreshStart error: \"tests\" is not a list; nothing is stored"));
        return false;
    }
    ZivSQLiteHelper::Transaction transaction;
    if (!transaction.isActive()) {
        logLine(QStringLiteral("AWS: UserManager:updateABTestsFromFreshStart error: no transaction; nothing is stored"));
        return false;
    }
    for (const QJsonValue &entry : tests.toArray()) {
        const QJsonValue language = entry.toObject().value(QStringLiteral("languageId"));
        if (!language.isDouble()) {
            logLine(QStringLiteral("AWS: UserManager:updateABTestsFromFreshStart error: an entry without \"languageId\" is skipped"));
            continue;
        }
        const QJsonObject values = entry.toObject();
        for (int testId : ABTest::testIds()) {
            const QJsonValue value = values.value(ABTest::getTestNameForId(testId));
            ABTest received;
            received.setTargetLanguage(language.toInt());
            received.setAbTestId(testId);
            received.setActive(booleanReading(value));
            received.setData(dataOf(value));
            ABTest stored = ABTest::getObjectMergedWithObject(&received);
            stored.saveObject();
        }
    }
    if (!transaction.commit()) {
        logLine(QStringLiteral("AWS: UserManager:updateABTestsFromFreshStart error: a statement failed; nothing is stored"));
        return false;
    }
    return true;
}

} // namespace

// ---- The fetch ----------------------------------------------------------------------------------

void UserManager::updateABTestsFromFreshStart(bool freshStart)
{
    Q_UNUSED(freshStart);
    if (abTestsUpdateRequestStarted_)
        return;
    const double now = getCurrentTimestamp();
    if (lastABTestsUpdateTimestamp_ == 0)
        lastABTestsUpdateTimestamp_ = now;
    else if (now - lastABTestsUpdateTimestamp_ < kABTestsUpdateInterval)
        return;
    abTestsUpdateRequestStarted_ = true;
    lastABTestsUpdateTimestamp_ = now;

    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("data/ab-tests");
    config.parameters = getApiCacheInvalidationParameters();
    config.parameters.insert(QStringLiteral("type"), QStringLiteral("naio"));
    config.debugResponseLogDisabled = true;
    config.success = [this](const QVariant &reply) {
        const bool stored = reply.typeId() == QMetaType::QJsonObject && saveABTestsFromApiResponse(reply.toJsonObject());
        abTestsUpdateRequestStarted_ = false;
        // A reply that cannot be read leaves the stored tests, as a failure does.
        if (!stored)
            return;
        if (controllerManager_ && !controllerManager_->isIntro() && !controllerManager_->isTutorialIntro()) {
            const ABTestingManager &tests = ABTestingManager::sharedManager();
            controllerManager_->setIsIntroABTestActive(tests.isActiveABTestWithId(kIntroTest) && !tests.isActiveABTestWithId(kIntroGiftTest));
        }
        sendQueuedABCounterSteps();
        logLine(QStringLiteral("AWS: %1:%2 %3 loaded").arg(QStringLiteral("UserManager")).arg(__LINE__).arg(QStringLiteral("updateABTestsFromFreshStart")));
    };
    config.error = [this](const RequestError &) { abTestsUpdateRequestStarted_ = false; };
    createApiRequest(config);
}

// ---- The first-run counter ----------------------------------------------------------------------

bool UserManager::isFirstRunRunning() const
{
    return controllerManager_ && (controllerManager_->isIntro() || controllerManager_->isTutorialIntro());
}

void UserManager::sendABCounterForStep(int step, bool forced)
{
    if (controllerManager_)
        controllerManager_->setCurrentABCounterStep(step);
    // Until the counter's test is known to be on, and outside the first run, steps wait.
    if (!ABTestingManager::sharedManager().isActiveABTestWithId(kABCounterTest) ||
        !(step == kLogInStep || step > kLastTutorialStep || isFirstRunRunning())) {
        std::lock_guard lock(abCounterStepsMutex_);
        abCounterStepsQueue_.append(step);
        return;
    }
    if (!forced && !abCounterStepsQueue().isEmpty())
        sendQueuedABCounterSteps();
    // Once the log-in step went, this run reports nothing more.
    if (didSendLogInABCounterStep_)
        return;
    if (step == kLogInStep)
        didSendLogInABCounterStep_ = true;

    const UserDefaultsManager &defaults = UserDefaultsManager::sharedManager();
    QString type = GameScore::getNameForABCounterStep(step);
    if (step >= 15 && step <= 27 && controllerManager_ && controllerManager_->isTutorialIntroSkipped())
        type += QStringLiteral("_skip");
    type += QStringLiteral("_%1").arg(step + 1);
    if (defaults.existsUserDefault(UserDefaultsManager::FirstScreenLoads))
        type += QStringLiteral("_%1").arg(defaults.getIntegerForUserDefault(UserDefaultsManager::FirstScreenLoads));
    QString version = QStringLiteral("v6.");
    if (defaults.existsUserDefault(UserDefaultsManager::ABGroup))
        version += (defaults.getBoolForUserDefault(UserDefaultsManager::ABGroup) ? QStringLiteral("groupB") : QStringLiteral("groupA")) +
                   QLatin1Char('.');
    if (step == kLogInStep)
        version += QStringLiteral("global");
    else if (controllerManager_ && controllerManager_->isIntroABTestActive())
        version += QStringLiteral("intro+tutorial");
    else
        version += QStringLiteral("tutorial");

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/ab-counter");
    const int difficulty = getDifficultyLevel();
    config.parameters = {{QStringLiteral("category"), QStringLiteral("tutorialAnalytics")},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("difficulty"), difficulty == 0 ? 1 : difficulty},
                         {QStringLiteral("version"), version}};
    createApiRequest(config);
    if (step == kMainScreenStep)
        setAbCounterStepsQueue({});
}

void UserManager::sendQueuedABCounterSteps()
{
    if (!ABTestingManager::sharedManager().isActiveABTestWithId(kABCounterTest) || !isFirstRunRunning())
        return;
    const QList<int> steps = abCounterStepsQueue();
    for (int step : steps)
        sendABCounterForStep(step, true);
    std::lock_guard lock(abCounterStepsMutex_);
    for (int step : steps)
        abCounterStepsQueue_.removeOne(step);
}

QList<int> UserManager::abCounterStepsQueue() const
{
    std::lock_guard lock(abCounterStepsMutex_);
    return abCounterStepsQueue_;
}

void UserManager::setAbCounterStepsQueue(const QList<int> &steps)
{
    std::lock_guard lock(abCounterStepsMutex_);
    abCounterStepsQueue_ = steps;
}
