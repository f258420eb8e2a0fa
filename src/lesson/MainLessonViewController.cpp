/*
 * Runs a lesson as a chain of pages, one container per quiz, while ControllerManager holds what
 * they share: quiz list, page number, lives and current log. A page builds its header and loads
 * its exercise as a child screen; the first tap on the button evaluates the answer through
 * checkCompleted, the second moves on. Moving on presents a new container over this one and then
 * strips this page, until the last page stores the result and presents the result screen. Losing
 * the last life normally brings the fail screen, and quitting unwinds the stack. The quiz list
 * must be set before a page loads.
 */
#include "lesson/MainLessonViewController.h"

#include "lesson/MainLessonCompleteViewController.h"
#include "lesson/LessonFailViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "server/ABTestingManager.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/AppLinks.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/views/ViewKVXUtilities.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/CategoryLessonAnimator.h"
#include "toolkit/views/ViewControllerIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/screens/AlertView.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/services/CrashReporter.h"
#include "kit/text/Keyboard.h"

#include <QMutex>
#include <QtMath>

namespace {

// Seconds between the tap that leaves a page and the presentation of the next; quizDone_ turns
// away further taps meanwhile.
constexpr double kNextPageDelay = 0.6;
// Sound effects, auto-continue.
constexpr int kSoundEffectsPreference = 0;
// Lives never run out.
constexpr int kUnlimitedHeartsABTest = 7;
// The lengths of these sounds also matter: checkCompleted uses them to time the star animation and
// the feedback it returns.
const QString kCorrectSound = QStringLiteral("correct.mp3");
const QString kWrongSound = QStringLiteral("wrong.mp3");
const QString kAlertSound = QStringLiteral("complete_alert.mp3");

// The header and the areas of a page, by device.
struct Layout
{
    // Height of the header strip; the audio progress bar starts right at its lower edge.
    double header;
    QRectF quit;
    QRectF assistant;
    QRectF bubble;
    QRectF title;
    QRectF lives;
    // Lies in viewContainer_, centred across the screen and a few points below the header, for
    // example at 72 under a header of 66.
    QRectF lesson;
};

// Fixed places at the left, measured from the right edge for the lives, with the title taking what
// remains. On a phone 320 wide the title gets 320 - 84 - 114 = 122 and ends at 206, four points
// before the lives at 210; the 300-wide exercise starts at x = 10.
Layout layoutFor(const QSizeF &screen)
{
    const double w = screen.width();
    const QRectF exercise = MainLessonViewController::exerciseFrame();
    if (IOUtilitiesGlobals::isPad())
        return {110,
                QRectF(16, 40, 50, 50),
                QRectF(80, 34, 60, 60),
                QRectF(140, 30, 200, 70),
                QRectF(150, 40, w - 150 - 200, 50),
                QRectF(w - 200, 40, 180, 50),
                QRectF((w - exercise.width()) / 2, 120, exercise.width(), exercise.height())};
    const bool phone4 = IOUtilitiesGlobals::isPhone4();
    return {phone4 ? 58.0 : 66.0,
            QRectF(6, 22, 34, 34),
            QRectF(44, 20, 36, 36),
            QRectF(76, 16, 130, 46),
            QRectF(84, 22, w - 84 - 114, 34),
            QRectF(w - 110, 22, 100, 34),
            QRectF((w - exercise.width()) / 2, phone4 ? 62.0 : 72.0, exercise.width(), exercise.height())};
}

kit::Image imageNamed(const QString &name) { return kit::Image::named(Util::getImageByDevice(name)); }

} // namespace

// The animator is made with the page and kept, because animationControllerForPresented hands out
// this same object.
MainLessonViewController::MainLessonViewController()
    : animator_(std::make_shared<CategoryLessonAnimator>())
{
    // Asked for the animator of its own presentation, which may start before its view loads.
    setTransitioningDelegate(this);
}

MainLessonViewController::~MainLessonViewController()
{
    // The keyboard observers are registered under this pointer and would otherwise be called for a
    // page that no longer exists.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // A newer page makes itself the delegate while this one still lives beneath it. Clearing
    // without the test would cut the newer page off from the time reports.
    if (time.delegate() == this)
        time.setDelegate(nullptr);
}

bool MainLessonViewController::isTutorial() const { return ControllerManager::sharedManager().isTutorialIntro(); }

// The origin is zero because the exercise fills lessonView_, and layoutFor takes only width and
// height from here to place that view.
QRectF MainLessonViewController::exerciseFrame()
{
    if (IOUtilitiesGlobals::isPad())
        return QRectF(0, 0, 728, 855);
    return IOUtilitiesGlobals::isPhone4() ? QRectF(0, 0, 300, 377) : QRectF(0, 0, 300, 465);
}

// ---- Creating a lesson ----

void MainLessonViewController::startLesson(const SQLRows &links, bool periodic, int type)
{
    // Sets up what the pages read from the manager. The type is stored for periodic lessons only
    // and otherwise keeps its former value, so readers must ask isPeriodicLesson first. The page
    // number is left as it is.
    ControllerManager &manager = ControllerManager::sharedManager();
    manager.setIsPeriodicLesson(periodic);
    if (periodic)
        manager.setPeriodicLessonType(type);
    manager.setQuizList(links);
    manager.resetLives();
}

