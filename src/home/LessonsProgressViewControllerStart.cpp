// What a tap on the lessons tab starts: a row's unit (its category downloaded first when needed),
// a category header's category screen, today's daily lesson through the periodic-lesson
// controller, and the progress alert they share.

#include "home/LessonsProgressViewController.h"

#include "conversations/ConversationViewController.h"
#include "home/CategoryLessonViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "home/SectionHeaderView.h"
#include "home/records/LearningUnit.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "server/ResourcesDownloader.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/controls/ProgressView.h"
#include "kit/controls/SearchBar.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"

namespace {

// Time counting's screen sources of the units the tab starts.
constexpr int kSourceLesson = 0;
constexpr int kSourceConversation = 4;
constexpr int kSourceVocabulary = 5;

// Sets category and source on the shared manager before starting it, so the new count does not
// begin under the values of the unit started before.
void startCounting(int categoryId, int screenSource)
{
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.setCategoryId(categoryId);
    time.setScreenSource(screenSource);
    time.start();
}

} // namespace

// ---- Taps ----------------------------------------------------------------------------------------

void LessonsProgressViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    // Null when there is no unit at this place; the tap then just clears the highlight at the end.
    std::shared_ptr<LearningUnit> unit = unitAt(indexPath.section, indexPath.row);
    if (unit) {
        // A daily lesson skips the category check because it is fetched through
        // periodicLessonController_, not as part of a category. The other units need their
        // category's resources on the device first.
        if (unit->type() == LearningUnit::DailyLesson || ResourcesDownloader::isResourcesAvailableForCategory(unit->categoryId())) {
            presentLearningUnit(unit);
        } else {
            // The download can outlast this screen, so the callback holds it weakly. The unit is
            // captured as a shared pointer and stays alive until then, even if the list is rebuilt
            // meanwhile.
            QPointer<LessonsProgressViewController> self(this);
            downloadCategoryThen(unit->categoryId(), [self, unit] {
                if (self)
                    self->presentLearningUnit(unit);
            });
        }
    }
    // Reached on each path, also while a download has just begun, so the row does not stay
    // highlighted under the alert.
    table->deselectRowAtIndexPath(indexPath, true);
}

void LessonsProgressViewController::onSectionHeaderTap(SectionHeaderView *header)
{
    std::shared_ptr<LearningUnit> unit = header ? header->learningUnit() : nullptr;
    if (!unit)
        return;
    if (unit->type() == LearningUnit::DailyLesson) {
        // Only today's header starts a lesson; a month's header does nothing.
        if (isToday(unit->dailyLessonDate()))
            presentLearningUnit(unit);
        return;
    }
    const int categoryId = unit->categoryId();
    if (ResourcesDownloader::isResourcesAvailableForCategory(categoryId)) {
        presentCategoryLessonForCategoryId(categoryId, header);
        return;
    }
    QPointer<LessonsProgressViewController> self(this);
    // The header may be gone when the download ends. The pointer then reads null, and the category
    // screen still opens, just without a newly tapped picture to grow from.
    QPointer<SectionHeaderView> from(header);
    downloadCategoryThen(categoryId, [self, from, categoryId] {
        if (self)
            self->presentCategoryLessonForCategoryId(categoryId, from);
    });
}

// Compares calendar days in local time, not moments. In a zone two hours ahead of UTC, 22:30 UTC
// on the 4th is 00:30 on the 5th, so it counts as the 5th. An invalid date is never today.
bool LessonsProgressViewController::isToday(const QDateTime &date) const
{
    return date.isValid() && date.toLocalTime().date() == kit::Clock::shared().currentDateTime().toLocalTime().date();
}

