#include "AppServices.h"

#include "store/CacheManager.h"
#include "store/FieldTransformers.h"
#include "store/MigrationManager.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "store/Util.h"

#include "chatbot/records/ChatBotCompleted.h"
#include "conversations/records/ConversationItemRecorded.h"
#include "server/ABTest.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "exercises/ExerciseScreens.h"
#include "home/MainViewController.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonCompleteViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "progress/views/DailyLessonBubblesView.h"
#include "progress/GameScore.h"
#include "progress/LeaderboardCountry.h"
#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardUser.h"
#include "progress/LearningUnitLog.h"
#include "progress/ProgressCoefficient.h"
#include "server/Profile.h"
#include "server/ResourcesDownloader.h"
#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "settings/BugReportViewController.h"
#include "settings/TargetLanguageSwitch.h"
#include "settings/records/BugReport.h"
#include "shell/ControllerManager.h"
#include "shell/FirstRunScreen.h"
#include "shell/HomeScreen.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/screens/AlertView.h"

void AppServices::registerRecordClasses()
{
    RecordTables::registerClass(User::staticClass());
    RecordTables::registerClass(Profile::staticClass());
    RecordTables::registerClass(Installation::staticClass());
    RecordTables::registerClass(InstallationAnalytics::staticClass());
    RecordTables::registerClass(ConversationItemRecorded::staticClass());
    RecordTables::registerClass(LearningUnitLog::staticClass());
    RecordTables::registerClass(DailyLessonCompleted::staticClass());
    RecordTables::registerClass(WeeklyLessonCompleted::staticClass());
    RecordTables::registerClass(BugReport::staticClass());
    RecordTables::registerClass(ABTest::staticClass());
    RecordTables::registerClass(ChatBotCompleted::staticClass());
    RecordTables::registerClass(LeaderboardUser::staticClass());
    RecordTables::registerClass(LeaderboardUserProgress::staticClass());
    RecordTables::registerClass(LeaderboardCountry::staticClass());
    RecordTables::registerClass(LeaderboardEntry::staticClass());
}