void MainLessonViewController::setCategoryLessonId(int categoryId, int lessonId, bool bInit)
{
    qInfo("Set: %ld", long(categoryId));
    // The base class gets false whatever bInit says; reading the quizzes and starting the lesson
    // happens below.
    SuperViewController::setCategoryLessonId(categoryId, lessonId, false);
    if (!bInit)
        return;
    const SQLRows links = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = ?"), {lessonId}});
    // Collected for the log line alone; startLesson gets the rows themselves.
    QStringList ids;
    for (const SQLRow &link : links)
        ids << link.value(QStringLiteral("quiz_id"));
    qInfo("Lessons: %s", qPrintable(ids.join(QStringLiteral(", "))));
    startLesson(links, false, 0);
}

// Takes the one stored lesson row of this type, then the quizzes linked to its id. When none is
// stored it returns false and the manager keeps the state it had, so the caller must not open a
// page.
bool MainLessonViewController::loadQuizzesForPeriodicLessonWithType(int type)
{
    const SQLRows stored = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT id FROM %1 LIMIT 1").arg(Util::getPeriodicLessonTableNameForType(type)));
    if (stored.isEmpty()) {
        qWarning("MainLessonViewController: no stored %s lesson to play", qPrintable(Util::getNameForPeriodicLessonType(type)));
        return false;
    }
    // A table name cannot be bound as a parameter, so it is put into the text, while the lesson id
    // is bound to the question mark.
    const SQLRows links = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id, lesson_id, quiz_id\t\t\tFROM %1\t\t\tWHERE lesson_id = ?")
                               .arg(Util::getPeriodicLessonQuizTableNameForType(type)),
                           {stored.first().value(QStringLiteral("id")).toLongLong()}});
    startLesson(links, true, type);
    return true;
}

// Copies what belongs to the page object; quiz list, page number and lives live in the manager and
// carry over by themselves. A new property that has to last through the lesson must be added here.
std::shared_ptr<MainLessonViewController> MainLessonViewController::makeFollowingContainer() const
{
    auto next = std::make_shared<MainLessonViewController>();
    next->setModalTransitionStyle(kit::ViewController::ModalTransitionStyle::CrossDissolve);
    // False stores the ids only. True would start the lesson again and refill the lives between
    // two pages.
    next->setCategoryLessonId(getCategoryId(), getLessonId(), false);
    next->setPresentedViewControllerDelegate(presentedDelegate_);
    next->setPeriodicLessonDate(periodicLessonDate_);
    next->setLessonIndex(lessonIndex_);
    return next;
}

// ---- Loading ----

void MainLessonViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    ControllerManager &manager = ControllerManager::sharedManager();
    // Already this page's own number, since loadNextLessonViewController raises it before the
    // container is made.
    const int page = manager.getCurrentPage();
    kit::CrashReporter &crashes = kit::CrashReporter::shared();
    // The tutorial is tested first, then periodic type 1; every other periodic type is logged as
    // daily.
    if (isTutorial())
        crashes.leaveBreadcrumb(QStringLiteral("category 'tutorial'"));
    else if (manager.isPeriodicLesson() && manager.periodicLessonType() == 1)
        crashes.leaveBreadcrumb(QStringLiteral("category 'weekly' > lesson '%1' > quiz '%2'")
                                    .arg(KVXUtilities::getWeeklyLessonDateString(periodicLessonDate_))
                                    .arg(page));
    else if (manager.isPeriodicLesson())
        crashes.leaveBreadcrumb(QStringLiteral("category 'daily' > lesson '%1' > quiz '%2'")
                                    .arg(KVXUtilities::getDailyLessonDateString(periodicLessonDate_))
                                    .arg(page));
    else
        crashes.leaveBreadcrumb(QStringLiteral("category '%1' > lesson '%2' > quiz '%3'").arg(getCategoryId()).arg(getLessonId()).arg(page));

    view()->setFrame(QRectF(QPointF(0, 0), kit::Device::screenSize()));
    buildViews();
    containerViewsBuilt();
    // Saved on each page, so the log knows how far the learner came even if the app ends in the
    // middle. Without a log nothing is recorded.
    if (const std::shared_ptr<LearningUnitLog> log = manager.currentLearningUnitLog()) {
        log->setQuizIndex(page);
        log->saveObject();
    }
    // The newest page takes over the time reports from the page beneath it and passes them to the
    // current log.
    TimeSpentManager::sharedTimeSpentManager().setDelegate(this);
    // With 0, a disabled button is invisible and not just dimmed; enableBtnCheck and resetViews
    // both apply this value.
    continueButtonDisabledAlpha_ = 0;
    if (!isTutorial())
        imageViewBackground_->setImage(getLessonBackgroundImage());

    setTransitioningDelegate(this);
    showTooltip_ = false;
    buttonContinue_->setAlpha(0);
    KVXUtilities::setContinueButtonStyle(buttonContinue_);
    KVXUtilities::setContinueButtonSize(buttonContinue_);
    setButtonTextCheck();
    btnQuit_->setHidden(isTutorial());

    auto *bar = new LDProgressView(QRectF(0, 0, headerBlur_->bounds().width(), IOUtilitiesGlobals::getValueByDeviceForPad(6, 3)));
    bar->setShowText(false);
    bar->setShowStroke(true);
    bar->setRounded(false);
    bar->setColor(QColor(1, 169, 176));
    bar->setStepNumber(int(manager.getQuizList().size()) + 1);
    bar->layer()->setShadowRadius(3);
    bar->layer()->setShadowOpacity(1);
    bar->layer()->setShadowColor(QColor(1, 169, 176));
    bar->layer()->setShadowOffset(QSizeF(0, 0));
    headerBlur_->addSubview(bar);
    progressView_ = bar;
    // Starts without animation at the share the page before ended on; viewDidAppear then moves the
    // bar to this page's share.
    updateProgressBarAtStart(true);

    // Taken after the button has its final size, because the keyboard handlers compute from these
    // two frames and return to them.
    originalViewFrame_ = view()->frame();
    originalContinueButtonFrame_ = buttonContinue_->frame();
    // Loads the exercise and the life stars into the views built above, so it has to come after
    // them and after the frames are saved.
    initialize();
    // The mark set by reloadLesson stays up while initialize creates the exercise and is taken
    // down only afterwards.
    if (manager.isReloaded())
        manager.setReloaded(false);
    loadUserActivity();
    KVXUtilities::setLightFont(defaultLabelTitle_.data());
}

