#pragma once

#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "server/FirstRunState.h"
#include "store/ZivSQLiteHelper.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LearningUnitLog;

// The app's one list of the screens presented during a lesson flow and the way back to the root
// screen, plus the small shared state of the running unit and of the onboarding A/B test.
// It also holds the running lesson's state (quiz list, page, lives, microphone and periodic-lesson
// flags) and the factory that picks each page's exercise screen.
//
// Screens hear the manager through ResetsViews and ChangesScreen. The home screen, the category
// screen and the first-run screen are recognised by class name (QObject::inherits), so they must
// declare Q_OBJECT; unwinding never dismisses them. Main thread only, except sharedManager().
class ControllerManager : public FirstRunState
{
public:
    static ControllerManager &sharedManager();

    ControllerManager(const ControllerManager &) = delete;
    ControllerManager &operator=(const ControllerManager &) = delete;

    // The screen unwinding returns to; nullptr for none.
    kit::ViewController *rootViewController() const { return root_.get(); }
    void setRootViewController(const kit::ViewController::Ptr &controller) { root_ = controller; }

    // Registers the screen once (a second call keeps the one entry) and then, every time, sends it
    // resetViews when it has that hook.
    void addController(const kit::ViewController::Ptr &controller);
    // Dismisses every registered screen (with what it presented) and empties the list, in passes
    // that each handle every other entry; the root hears its hooks after each pass.
    void removeControllers();
    // Forgets the list without dismissing anything.
    void resetControllers();
    const std::vector<kit::ViewController::Ptr> &controllers() const { return controllers_; }

    // Occurrence stacks: "P" selects the stack of exercise kind P, every other key the stack of Q.
    void addToStack(const QString &key, const QVariant &object);
    void removeAllObjectsFromStack(const QString &key);
    bool checkForObject(const QVariant &object, const QString &key) const;
    QVariantList getStack(const QString &key) const;

    std::shared_ptr<LearningUnitLog> currentLearningUnitLog() const override { return currentLearningUnitLog_; }
    void setCurrentLearningUnitLog(std::shared_ptr<LearningUnitLog> log) { currentLearningUnitLog_ = std::move(log); }
    // Adds the seconds to the current attempt's time spent and saves it; nothing without one.
    void addTimeSpentToCurrentLog(double seconds);
    bool isIntroABTestActive() const override { return introABTestActive_; }
    void setIsIntroABTestActive(bool active) override { introABTestActive_ = active; }
    int currentABCounterStep() const { return currentABCounterStep_; }
    void setCurrentABCounterStep(int step) override { currentABCounterStep_ = step; }

    // Lesson-state flags that unwinding clears: the onboarding intro is on screen, the tutorial
    // lesson runs.
    bool isIntro() const override { return intro_; }
    void setIsIntro(bool intro) { intro_ = intro; }
    bool isTutorialIntro() const override { return tutorialIntro_; }
    void setIsTutorialIntro(bool tutorial) { tutorialIntro_ = tutorial; }
    // The learner skipped the first-run tutorial lesson.
    bool isTutorialIntroSkipped() const override { return tutorialIntroSkipped_; }
    void setIsTutorialIntroSkipped(bool skipped) { tutorialIntroSkipped_ = skipped; }

    // ---- The running lesson ----------------------------------------------------------------

    // Five lives shown as three stars, page 0.
    void resetLives();
    // One life less; the shown stars go down too while more than one is shown.
    void decrementLives();
    // The points of the finished lesson: 8 (38 for a weekly lesson) plus the lives left, at least 10.
    int getCurrentLessonScore() const;
    int currentLivesCount() const { return lesson_.lives; }
    void setCurrentLivesCount(int lives) { lesson_.lives = lives; }
    int currentShownLivesCount() const { return lesson_.shownLives; }
    void setCurrentShownLivesCount(int lives) { lesson_.shownLives = lives; }
    int getCurrentPage() const { return lesson_.page; }
    void setCurrentPage(int page) { lesson_.page = page; }
    void increaseCurrentPage() { ++lesson_.page; }
    void decreaseCurrentPage() { --lesson_.page; }
    // The lesson's quiz links ("id", "lesson_id", "quiz_id"), in page order.
    void setQuizList(const SQLRows &links);
    // The pages of the running lesson: the tutorial's quiz items while the tutorial runs, else the
    // quiz links.
    QList<QVariantMap> getQuizList() const;