void AppServices::install()
{
    HomeScreen::setMaker([] { return std::make_shared<MainViewController>(); });
    FirstRunScreen::setMaker([] { return std::make_shared<StartChooseLangViewController>(); });
    registerRecordClasses();

    SpeechTargetLanguage::setProvider(&SpeechTargetLanguage::ofCurrentTarget);
    FieldTransformers::setLanguageShortDescProvider([](int language) { return MultiLang::getLanguageShortDesc(language); });

    MigrationManager &migrations = MigrationManager::sharedManager();
    MigrationManager::Services services = migrations.services();
    services.targetLanguage = [] { return int(MultiLang::getTargetLanguage()); };
    services.targetLanguageShortDesc = [] { return MultiLang::getTargetLanguageShortDesc(); };
    services.startedTargetLanguagesIds = [] { return MultiLang::getStartedTargetLanguagesIds(); };
    services.allCategoryIds = [] {
        QList<int> ids;
        for (const SQLRow &row : MultiLang::localizedAllCategoryList())
            ids << row.value(QStringLiteral("id")).toInt();
        return ids;
    };
    services.blurredImagePathForCategory = [](int category) { return Util::getBlurredImagePathForCategory(category); };
    services.addDefaultTimeSpentEstimates = [] { TimeSpentManager::addDefaultTimeSpentEstimates(); };
    services.migrateOldTimeSpent = [] { TimeSpentManager::migrateOldTimeSpent(); };
    services.clearResourcesStatusTable = [] { ResourcesDownloader::clearResourcesStatusTable(); };
    services.checkForTableUpdates = [] { PeriodicLessonController::checkForTableUpdates(); };
    services.addLearnedTextResourcesFromLesson = [](int lesson, int language) { Util::addLearnedTextResourcesFromLesson(lesson, language); };
    services.addLearnedTextResourcesFromConversation = [](int conversation, int item, int language) {
        Util::addLearnedTextResourcesFromConversation(conversation, item, language);
    };
    migrations.setServices(std::move(services));
    // The downloader decides which category ships with the app; the resource folders follow it.
    MultiLang::setDefaultResourcesProvider([](qint64 category) { return ResourcesDownloader::isResourcesDefaultAvailableForCategory(int(category)); });

    UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
    // A finished daily or weekly lesson shows its own result screen and records its completion.
    MainLessonViewController::setPeriodicLessonEnd(
        {[] { return std::static_pointer_cast<LessonCompleteViewController>(std::make_shared<PeriodicLessonCompleteViewController>()); },
         [](int type) { PeriodicLessonController::setCompletedLessonWithType(type); }});
    // A right-to-left target is laid out right to left unless the learner shows it romanised.
    MultiLang::setPhoneticDisplayProvider([] { return ControllerManager::isPhonetic(); });
    // Each quiz page's exercise screen by its type code.
    ExerciseScreens::registerMakers();
    // The flag of an exercise opens the report form over the page's exercise area.
    LessonViewController::setBugReportFormPresenter([](LessonViewController &, kit::ViewController &container, const BugReport &report) {
        auto *page = qobject_cast<MainLessonViewController *>(&container);
        std::shared_ptr<BugReportViewController> form = BugReportViewController::initOverView(page ? page->lessonView() : container.view());
        container.addChildViewController(form);
        container.view()->addSubview(form->view());
        form->setBugReport(report);
        form->didMoveToParentViewController(&container);
    });
    // The daily-lesson bubbles show the periodic lessons' last seven days.
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([] { return PeriodicLessonController::getLatestCompletedLessons(); });
    // The app's own question before the system's permission prompt (reminders, level-up, periodic
    // lessons): an alert whose cancel button accepts; the answer goes to the installation analytics.
    Util::NotificationsServices notifications;
    notifications.presentAlert = [](const Util::NotificationsAlert &alert, std::function<void(bool)> tapped) {
        const std::shared_ptr<kit::AlertView> question =
            kit::AlertView::make(alert.title, alert.message, alert.acceptButton, {alert.denyButton});
        kit::AlertView *raw = question.get();
        question->setClickedHandler([raw, tapped = std::move(tapped)](int index) { tapped(index == raw->cancelButtonIndex()); });
        question->show();
    };
    notifications.standardAlertState = [] {
        const InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics();
        return analytics ? analytics->pushStandardAlertState() : Util::getStandardNotificationsAlertState();
    };
    notifications.setCustomAlertState = [](int state) {
        if (InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics())
            analytics->setPushCustomAlertState(state);
    };
    notifications.saveInstallationAnalytics = [] {
        if (InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics())
            analytics->saveObject();
    };
    Util::setNotificationsServices(std::move(notifications));
    // The settings screens delete the stored periodic lessons when the target language changes and
    // start the reminder tomorrow once today's daily lesson is done.
    TargetLanguageSwitch::setPeriodicLessons({[] { PeriodicLessonController::clearPeriodicLessonTables(); }, [] {
                                                  const PeriodicLessonController controller;
                                                  return controller.isDailyLessonCompletedForDate(controller.todayDateString());
                                              }});
    // The periodic tables follow the lesson being played.
    Util::setCurrentPeriodicLessonTypeProvider([] { return ControllerManager::sharedManager().periodicLessonType(); });

    // The completion store reads the current difficulty and whether a periodic lesson runs; the
    // caches take the category completion and the lesson answer from it. The daily-lesson answer
    // stays the cache's own query (finished at least once).
    GameScore::setServices({[] { return UserManager::sharedManager().getDifficultyLevel(); },
                            [] { return ControllerManager::sharedManager().isPeriodicLesson(); }});
    CacheManager::sharedManager().setSources({[](int category) { return GameScore::getDatabaseCompletionOfCategory(category); },
                                              [](int lesson, int language, int difficulty) {
                                                  return GameScore::isDatabaseLessonCompleted(lesson, language, difficulty);
                                              },
                                              nullptr});
    ProgressCoefficient::setInstallationCreatedAtProvider([]() -> std::optional<QDateTime> {
        const Installation *installation = UserManager::sharedManager().currentInstallation();
        if (!installation)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(installation->createdAt() * 1000.0));
    });
    TimeSpentManager::setProgressCoefficientProvider(
        [](int category, int language, int difficulty) -> std::optional<TimeSpentManager::UnitsCoefficient> {
            const LearningUnitCoefficient weights = ProgressCoefficient::getProgressCoefficientForCategory(category, language, difficulty);
            return TimeSpentManager::UnitsCoefficient{weights.completedUnitsCoefficient(), weights.totalUnitsCoefficient()};
        });

    // A new mother language renames the app's search entries. MultiLang runs the handler on the
    // background queue once the language is stored; the rebuild reads only thread-safe look-ups.
    MultiLang::setMotherLanguageChangedHandler([] { Util::updateSpotlightSearchIndex(); });

    // The learned words ask whether the first-run tutorial runs and which items it teaches.
    Util::LearnedWordsServices learnedWords;
    learnedWords.isTutorialIntro = [] { return ControllerManager::sharedManager().isTutorialIntro(); };
    learnedWords.tutorialIntroItems = [] { return ControllerManager::sharedManager().tutorialIntroItems(); };
    Util::setLearnedWordsServices(std::move(learnedWords));
}