void MainLessonViewController::buildViews()
{
    const QSizeF screen = kit::Device::screenSize();
    const Layout layout = layoutFor(screen);
    kit::View *root = view();

    // Background and container are siblings, which lets unloadViews delete the container of the
    // first page and still keep its background.
    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(0, 0), screen));
    root->addSubview(imageViewBackground_);
    viewContainer_ = new kit::View(QRectF(QPointF(0, 0), screen));
    root->addSubview(viewContainer_);

    headerBlur_ = new kit::View(QRectF(0, 0, screen.width(), layout.header));
    headerBlur_->setBackgroundColor(QColor(0, 0, 0, 60));
    viewContainer_->addSubview(headerBlur_);
    btnQuit_ = kit::Button::withType(kit::Button::Type::Custom);
    btnQuit_->setFrame(layout.quit);
    btnQuit_->setImage(imageNamed(QStringLiteral("quit_btn")), kit::Control::Normal);
    btnQuit_->addTarget(this, [this](kit::Control *) { onClickQuit(btnQuit_); }, kit::Control::TouchUpInside);
    headerBlur_->addSubview(btnQuit_);
    imageViewAssistant_ = new kit::ImageView(layout.assistant);
    imageViewAssistant_->setImage(imageNamed(QStringLiteral("assistant_happy")));
    headerBlur_->addSubview(imageViewAssistant_);
    speechBubbleView_ = new kit::View(layout.bubble);
    imageViewSpeechBubble_ = new kit::ImageView(QRectF(QPointF(0, 0), layout.bubble.size()));
    speechBubbleView_->addSubview(imageViewSpeechBubble_);
    headerBlur_->addSubview(speechBubbleView_);
    defaultLabelTitle_ = new DefaultLabel(layout.title);
    defaultLabelTitle_->setTextColor(Qt::white);
    KVXUtilities::setFontWithStyle(defaultLabelTitle_.data(), 6, IOUtilitiesGlobals::getValueByDeviceForPad(30, 20));
    headerBlur_->addSubview(defaultLabelTitle_);
    viewLivesWrapper_ = new kit::View(layout.lives);
    // pulseLastLife looks the view up by this tag.
    viewLivesWrapper_->setTag(kLastLifeTag);
    headerBlur_->addSubview(viewLivesWrapper_);
    viewAudioProgress_ = new AudioProgressView(QRectF(0, layout.header, screen.width(), IOUtilitiesGlobals::getValueByDeviceForPad(4, 2)));
    viewContainer_->addSubview(viewAudioProgress_);

    // Added before the button so that the button lies in front; viewDidAppear restores the same
    // order.
    lessonView_ = new kit::View(layout.lesson);
    viewContainer_->addSubview(lessonView_);
    buttonContinue_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonContinue_->setFrame(KVXUtilities::continueButtonFrameInSize(screen));
    buttonContinue_->addTarget(this, [this](kit::Control *) { onContinueTap(buttonContinue_); }, kit::Control::TouchUpInside);
    viewContainer_->addSubview(buttonContinue_);
}

void MainLessonViewController::initialize()
{
    // These observers are dropped before another page or the result screen is presented, so the
    // keyboard moves only the page in use.
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification, [this](const kit::Notification &note) { keyboardWillShow(note.userInfo); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &note) { keyboardWillHide(note.userInfo); });
    // A tutorial page gets no star views, and livesImageViews_ stays empty there.
    if (!isTutorial())
        loadLivesImageViews();
    buttonContinue_->setEnabled(false);
    // The page must be held by a shared_ptr by the time its view loads, or shared_from_this
    // throws.
    ControllerManager::sharedManager().addController(std::static_pointer_cast<kit::ViewController>(shared_from_this()));
    loadLesson();
}

void MainLessonViewController::clearLesson()
{
    AudioMng::sharedInstance().audioInit();
    qInfo("Load lesson");
}

void MainLessonViewController::loadLesson()
{
    // Comes before the exercise is made, so that the audio reset cannot hit a sound the exercise
    // itself has started.
    clearLesson();
    ControllerManager &manager = ControllerManager::sharedManager();
    kit::ViewController::Ptr made = manager.getLessonViewControllerForCategory(getCategoryId(), UserManager::sharedManager().getDifficultyLevel());
    // Gives null both when the manager returns no screen and when it returns one of another type.
    // The page then stays without an exercise, and onContinueTap logs that and moves on.
    lessonViewController_ = std::dynamic_pointer_cast<LessonViewController>(made);
    if (!lessonViewController_)
        return;
    // The ids go in before view() is first asked for, so that a view built on demand finds them.
    lessonViewController_->setCategoryId(getCategoryId());
    lessonViewController_->setLessonId(getLessonId());
    // The usual order for a child screen: it joins the parent, its view is added, and then it is
    // told that the move is complete.
    addChildViewController(lessonViewController_);
    lessonViewController_->view()->setFrame(exerciseFrame());
    lessonView_->addSubview(lessonViewController_->view());
    lessonViewController_->didMoveToParentViewController(this);
}

void MainLessonViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // Pages are presented with animation; an appearance without it leaves the bar and the stacking
    // order as they are.
    if (!animated)
        return;
    updateProgressBarAtStart(false);
    if (ControllerManager::sharedManager().currentShownLivesCount() == 1)
        pulseLastLife();
    if (lessonView_ && lessonView_->superview())
        lessonView_->superview()->bringSubviewToFront(lessonView_);
    // The button stays in front of the lesson view: over the keyboard it rises into the lesson
    // view's area, and a tap there must still find it.
    if (buttonContinue_ && buttonContinue_->superview())
        buttonContinue_->superview()->bringSubviewToFront(buttonContinue_);
}

void MainLessonViewController::updateProgressBarAtStart(bool atStart)
{
    if (!progressView_)
        return;
    ControllerManager &manager = ControllerManager::sharedManager();
    const qsizetype count = manager.getQuizList().size();
    // A lesson without pages keeps the bar empty.
    if (count == 0) {
        progressView_->setProgressWithoutAnimation(0);
        return;
    }
    // The page counts from zero. On the third of five pages it is 2: the bar starts at 2/5 = 0.4
    // and moves to 3/5 = 0.6. The casts keep the division from being cut to whole numbers.
    const int page = manager.getCurrentPage();
    if (atStart)
        progressView_->setProgressWithoutAnimation(double(page) / double(count));
    else
        progressView_->setProgress(double(page + 1) / double(count));
}

QList<kit::View *> MainLessonViewController::getHeaderSubviews() const
{
    return {imageViewAssistant_.data(), imageViewSpeechBubble_.data(), defaultLabelTitle_.data()};
}

void MainLessonViewController::resetViews()
{
    if (!buttonContinue_)
        return;
    // Back to the state before an answer: unseen with a disabled alpha of 0, and deaf to taps.
    buttonContinue_->setAlpha(continueButtonDisabledAlpha_);
    buttonContinue_->setEnabled(false);
}

void MainLessonViewController::didAddTimeSpentSeconds(double seconds) { ControllerManager::sharedManager().addTimeSpentToCurrentLog(seconds); }

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
MainLessonViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    // Only the opening page uses the animator; null leaves the later ones to the cross dissolve
    // set in makeFollowingContainer.
    if (ControllerManager::sharedManager().getCurrentPage() != 0)
        return nullptr;
    QRectF frame = view()->frame();
    frame.setHeight(kit::Device::screenSize().height());
    view()->setFrame(frame);
    return animator_;
}

void MainLessonViewController::loadUserActivity()
{
    const QString title = QStringLiteral("%1 %2").arg(AppLinks::categoryUnitTitle(getCategoryId(), QStringLiteral("CATEGORY_LESSON"))).arg(lessonIndex_);
    AppLinks::categoryUnitActivity(QStringLiteral("lesson"), title, getCategoryId(), QStringLiteral("lessonId"), getLessonId(),
                                   QStringLiteral("lessons"), lessonIndex_)
        .becomeCurrent();
}

// ---- The next page ----

void MainLessonViewController::presentFollowingContainer(kit::ViewController::Completion completion)
{
    // Serves both going on and reloading. The difference lies in the completion: going on unloads
    // this page, a reload passes none.
    std::shared_ptr<MainLessonViewController> next = makeFollowingContainer();
    // Registered, so that unwinding the lesson dismisses this page too.
    ControllerManager::sharedManager().addController(std::static_pointer_cast<kit::ViewController>(shared_from_this()));
    // Dropped before presenting, or the next page's keyboard would shift the frames of this
    // covered page too.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    presentViewController(next, true, std::move(completion));
}

void MainLessonViewController::loadNextLessonViewController()
{
    // Raised before the next container is made, because that container chooses its exercise by
    // this number and unloadViews judges by it as well.
    ControllerManager::sharedManager().increaseCurrentPage();
    QPointer<MainLessonViewController> self(this);
    // Unloading waits for the end of the presentation, since this page is still visible during the
    // dissolve.
    presentFollowingContainer([self] {
        if (self)
            self->unloadViews();
    });
}

void MainLessonViewController::unloadViews()
{
    SuperViewController::unloadViews();
    // The child screens first: their views go back to the screens that own them (and die with
    // them), so that deleting this page's own views below never takes one of theirs along.
    IOUtilities::empty(this);
    // A view taken out of the tree belongs to nobody: this page built them, this page deletes them.
    const auto deleteView = [](kit::View *view) {
        if (!view)
            return;
        view->removeFromSuperview();
        delete view;
    };
    // On the way to the next page the number has already been raised, so 1 means that the page
    // being unloaded is the first one.
    if (ControllerManager::sharedManager().getCurrentPage() == 1) {
        // The first page stays at the bottom of the stack with its background.
        deleteView(viewLivesWrapper_);
        deleteView(viewContainer_);
    } else {
        // A copy of the list, as each deletion changes the view's own list while the loop walks
        // it.
        const std::vector<kit::View *> subviews = view()->subviews();
        for (kit::View *subview : subviews)
            deleteView(subview);
    }
    // The views behind these pointers have just been deleted. Clearing them lets the null tests in
    // the progress and audio methods work on an unloaded page.
    livesImageViews_.clear();
    viewContainer_ = nullptr;
    progressView_ = nullptr;
    viewAudioProgress_ = nullptr;
}