// Runs `then` only after a successful download, once the shared alert has been dismissed, so the
// screen that `then` opens does not compete with the alert.
void LessonsProgressViewController::downloadCategoryThen(int categoryId, std::function<void()> then)
{
    progressBar_->setProgress(0);
    progressAlert_->show();
    QPointer<LessonsProgressViewController> self(this);
    resourcesDownloader_->downloadResourcesForCategory(
        categoryId,
        [self](float fraction) {
            if (self)
                self->progressBar_->setProgress(fraction, true);
        },
        [self, then = std::move(then)](bool success) {
            // Guards `then` as well: when the tab has been destroyed, neither the alert is touched
            // nor a screen opened.
            if (!self)
                return;
            // A failure or a cancel opens nothing; the downloader speaks for itself.
            if (self->progressAlert_->isVisible())
                self->progressAlert_->dismissWithClickedButtonIndex(0, true);
            self->progressBar_->setProgress(0);
            if (success)
                then();
        });
}

// ---- Presenting ----------------------------------------------------------------------------------

kit::ViewController *LessonsProgressViewController::presentedScreen() const
{
    // The tab presents through the top of its chain of parents (the home screen's navigation).
    const kit::ViewController *top = this;
    while (top->parentViewController())
        top = top->parentViewController();
    return top->presentedViewController();
}

// Runs `then` at once when nothing is presented, otherwise after the dismissal has finished.
// Callers therefore cannot tell whether it has run when this returns and must leave nothing to do
// after the call.
void LessonsProgressViewController::afterDismissingPresented(std::function<void()> then)
{
    kit::ViewController *presented = presentedScreen();
    if (!presented) {
        then();
        return;
    }
    QPointer<LessonsProgressViewController> self(this);
    // The next step waits for the completion callback, since presenting while the old screen is
    // still closing would overlap two transitions.
    dismissViewController(true, [self, then = std::move(then)] {
        if (self)
            then();
    });
}

void LessonsProgressViewController::presentLearningUnit(const std::shared_ptr<LearningUnit> &unit)
{
    QPointer<LessonsProgressViewController> self(this);
    afterDismissingPresented([self, unit] {
        if (self)
            self->startLearningUnit(unit);
    });
}