    // The speaking exercise gave up on the microphone for the rest of the lesson.
    bool noMic() const { return lesson_.noMic; }
    void disableMic() { lesson_.noMic = true; }
    void enableMic() { lesson_.noMic = false; }
    // The container was presented again for the same lesson.
    bool isReloaded() const { return lesson_.reloaded; }
    void setReloaded(bool reloaded) { lesson_.reloaded = reloaded; }
    bool isPeriodicLesson() const { return lesson_.periodic; }
    void setIsPeriodicLesson(bool periodic) { lesson_.periodic = periodic; }
    // 0 daily, 1 weekly.
    int periodicLessonType() const { return lesson_.periodicType; }
    void setPeriodicLessonType(int type) { lesson_.periodicType = type; }
    // The first-run tutorial's scripted quiz items and conversation items.
    const QList<QVariantMap> &tutorialIntroItems() const { return lesson_.tutorialItems; }
    void setTutorialIntroItems(const QList<QVariantMap> &items) { lesson_.tutorialItems = items; }
    const QVariantList &tutorialIntroConversationItems() const { return lesson_.tutorialConversationItems; }
    void setTutorialIntroConversationItems(const QVariantList &items) { lesson_.tutorialConversationItems = items; }
    // What the last finished unit added to the learnt words and phrases.
    int addedLearnedWordsCount() const { return lesson_.addedWords; }
    void setAddedLearnedWordsCount(int count) { lesson_.addedWords = count; }
    int addedLearnedPhrasesCount() const { return lesson_.addedPhrases; }
    void setAddedLearnedPhrasesCount(int count) { lesson_.addedPhrases = count; }

    // Romanised text for target languages in other scripts: the language has it, the learner's
    // choice (the user default "phonetic", on until written), and the choice reset to what the
    // language offers after a change of language.
    static bool targetHasPhonetic();
    static bool isPhonetic();
    static void setPhonetic(bool phonetic);
    static void updatePhonetic();

    // ---- Exercise screens --------------------------------------------------------------------

    // The screen a quiz gets: its own type code, and whether the item's "b" is set to YES so that
    // the learner answers in the target language.
    struct ExerciseChoice
    {
        int code = -1;
        bool forcesReversed = false;
        bool operator==(const ExerciseChoice &) const = default;
    };
    // The choice by quiz type (above 11 counts as 1), difficulty (anything but 2 and 3 counts as 1),
    // the item's "b" and whether a speaking exercise may run now; none for type 8 or a negative type.
    static std::optional<ExerciseChoice> chooseExercise(int quizType, int difficulty, bool reversed, bool speakingAllowed);
    // The direction flag of a quiz item ("b"), read one way by the factory and every exercise:
    // "1" (any number but 0, or true) is YES; "0", "<null>", empty and missing are NO; other text
    // cannot be read.
    static std::optional<bool> quizDirection(const QVariant &flag);
    // The item's direction as an exercise takes it: YES only for a flag that reads YES.
    static bool isQuizReversed(const QVariantMap &item);
    // A speaking quiz whose target text offers alternatives ("(...)", "/" or "\") is typed instead.
    static bool hasSpokenAlternatives(const QString &targetText);
    // The A/B test that allows speaking exercises: 10 in categories 0 to 2, 11 in every other.
    static int speakingABTestForCategory(int category);

    // Makes the exercise screen of a type code and hands it its code and quiz item. Each exercise
    // registers its maker; a code without one gives no screen.
    using ExerciseMaker = std::function<kit::ViewController::Ptr(int code, const QVariantMap &item)>;
    static void registerExerciseMaker(int code, ExerciseMaker maker);
    static bool hasExerciseMaker(int code);

    // A new exercise screen for the current page, or for `page`: null past the quiz list, for a
    // quiz row that is missing, duplicated or unreadable, and for a type without a screen.
    kit::ViewController::Ptr getLessonViewControllerForCategory(int category, int difficulty);
    kit::ViewController::Ptr getLessonViewControllerForCategory(int category, int difficulty, int page);
    // The quiz item of a page of the running lesson as stored ("id", "word_id", "quiz_type",
    // "other_word_list", "b"), or none.
    std::optional<QVariantMap> quizItemForPage(int page) const;

    // Back to the state at creation (tests start from a fresh manager).
    void resetForTesting();

private:
    ControllerManager() = default;
    static bool isKeptOnUnwinding(const kit::ViewController &controller);
    // Dismissals wait for any transition running before them (kit refuses overlapping ones).
    void dismissPresented(kit::ViewController *presenter);
    void dismissPending();
    QVariantList &stack(const QString &key);
    // The lesson ends: the content rows it read for itself leave the content cache, and what its
    // screens held goes back to the system.
    void lessonEnds();

    kit::ViewController::Ptr root_;
    std::vector<kit::ViewController::Ptr> controllers_;
    std::deque<QPointer<kit::ViewController>> pendingDismissals_;
    bool waitingForTransitions_ = false;
    // The content cache's mark when the running lesson set its quizzes (ZivSQLiteHelper::contentCacheMark).
    std::optional<quint64> lessonReadsMark_;

    struct LessonState
    {
        QList<QVariantMap> quizList;
        int page = 0;
        int lives = 0;
        int shownLives = 0;
        bool noMic = false;
        bool reloaded = false;
        bool periodic = false;
        int periodicType = 0;
        QList<QVariantMap> tutorialItems;
        QVariantList tutorialConversationItems;
        int addedWords = 0;
        int addedPhrases = 0;
    };
    LessonState lesson_;
    QVariantList stackP_;
    QVariantList stackQ_;
    std::shared_ptr<LearningUnitLog> currentLearningUnitLog_;
    bool introABTestActive_ = false;
    int currentABCounterStep_ = 0;
    bool intro_ = false;
    bool tutorialIntro_ = false;
    bool tutorialIntroSkipped_ = false;
};