// ---- Keyboard ----

void MainLessonViewController::keyboardWillShow(const QVariantMap &info)
{
    const double duration = info.value(kit::Keyboard::AnimationDurationKey).toDouble();
    const QRectF keyboard = info.value(kit::Keyboard::FrameEndKey).toRectF();
    const double lessonTop = lessonView_ ? lessonView_->frame().top() : 0;
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    QPointer<MainLessonViewController> self(this);
    kit::View::animateWithDuration(duration, [self, keyboard, lessonTop, gap] {
        if (!self)
            return;
        // Starts from the saved frame and not the current one, so a repeated notification does not
        // push the page up twice.
        QRectF frame = self->originalViewFrame_;
        frame.moveTop(self->originalViewFrame_.top() - lessonTop);
        self->view()->setFrame(frame);
        QRectF button = self->originalContinueButtonFrame_;
        // The button moves up with the page, so lessonTop is added back. With the keyboard at 300,
        // lessonTop 72, height 44 and gap 10 it is placed at 318, seen at 318 - 72 = 246, and ends
        // at 290, ten above the keyboard.
        button.moveTop(keyboard.top() + lessonTop - button.height() - gap);
        self->buttonContinue_->setFrame(button);
    });
}

void MainLessonViewController::keyboardWillHide(const QVariantMap &info)
{
    const double duration = info.value(kit::Keyboard::AnimationDurationKey).toDouble();
    QPointer<MainLessonViewController> self(this);
    kit::View::animateWithDuration(duration, [self] {
        if (!self)
            return;
        // Both frames go back to the saved values, so nothing has to be worked out from the
        // keyboard's size.
        self->view()->setFrame(self->originalViewFrame_);
        self->buttonContinue_->setFrame(self->originalContinueButtonFrame_);
    });
}

// ---- Audio ----

void MainLessonViewController::playIAPAudio(const QString &name)
{
    // The running clip is stopped before the base class starts the new one. The bar follows the
    // clip's known length and not the player, so it is started at the same moment.
    AudioMng::sharedInstance().stopAudio();
    SuperViewController::playIAPAudio(name);
    if (viewAudioProgress_)
        viewAudioProgress_->animateProgressWithDuration(audioDurationIAP(name));
}

void MainLessonViewController::playIAPAudio(const QString &name, int speedCode)
{
    AudioMng::sharedInstance().stopAudio();
    SuperViewController::playIAPAudio(name, speedCode);
    // The length is asked for with the same speed code, so that bar and clip end together.
    if (viewAudioProgress_)
        viewAudioProgress_->animateProgressWithDuration(audioDurationIAP(name, speedCode));
}

void MainLessonViewController::playIAPAudioWithSpeed(const QString &name, float speed)
{
    SuperViewController::playIAPAudioWithSpeed(name, speed);
    // A clip of 6 seconds at speed 0.5 takes 12 seconds. A speed of zero or less leaves the bar
    // alone and avoids the division.
    if (viewAudioProgress_ && speed > 0)
        viewAudioProgress_->animateProgressWithDuration(audioDurationIAP(name) / speed);
}

void MainLessonViewController::playMotherAudioWithName(const QString &name)
{
    SuperViewController::playMotherAudioWithName(name);
    if (viewAudioProgress_)
        viewAudioProgress_->animateProgressWithDuration(motherAudioDuration(name));
}

// ---- The button ----

void MainLessonViewController::enableBtnCheck(bool enable)
{
    buttonContinue_->setAlpha(enable ? 1 : continueButtonDisabledAlpha_);
    buttonContinue_->setEnabled(enable);
}

void MainLessonViewController::enableBtnContinue(bool enable)
{
    // Decides what the next tap does in onContinueTap: false evaluates the answer, true leaves the
    // page. The title becomes Continue in either case.
    showTooltip_ = enable;
    setButtonTextContinue();
}

// Lets an exercise move on by itself along the path of a tap, including the guard against leaving
// twice.
void MainLessonViewController::continueQuiz() { onContinueTap(buttonContinue_); }

void MainLessonViewController::setButtonTextCheck() { KVXUtilities::setNormalLocalizedText(buttonContinue_, QStringLiteral("MAINLESSON_UI_CHECK")); }

void MainLessonViewController::setButtonTextContinue()
{
    KVXUtilities::setNormalLocalizedText(buttonContinue_, QStringLiteral("MAINLESSON_UI_CONTINUE"));
}