// With a screen in the way this dismisses it and calls itself again; the second pass finds nothing
// presented and goes on to open the category. The header is held weakly in between.
void LessonsProgressViewController::presentCategoryLessonForCategoryId(int categoryId, SectionHeaderView *header)
{
    if (presentedScreen()) {
        QPointer<LessonsProgressViewController> self(this);
        QPointer<SectionHeaderView> from(header);
        afterDismissingPresented([self, categoryId, from] {
            if (self)
                self->presentCategoryLessonForCategoryId(categoryId, from);
        });
        return;
    }
    dismissSearchController();
    // Kept for animationControllerForPresented, which measures the picture when the transition
    // starts. It is set anew on each presentation, so a picture from an earlier tap is not reused.
    tappedCategoryImageView_ = header ? header->getCategoryImage() : nullptr;
    auto controller = std::make_shared<CategoryLessonViewController>();
    controller->setCategoryLessonId(categoryId, 0, false);
    controller->view()->setFrame(view()->bounds());
    // Has to be set before presenting, as the presentation asks this delegate for its animator.
    controller->setTransitioningDelegate(this);
    presentViewController(controller, true);
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
LessonsProgressViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    // The frame is taken in this view's coordinates, as the animator expects. Without a picture
    // the animator keeps the frame it was given last.
    if (tappedCategoryImageView_)
        categoryAnimator_->setTappedViewAbsoluteFrame(IOUtilities::getAbsoluteFrameInView(tappedCategoryImageView_, view()));
    return categoryAnimator_;
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning> LessonsProgressViewController::animationControllerForDismissed(kit::ViewController *)
{
    // The same animator still holds the frame set for presenting, so the circle shrinks back to
    // where it grew from.
    return categoryAnimator_;
}

void LessonsProgressViewController::viewWillDismissWithState(qint32) {}

// ---- Starting ------------------------------------------------------------------------------------

void LessonsProgressViewController::startLearningUnit(const std::shared_ptr<LearningUnit> &unit)
{
    if (!unit)
        return;
    std::shared_ptr<LearningUnitLog> log = UserManager::sharedManager().createLogWithLearningUnit(unit.get());
    const int categoryId = unit->categoryId();
    // Stays -1 unless a screen is opened below, and a negative source starts no time counting.
    int screenSource = -1;
    switch (unit->type()) {
    case LearningUnit::Lesson: {
        auto lesson = std::make_shared<MainLessonViewController>();
        lesson->setPresentedViewControllerDelegate(this);
        lesson->setCategoryLessonId(categoryId, unit->unitId(), true);
        presentViewController(lesson, true);
        GameScore::setLessonStarted(unit->unitId());
        screenSource = kSourceLesson;
        break;
    }
    case LearningUnit::Vocabulary: {
        auto vocabulary = std::make_shared<VocabularyViewController>();
        vocabulary->setVocabularyIndex(1);
        vocabulary->setDelegate(this);
        vocabulary->setCategoryLessonId(categoryId, unit->unitId(), true);
        presentViewController(vocabulary, true);
        GameScore::setVocabularyStarted(unit->unitId());
        screenSource = kSourceVocabulary;
        break;
    }
    case LearningUnit::Conversation: {
        auto conversation = std::make_shared<ConversationViewController>();
        conversation->setCategoryLessonId(categoryId, unit->unitId(), true);
        presentViewController(conversation, true);
        screenSource = kSourceConversation;
        break;
    }
    case LearningUnit::DailyLesson:
        // The lesson opens when the controller has it (startPeriodicLessonWithType), which saves the
        // current log then, under the lesson's key. A lesson already on the device starts inside
        // the request, so the log must be the current one before it is asked for.
        selectedDailyLessonDate_ = unit->dailyLessonDate();
        if (log)
            log->setUnitId(KVXUtilities::getDailyLessonDateString(unit->dailyLessonDate()));
        ControllerManager::sharedManager().setCurrentLearningUnitLog(log);
        periodicLessonController_->getLessonWithType(0, unit->dailyLessonDateString());
        // Leaves before the shared ending: the log is saved and the time counting started in
        // startPeriodicLessonWithType, once the lesson really opens.
        return;
    default:
        // A single conversation line is not started from the list.
        return;
    }
    // Reached by lessons, vocabularies and conversations after their screen is presented. The log
    // may be null, in which case nothing is saved and the current log is cleared.
    if (log)
        log->saveObject();
    ControllerManager::sharedManager().setCurrentLearningUnitLog(log);
    // The sources are 0, 4 and 5, so the test must let zero through: a lesson counts under 0.
    if (screenSource >= 0)
        startCounting(categoryId, screenSource);
}

// ---- Daily lessons -------------------------------------------------------------------------------

void LessonsProgressViewController::startLoadingData()
{
    // The bar is shared with category downloads and may still show an old value, so it is emptied
    // before the alert appears.
    progressBar_->setProgress(0);
    progressAlert_->show();
}

void LessonsProgressViewController::updatedLoadingDataWithProgress(float progress) { progressBar_->setProgress(progress); }

void LessonsProgressViewController::stopLoadingData()
{
    // The alert may not be up: a lesson already on the device can start without loading, and a tap
    // on the button may have closed it.
    if (progressAlert_->isVisible())
        progressAlert_->dismissWithClickedButtonIndex(0, true);
    progressBar_->setProgress(0);
}

void LessonsProgressViewController::startPeriodicLessonWithType(int type)
{
    // Takes the alert away first, so the lesson is not presented beneath or behind it.
    stopLoadingData();
    PeriodicLessonViewController::presentPeriodicLesson(*this, this, type, selectedDailyLessonDate_);
    // This is the log startLearningUnit made current before the request, already carrying the
    // lesson's date key. Saving it here means a fetch that fails or is cancelled leaves no saved
    // log.
    if (std::shared_ptr<LearningUnitLog> log = ControllerManager::sharedManager().currentLearningUnitLog())
        log->saveObject();
    PeriodicLessonViewController::startPeriodicLessonTimeCounting(type);
}

void LessonsProgressViewController::clickedButtonAtIndex(kit::AlertView *, int)
{
    // Before the button's handler: a fetch answered after this tap must not open a lesson.
    periodicLessonController_->cancel();
}