void MainLessonViewController::onContinueTap(kit::Button *)
{
    // A Continue that reaches a page already continued (a tap racing an exercise's own
    // continueQuiz) would skip a page or complete the lesson twice.
    if (quizDone_)
        return;
    // Hidden for the time of the evaluation, so it cannot be tapped again; checkCompleted brings
    // it back.
    buttonContinue_->setHidden(true);
    hideSpeechBubble();
    if (!lessonViewController_) {
        Util::logFlurryEventFromMethod(QStringLiteral("onContinueTap:"), Util::Reporter(this));
    } else if (!showTooltip_) {
        // Switched before the evaluation starts, so a continueQuiz coming from within it already
        // counts as the second tap.
        enableBtnContinue(true);
        QPointer<MainLessonViewController> self(this);
        // The exercise may answer after the page has gone; it then gets -1, the value
        // checkCompleted uses when it ends early.
        lessonViewController_->evaluateUserInput([self](bool correct) { return self ? self->checkCompleted(correct) : -1.0f; });
        return;
    }
    quizDone_ = true;
    ControllerManager &manager = ControllerManager::sharedManager();
    // With five quizzes the last page is number 4, and leaving it completes the lesson instead of
    // presenting another page.
    if (manager.getCurrentPage() >= manager.getQuizList().size() - 1) {
        goLessonComplete();
        return;
    }
    QPointer<MainLessonViewController> self(this);
    kit::after(kNextPageDelay, [self] {
        if (self)
            self->loadNextLessonViewController();
    }, this);
}

// Called by the exercise with its verdict. Takes the life, updates title, assistant, sounds and
// stars, shows Continue, and returns how many seconds the feedback lasts, or -1 when it ends
// early.
float MainLessonViewController::checkCompleted(bool correct)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    AudioMng &audio = AudioMng::sharedInstance();
    // The life goes first, because the fail test and the choice of star below read the reduced
    // counts.
    if (!correct)
        manager.decrementLives();
    lessonViewController_->setIsCorrectAnswer(correct);
    const bool tolerated = correct && lessonViewController_->getTolerance();
    // An index into the title texts of updateTitleLabelForComparison: 0 wrong, 1 accepted with
    // tolerance, 2 fully right.
    const int outcome = !correct ? 0 : tolerated ? 1 : 2;
    IOUtilities::transitionWithImage(imageViewAssistant_.data(),
                                     imageNamed(QStringLiteral("assistant_") + (correct ? QStringLiteral("happy") : QStringLiteral("sad"))));
    updateTitleLabelForComparison(outcome);

    float feedback = 0;
    if (correct) {
        audio.playSoundEffect(kCorrectSound);
        feedback = audio.getAudioDuration(kCorrectSound);
    } else if (!ABTestingManager::sharedManager().isActiveABTestWithId(kUnlimitedHeartsABTest) && manager.currentLivesCount() <= 0
               && !isTutorial()) {
        // The fail screen takes over without a wrong sound and without Continue. The tutorial and
        // the test with unlimited hearts never get here and go on at zero lives.
        showLessonFail();
        return -1;
    } else {
        audio.playSoundEffect(kWrongSound);
        const float wrong = audio.getAudioDuration(kWrongSound);
        // The alert starts half a second after the wrong sound ends. With sounds of 1 and 2
        // seconds, the feedback below comes to 1 + 0.5 + 2 = 3.5 seconds.
        audio.playAudioEffect(kAlertSound, wrong + 0.5f);
        // Below three lives the loss shows on the first star, in thirds. Otherwise the reduced
        // count points at the star that goes out: with two still shown, index 2 is the third star.
        const int index = manager.currentLivesCount() < 3 ? 0 : manager.currentShownLivesCount();
        if (index < 0 || index >= livesImageViews_.size())
            return -1;
        showWrongAnswerStar(wrong);
        feedback = wrong + 0.5f + audio.getAudioDuration(kAlertSound);
    }

    buttonContinue_->setHidden(false);
    startContinuePulse();
    // An exercise that continues by itself keeps the button visible but disabled after a fully
    // right answer; a tolerated one still waits for the tap.
    if (correct && !tolerated && lessonViewController_->isAutoContinueQuizActive())
        KVXUtilities::setEnabled(buttonContinue_, false, false);
    // With the preference off the sound lengths do not count, and the exercise gets a short fixed
    // time.
    return PreferencesManager::sharedManager().isActivePreferenceWithId(kSoundEffectsPreference) ? feedback : 0.3f;
}

void MainLessonViewController::showWrongAnswerStar(double wrongSoundSeconds)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    const int lives = manager.currentLivesCount();
    // The first star stands for the last three lives: 2 shows two thirds, anything lower one
    // third. The image changes only after the wrong sound, and the weak pointer covers a page
    // unloaded by then.
    if (lives < 3) {
        QPointer<kit::ImageView> first = livesImageViews_.first();
        const QString name = lives == 2 ? QStringLiteral("star_on_2_thirds") : QStringLiteral("star_on_1_third");
        kit::after(wrongSoundSeconds, [first, name] {
            if (!first)
                return;
            kit::ImageView *star = first;
            IOUtilities::transitionWithDuration(star, 0.6, [star, name] { star->setImage(imageNamed(name)); });
        }, this);
        return;
    }
    // Relies on checkCompleted having tested this same index against the list.
    kit::ImageView *star = livesImageViews_.at(manager.currentShownLivesCount());
    star->setImage(imageNamed(QStringLiteral("star_off")));
    // The real star is already off. A lit copy on top of it waits for the sound, grows to 1.2,
    // shrinks to 0.1 and is discarded, so the star seems to leave its place.
    auto *leaving = new kit::ImageView(star->frame());
    leaving->setImage(imageNamed(QStringLiteral("star_on")));
    viewLivesWrapper_->addSubview(leaving);
    QPointer<kit::ImageView> guard(leaving);
    kit::View::animateWithDuration(0.6, wrongSoundSeconds, kit::AnimationOption::CurveEaseIn,
                                   [leaving] { leaving->setTransform(QTransform::fromScale(1.2, 1.2)); }, [guard](bool) {
        if (!guard)
            return;
        kit::ImageView *shrinking = guard;
        kit::View::animateWithDuration(0.15, 0, kit::AnimationOption::CurveEaseIn,
                                       [shrinking] { shrinking->setTransform(QTransform::fromScale(0.1, 0.1)); }, [guard](bool) { IOUtilities::discard(guard); });
    });
}

void MainLessonViewController::startContinuePulse()
{
    QPointer<kit::Button> button = buttonContinue_;
    kit::after(3, [button] {
        if (!button)
            return;
        kit::Button *pulsing = button;
        // The animation has a delay of 3 seconds on top of the 3 waited above, so the pulse begins
        // about 6 seconds after the check. AllowUserInteraction keeps the button tappable while it
        // repeats.
        kit::View::animateWithDuration(0.6, 3,
                                       kit::AnimationOption::Repeat | kit::AnimationOption::Autoreverse
                                           | kit::AnimationOption::AllowUserInteraction,
                                       [pulsing] { pulsing->setTransform(QTransform::fromScale(0.95, 0.95)); });
    }, this);
}

// Index 0 with 2 lives and 1 shown gives star_on_2_thirds; index 2 with 2 shown gives star_off.
// Only the first star is ever split into thirds.
QString MainLessonViewController::starImageName(int index, int lives, int shownLives)
{
    QString name = QStringLiteral("star_") + (index < shownLives ? QStringLiteral("on") : QStringLiteral("off"));
    if (index == 0 && lives == 2)
        name += QStringLiteral("_2_thirds");
    else if (index == 0 && lives == 1)
        name += QStringLiteral("_1_third");
    return name;
}

void MainLessonViewController::loadLivesImageViews()
{
    ControllerManager &manager = ControllerManager::sharedManager();
    const double s = IOUtilitiesGlobals::getValueByDeviceForPad(38, 26);
    const double g = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    const QRectF bounds = viewLivesWrapper_->bounds();
    for (int i = 0; i < 3; ++i) {
        // Centres the row of three in the wrapper. In a width of 100 with s = 26 and g = 10 the
        // row is 98 wide, so the stars start at 1, 37 and 73.
        auto *star = new kit::ImageView(QRectF((bounds.width() - (3 * s + 2 * g)) / 2 + i * (s + g), (bounds.height() - s) / 2, s, s));
        star->setImage(imageNamed(starImageName(i, manager.currentLivesCount(), manager.currentShownLivesCount())));
        viewLivesWrapper_->addSubview(star);
        livesImageViews_ << star;
    }
}

void MainLessonViewController::pulseLastLife()
{
    // The tag sits on the wrapper of the lives, so the row pulses as a whole.
    KVXUtilities::pulseForever(view()->viewWithTag(kLastLifeTag), 0.7, 0.5);
}

void MainLessonViewController::hideSpeechBubble()
{
    if (!speechBubbleView_)
        return;
    kit::View *bubble = speechBubbleView_;
    // Fades the bubble while tilting it by 30 degrees; it stays in the header, unseen.
    kit::View::animateWithDuration(0.3, [bubble] {
        bubble->setAlpha(0);
        bubble->setTransform(QTransform().rotateRadians(M_PI / 6));
    });
}

void MainLessonViewController::updateTitleLabelForComparison(int outcome, const QString &text)
{
    if (!defaultLabelTitle_)
        return;
    static const char *const keys[] = {"LESSON_CHECK_FAIL", "LESSON_ALMOST_CORRECT", "Match"};
    // A text that is not null wins, even an empty one. The outcome is clamped, so an odd value
    // still picks one of the three keys.
    const QString shown = !text.isNull() ? text : MultiLang::localizedStringForKey(QString::fromLatin1(keys[std::clamp(outcome, 0, 2)]));
    DefaultLabel *label = defaultLabelTitle_;
    IOUtilities::swapContentShrinkingToLeftEdge(label, [label, shown] { label->setText(shown); });
}

// ---- The end of a lesson ----

namespace {

// Held only while the hooks are copied or replaced; the hooks themselves run outside the lock and
// may take their time.
QMutex gPeriodicEndLock;
MainLessonViewController::PeriodicLessonEnd &periodicEnd()
{
    // Built on first use, so the hooks can be set at any point of the start-up.
    static MainLessonViewController::PeriodicLessonEnd end;
    return end;
}

} // namespace

// Supplies the periodic lessons' result screen and the function that marks them completed. A new
// value replaces both hooks together.
void MainLessonViewController::setPeriodicLessonEnd(PeriodicLessonEnd end)
{
    QMutexLocker lock(&gPeriodicEndLock);
    periodicEnd() = std::move(end);
}

void MainLessonViewController::goLessonComplete()
{
    ControllerManager &manager = ControllerManager::sharedManager();
    manager.enableMic();
    PeriodicLessonEnd periodic;
    {
        QMutexLocker lock(&gPeriodicEndLock);
        // Copied under the lock, so a later replacement does not change the hooks halfway through
        // this ending.
        periodic = periodicEnd();
    }
    const bool isPeriodic = manager.isPeriodicLesson();
    std::shared_ptr<LessonCompleteViewController> result;
    if (isPeriodic) {
        // Either hook may be empty. Without this one there is no result screen, yet the lesson is
        // still marked as completed below.
        if (periodic.makeCompleteScreen)
            result = periodic.makeCompleteScreen();
    } else {
        auto main = std::make_shared<MainLessonCompleteViewController>();
        main->setScreenSource(isTutorial() ? 1 : 0);
        result = main;
    }
    // The stars earned are the lives still shown. Both numbers are read once, so the result screen
    // and the stored completion agree.
    const int stars = manager.currentShownLivesCount();
    const int score = manager.getCurrentLessonScore();
    {
        // The points, the completion and the attempt's result go to the database together: an
        // app that ends before the result screen has played keeps all of them, and its next sync
        // sends the attempt finished, so the server does not count the lesson as only started.
        ZivSQLiteHelper::Transaction transaction;
        if (result) {
            result->setCategoryLessonId(getCategoryId(), getLessonId(), true);
            result->setPlusScore(score);
            result->setPresentedViewControllerDelegate(presentedDelegate_);
            result->setStars(stars);
            result->setScore(score);
        }
        // The tutorial stores no completion of its own; its result screen still stores the
        // attempt.
        if (!isTutorial()) {
            if (isPeriodic) {
                if (result)
                    result->setPeriodicLessonDate(periodicLessonDate_);
                if (periodic.setCompletedLessonWithType)
                    periodic.setCompletedLessonWithType(manager.periodicLessonType());
            } else {
                GameScore::setLessonComplete(getLessonId(), stars);
            }
        }
        // Last inside the transaction, when score, stars and date have all been handed to the
        // result.
        if (result)
            result->storeAttempt();
        // A failed commit does not hold the learner back: it is logged, the caches are dropped,
        // and the result screen still follows.
        if (!transaction.commit()) {
            qWarning("MainLessonViewController: the end of lesson %d was not stored", getLessonId());
            // The completion caches took what the rolled-back writes said: they read again.
            CacheManager &caches = CacheManager::sharedManager();
            caches.invalidateCompletedLessonsCache();
            caches.invalidateCategoryCompletionCache();
            caches.invalidateCompletedDailyLessonsCache();
        }
    }
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (!result) {
        qWarning("MainLessonViewController: no result screen for this lesson");
        return;
    }
    QPointer<MainLessonViewController> self(this);
    // As between two pages, this one keeps its views until the new screen has covered it.
    presentViewController(result, true, [self] {
        if (self)
            self->unloadViews();
    });
}

void MainLessonViewController::showLessonFail()
{
    TimeSpentManager::sharedTimeSpentManager().stop();
    ControllerManager::sharedManager().addController(std::static_pointer_cast<kit::ViewController>(shared_from_this()));
    // The fail screen is laid over this page, and restartLesson later finds its root by tag in
    // this page's view.
    LessonFailViewController::showOver(*this, getCategoryId(), getLessonId());
}

void MainLessonViewController::onClickQuit(kit::Button *)
{
    const std::shared_ptr<kit::AlertView> alert = makeQuitAlert();
    QPointer<MainLessonViewController> self(this);
    // The handler is stored in the alert itself; a strong pointer there would keep the alert alive
    // in a cycle.
    std::weak_ptr<kit::AlertView> weak = alert;
    alert->setClickedHandler([self, weak](int index) {
        const std::shared_ptr<kit::AlertView> shown = weak.lock();
        if (self && shown && shown->tag() == 0)
            self->quitAlertAnswered(index);
    });
    alert->show();
}

void MainLessonViewController::quitAlertAnswered(int buttonIndex)
{
    // Only button 1 confirms; any other answer leaves the lesson running.
    if (buttonIndex != 1)
        return;
    AudioMng &audio = AudioMng::sharedInstance();
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    ControllerManager &manager = ControllerManager::sharedManager();
    audio.stopAudio();
    time.stop();
    manager.removeAllObjectsFromStack(QStringLiteral("P"));
    manager.removeAllObjectsFromStack(QStringLiteral("Q"));
    manager.enableMic();
    // Told before the controllers are removed, while this page is still held.
    if (presentedDelegate_)
        presentedDelegate_->viewWillDismissWithState(0);
    // The attempt is taken before unwinding releases the pages.
    const std::shared_ptr<LearningUnitLog> attempt = manager.currentLearningUnitLog();
    const float seconds = time.getLessonTimeSpent();
    manager.removeControllers();
    // An empty block, so that a clip ending late does not call back into a page that has been
    // left.
    audio.setAudioAtPathCompletionBlock({});
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (attempt) {
        attempt->setTimeSpent(seconds);
        // Quitting closes the attempt as well. It is saved before it is sent, so the stored copy
        // already has the final time.
        attempt->setFinished(true);
        attempt->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(attempt);
    }
    // The closed attempt stops being the current one, and later time reports no longer reach it
    // through the manager.
    manager.setCurrentLearningUnitLog(nullptr);
}

void MainLessonViewController::restartLesson()
{
    if (kit::View *fail = view()->viewWithTag(LessonFailViewController::kRootTag))
        fail->removeFromSuperview();
    ControllerManager &manager = ControllerManager::sharedManager();
    // Lives and page are reset before the reload because the new container reads both while
    // loading. The quiz list stays, so the same quizzes come again, and page 0 brings back the
    // opening animation.
    manager.resetLives();
    manager.setCurrentPage(0);
    reloadLesson();
}

void MainLessonViewController::reloadLesson()
{
    // Set before the new container loads; its viewDidLoad takes the mark down again.
    ControllerManager::sharedManager().setReloaded(true);
    // This page keeps its views.
    presentFollowingContainer({});
}
