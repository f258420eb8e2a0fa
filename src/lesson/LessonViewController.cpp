/*
 * Gives an exercise page what surrounds its question: the header row with the phonetic switch, the
 * problem report button, word audio, and the entrance and exit of its cards. The switch and the
 * report button stand on the parent's view when there is one, so they are taken off separately
 * when the page leaves its parent. Loading reads the preferences and builds these controls;
 * evaluateUserInput then marks the question as done and reveals the report button, and
 * scheduleAutoContinue moves the container on. Word timing is handed to a helper object the page
 * owns. Delayed steps go through guarded pointers, since the page or a card may be gone when they
 * run.
 */
#include "lesson/LessonViewController.h"

#include "lesson/MainLessonViewController.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "lesson/SolutionWordSpans.h"

#include "server/ABTestingManager.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "settings/records/BugReport.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/services/CrashReporter.h"
#include "kit/text/Keyboard.h"

#include <QMutex>

namespace {

// Shorter than kShowLength, so the next card starts 0.44 - 0.32 = 0.12 seconds before the previous
// one has settled.
constexpr double kShowStagger = 0.32;
// The sum of showView's two steps, 0.28 + 0.16. hideViews also uses it for its shrinking, which
// has the same two lengths; change them together.
constexpr double kShowLength = 0.44;
// The sum of hideView's two steps, 0.4 + 0.16.
constexpr double kHideLength = 0.56;

// The preferences of the learner that the exercises read.
constexpr int kAutoPlayAudioPreference = 1;
constexpr int kAutoContinuePreference = 2;
// The one-time hint on the phonetic button.
constexpr int kAlphabetCoachMark = 1;
// The options' light blue is nearly opaque: their white texts keep a contrast of 4.5:1 or more over
// any background picture, a white one included.
constexpr double kNormalOptionAlpha = 0.9;
// The header's shade under the white instruction the page writes there: dark enough for 4.5:1 over
// the lightest lesson background, still letting the picture show through.
const QColor kHeaderShade(0, 0, 0, 120);

// Guards the one form presenter shared by every page; hold it for any access to formPresenter().
QMutex gPresenterLock;
LessonViewController::BugReportFormPresenter &formPresenter()
{
    static LessonViewController::BugReportFormPresenter presenter;
    return presenter;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QTransform scaled(double factor) { return QTransform::fromScale(factor, factor); }

} // namespace

// The word span helper receives a reference to this page and is owned by it, so it does not
// outlive the page.
LessonViewController::LessonViewController()
    : abTestingManager_(&ABTestingManager::sharedManager())
    , controllerManager_(&ControllerManager::sharedManager())
    , preferencesManager_(&PreferencesManager::sharedManager())
    , normalOptionColor_(withAlpha(KVXUtilities::getLightBlueColor(), kNormalOptionAlpha))
    , selectedOptionColor_(KVXUtilities::getLightBlueColor())
    , correctAnswerTextColor_(KVXUtilities::getGreenColor())
    , correctAnswerBackgroundColor_(KVXUtilities::getVeryDarkGreenColor())
    , almostAnswerColor_(KVXUtilities::getOrangeColor())
    , wrongAnswerTextColor_(KVXUtilities::getDarkRedColor())
    , wrongAnswerBackgroundColor_(KVXUtilities::getVeryDarkRedColor())
    , wordSpans_(std::make_unique<SolutionWordSpans>(*this))
{
}

// The keyboard observers capture a bare `this`, so they must be gone before the object is; this
// covers a page destroyed without viewWillDisappear.
LessonViewController::~LessonViewController() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

// Null when the page has no parent or stands in another kind of container, so callers check it.
MainLessonViewController *LessonViewController::mainLessonViewController() const
{
    return qobject_cast<MainLessonViewController *>(parentViewController());
}

// Does not load the page's own view just to answer: without a parent and before loading it returns
// null. The calls made from viewDidLoad can rely on a view.
kit::View *LessonViewController::hostView()
{
    if (kit::ViewController *container = parentViewController())
        return container->view();
    return isViewLoaded() ? view() : nullptr;
}

void LessonViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    // An exercise lays out its texts, words and tokens in the direction of each one's language,
    // whatever the interface's direction; only the page's place follows the interface.
    view()->setSemanticContentAttribute(kit::View::SemanticContentAttribute::ForceLeftToRight);
    kit::CrashReporter::shared().leaveBreadcrumb(
        QStringLiteral("category '%1' > lesson '%2'").arg(getCategoryId()).arg(getLessonId()));
    setUpdateDataOnAppear(false);
    autoPlayAudio_ = preferencesManager_->isActivePreferenceWithId(kAutoPlayAudioPreference);
    autoContinueQuiz_ = preferencesManager_->isActivePreferenceWithId(kAutoContinuePreference);
    registerForKeyboardNotifications();
    keyboardShown_ = false;
    // The switch needs a target language with a phonetic form and is left out of the introductory
    // tutorial.
    shouldShowPhonetic_ = ControllerManager::targetHasPhonetic() && !controllerManager_->isTutorialIntro();
    if (shouldShowPhonetic_)
        makePhoneticButton();
    // Has to follow makePhoneticButton, because it moves the switch and fits the title into what
    // is left beside it.
    layOutHeaderRow();
    makeBugReportButton();
}

void LessonViewController::didMoveToParentViewController(kit::ViewController *parent)
{
    SuperViewController::didMoveToParentViewController(parent);
    if (parent)
        return;
    // They stood on the container's view; taken off it, they are nobody's.
    for (kit::Button *button : {phoneticButton_.data(), bugReportButton_.data()})
        IOUtilities::discard(button);
}

void LessonViewController::makePhoneticButton()
{
    kit::View *host = hostView();
    const QString tag = MultiLang::getTargetLanguageShortDesc();
    const QString suffix = IOUtilitiesGlobals::isPad() ? QStringLiteral("_ipad") : QString();
    // The 3.5-inch phone's header row leaves the instruction room only beside a smaller switch.
    const QSizeF size = IOUtilitiesGlobals::isPad() ? QSizeF(100, 60) : IOUtilitiesGlobals::isPhone4() ? QSizeF(45, 30) : QSizeF(60, 40);
    // Picture names join tag, state and device: for a tag xx on a pad, the unselected picture is
    // phonetic_xx_2_ipad and the selected one phonetic_xx_1_ipad. A picture of another size is
    // scaled to the button.
    const auto picture = [&](const char *state) {
        const kit::Image image = kit::Image::named(QStringLiteral("phonetic_%1_%2%3").arg(tag, QLatin1String(state), suffix));
        return image.size() == size ? image : IOUtilities::getImageScaledToSize(image, size);
    };
    kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
    button->setImage(picture("2"), kit::Control::Normal);
    button->setImage(picture("1"), kit::Control::Selected);
    const double width = size.width();
    const double height = size.height();
    const double y = IOUtilitiesGlobals::getValueByDeviceForPad(-4, 2);
    // A first place at the right edge: with a host 320 wide and a switch of 60, x is 320 - 60 - 5
    // = 255. layOutHeaderRow moves it beside the stars when it finds any.
    button->setFrame(QRectF(host->bounds().width() - width - 5, y, width, height));
    button->addTarget(this, [this](kit::Control *) { phonetic(); }, kit::Control::TouchUpInside);
    // The phonetic state lives in ControllerManager, not in the page, so a new page opens with the
    // learner's last choice.
    button->setSelected(isPhonetic());
    host->addSubview(button);
    phoneticButton_ = button;
}

// Fills the row from right to left: stars, then switch, then title. With the stars starting at 250
// and a gap of 8, a switch 60 wide takes 182 to 242 and the title may reach 174.
void LessonViewController::layOutHeaderRow()
{
    MainLessonViewController *container = mainLessonViewController();
    if (!container)
        return;
    if (kit::View *header = container->headerBlur())
        header->setBackgroundColor(kHeaderShade);
    DefaultLabel *title = container->defaultLabelTitle();
    kit::View *row = title ? title->superview() : nullptr;
    if (!row)
        return;
    // The stars as drawn (the pictures in the lives' area), in the row's coordinates; a container
    // without lives (the first-run tutorial's) keeps its row as it is.
    kit::View *lives = container->viewLivesWrapper();
    // Starts as a null rectangle, and uniting that with a star's gives just the star's. It
    // therefore stays empty when no picture is visible.
    QRectF stars;
    if (lives)
        for (kit::View *star : lives->subviews())
            if (qobject_cast<kit::ImageView *>(star) && !star->isHidden())
                stars |= star->convertRect(star->bounds(), row);
    // Without visible stars there is nothing to align to, so the switch and the title keep their
    // places.
    if (stars.isEmpty())
        return;
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(12, 8);
    double end = stars.left() - gap;
    // The switch is a subview of the host, not of the row, so the place worked out in the row's
    // coordinates is converted before it is set.
    if (phoneticButton_ && phoneticButton_->superview()) {
        kit::View *host = phoneticButton_->superview();
        QRectF toggle(QPointF(), phoneticButton_->frame().size());
        toggle.moveRight(end);
        toggle.moveTop(stars.center().y() - toggle.height() / 2);
        phoneticButton_->setFrame(row->convertRect(toggle, host));
        end = toggle.left() - gap;
    }
    // The title is only ever narrowed, its left edge staying put. If that edge already lies beyond
    // the limit, the width becomes 0 instead of negative.
    QRectF frame = title->frame();
    if (frame.right() > end)
        frame.setRight(std::max(frame.left(), end));
    title->setFrame(frame);
    // A long instruction takes a second line before its letters shrink.
    title->setNumberOfLines(2);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumScaleFactor(0.5);
}

// Puts the button in the bottom left corner: with a screen height of 568, a side of 26 and a
// margin of 10, y is 532. It is created fully transparent and evaluateUserInput fades it in.
void LessonViewController::makeBugReportButton()
{
    const double side = IOUtilitiesGlobals::getValueByDeviceForPad(40, 26);
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    const QSizeF screen = kit::Device::screenSize();
    kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
    button->setFrame(QRectF(margin, screen.height() - side - margin, side, side));
    button->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("flag_icon_wrong"))), kit::Control::Normal);
    button->setAlpha(0);
    button->addTarget(this, [this](kit::Control *sender) { onBugReportTap(static_cast<kit::Button *>(sender)); },
                      kit::Control::TouchUpInside);
    hostView()->addSubview(button);
    bugReportButton_ = button;
}

void LessonViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // An appearance without animation does not bring up the hint.
    if (animated && shouldShowPhonetic_)
        showPhoneticCoachMark();
}

void LessonViewController::showPhoneticCoachMark()
{
    CoachMark coachMark = CoachMark::getCoachMarkById(kAlphabetCoachMark);
    if (coachMark.done() || !phoneticButton_)
        return;
    CoachMarkView *hint = CoachMarkView::view();
    hint->setCoachMarkType(CoachMarkView::Tap);
    hint->setTargetView(phoneticButton_);
    hint->setTargetDescription(MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_ALPHABET")));
    hostView()->addSubview(hint);
    QPointer<CoachMarkView> guard(hint);
    QPointer<LessonViewController> self(this);
    // The record is captured by value, and the lambda is mutable so that it can change and save
    // its own copy. If the hint view is already gone, the record is not marked and the hint can
    // come up again.
    hint->showWithDelay(0, {}, {}, [guard, self, coachMark](bool) mutable {
        if (!guard)
            return;
        guard->hideWithCompletion([guard] { IOUtilities::discard(guard); });
        // Finishing the hint also presses the switch for the learner, through the same event as a
        // real tap.
        if (self && self->phoneticButton_)
            self->phoneticButton_->sendActionsForControlEvents(kit::Control::TouchUpInside);
        coachMark.setDone(true);
        coachMark.saveObject();
    });
}

// Ends the keyboard observation that viewDidLoad started; keyboardShown_ keeps its last value from
// then on.
void LessonViewController::viewWillDisappear(bool animated)
{
    SuperViewController::viewWillDisappear(animated);
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// The completion is not called here, so whoever needs it run has to do that beyond this step.
void LessonViewController::evaluateUserInput(CheckCompletion)
{
    quizCompleted_ = true;
    if (bugReportButton_)
        IOUtilities::fadeIn(bugReportButton_);
}

void LessonViewController::scheduleAutoContinue()
{
    QPointer<LessonViewController> self(this);
    kit::after(kAutoContinueDelay, [self] {
        MainLessonViewController *container = self ? self->mainLessonViewController() : nullptr;
        if (!container)
            return;
        // While the report form is open the lesson must not move on beneath it. The continue
        // button is enabled instead, and the learner goes on by hand.
        if (self->isBugReportOpen())
            KVXUtilities::setEnabled(container->buttonContinue(), true, false);
        else
            container->continueQuiz();
    }, this);
}

bool LessonViewController::isPhonetic() const { return ControllerManager::isPhonetic(); }

// Sets the button and the shared state together, so the picture shown matches what isPhonetic()
// returns.
void LessonViewController::setPhonetic(bool phonetic)
{
    if (phoneticButton_)
        phoneticButton_->setSelected(phonetic);
    ControllerManager::setPhonetic(phonetic);
}

// The two notifications are not symmetric: the flag turns true once the keyboard is fully shown
// and false as soon as it starts to hide.
void LessonViewController::registerForKeyboardNotifications()
{
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::DidShowNotification, [this](const kit::Notification &) { keyboardWasShown(); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &) { keyboardWillBeHidden(); });
}

void LessonViewController::keyboardWasShown() { keyboardShown_ = true; }

void LessonViewController::keyboardWillBeHidden() { keyboardShown_ = false; }

// ---- Bug report ----

void LessonViewController::setBugReportFormPresenter(BugReportFormPresenter presenter)
{
    QMutexLocker lock(&gPresenterLock);
    formPresenter() = std::move(presenter);
}

// Origin is 1 in the introductory tutorial, which is tested first, the periodic lesson's screen
// source in such a lesson, and 0 otherwise.
BugReport LessonViewController::makeBugReport()
{
    int origin = 0;
    if (controllerManager_->isTutorialIntro())
        origin = 1;
    else if (controllerManager_->isPeriodicLesson())
        origin = Util::getPeriodicLessonScreenSourceForType(controllerManager_->periodicLessonType());
    // Empty parts are dropped and so are entries holding the database's null text: "a,,b" gives a
    // and b.
    QStringList alternatives = quizItem_.value(QStringLiteral("other_word_list")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    alternatives.removeAll(sqlNullText());

    UserManager &users = UserManager::sharedManager();
    BugReport report;
    report.setAppVersion(Util::getAppVersion());
    report.setAppBuild(Util::getAppBuild());
    report.setOsVersion(Util::getSystemVersion());
    report.setMotherLanguage(int(MultiLang::getMotherLanguage()));
    report.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    report.setDifficultyLevel(users.getDifficultyLevel());
    report.setScore(users.getTotalScore());
    report.setTimeSpent(TimeSpentManager::getTotalTimeSpent());
    report.setCorrectAnswer(correctAnswer_);
    const std::optional<SQLRow> category = MultiLang::localizedCategoryItem(1, getCategoryId());
    report.setCategoryName(category ? category->value(QStringLiteral("name")) : QString());
    report.setCategoryId(getCategoryId());
    report.setLessonId(getLessonId());
    // Origin 3 selects type 1; every other origin, an ordinary lesson's 0 included, asks with type
    // 0.
    report.setPeriodicLessonId(Util::getPeriodicLessonDatabaseIdWithType(origin == 3 ? 1 : 0));
    report.setQuizId(quizItem_.value(QStringLiteral("id")).toInt());
    report.setQuizType(quizType_);
    report.setQuizReversed(quizReversed_);
    report.setWordId(quizItem_.value(QStringLiteral("word_id")).toInt());
    report.setAlternatives(alternatives);
    report.setOrigin(origin);
    report.setAnswer(answer_);
    // Taken while the report is being made, before the form is presented, so the picture shows the
    // exercise and not the form.
    if (kit::View *host = hostView())
        report.setScreenshot(Util::getScreenshotOfView(host));
    return report;
}

void LessonViewController::onBugReportTap(kit::Button *)
{
    // Raised first, so that a pending automatic continue finds it set and leaves the lesson where
    // it is.
    bugReportOpen_ = true;
    const BugReport report = makeBugReport();
    BugReportFormPresenter presenter;
    {
        // The presenter is copied under the lock and called after its release. The mutex is not
        // recursive, so a presenter that registered another one while the lock was held would
        // block forever.
        QMutexLocker lock(&gPresenterLock);
        presenter = formPresenter();
    }
    kit::ViewController *container = parentViewController();
    if (presenter && container)
        presenter(*this, *container, report);
}

// ---- Word audio ----

QString LessonViewController::getAudioPathForWordId(int wordId, int language)
{
    // An empty path means there is no audio: no resource row, an empty field, or the null text.
    // Otherwise the file name follows the language's folder, for example lesson_xx/word.mp3.
    const std::optional<SQLRow> resource = MultiLang::getWSResourceItem(wordId);
    if (!resource)
        return QString();
    const QString audio = resource->value(QStringLiteral("audio"));
    if (audio.isEmpty() || audio == sqlNullText())
        return QString();
    return QStringLiteral("lesson_%1/%2").arg(MultiLang::getLanguageShortDesc(language), audio);
}

QString LessonViewController::getTargetAudioPath(int wordId) { return getAudioPathForWordId(wordId, int(MultiLang::getTargetLanguage())); }

QString LessonViewController::getMotherAudioPath(int wordId) { return getAudioPathForWordId(wordId, int(MultiLang::getMotherLanguage())); }

// Plays two words in a row by chaining hooks: the end of the mother word starts the target word,
// and the end of that one runs the completion.
void LessonViewController::playMotherAndTargetAudioForWordId(int wordId, SuperViewController *player, Completion completion)
{
    if (!player)
        return;
    const QString mother = getMotherAudioPath(wordId);
    const QString target = getTargetAudioPath(wordId);
    player->playMotherAudioWithName(mother);
    QPointer<SuperViewController> guard(player);
    // Runs once: the hook is taken off as it runs, so later audio does not play the word again.
    AudioMng::sharedInstance().setAudioAtPathCompletionBlock([guard, target, completion] {
        AudioMng &audio = AudioMng::sharedInstance();
        audio.setAudioAtPathCompletionBlock({});
        // With the player gone the chain stops here: the target word is not played and the
        // completion does not run.
        if (!guard)
            return;
        guard->playIAPAudio(target);
        // Handed over only at this point, so the end of the mother word cannot trigger it.
        audio.setAudioAtPathFinishBlock(completion);
    });
}

// ---- Word-timed solution audio ----

QString LessonViewController::solutionAudioFilePath() const { return wordSpans_->solutionAudioFilePath(); }

void LessonViewController::setSolutionAudioFilePath(const QString &path) { wordSpans_->setSolutionAudioFilePath(path); }

QString LessonViewController::otherAudioFilePath() const { return wordSpans_->otherAudioFilePath(); }

void LessonViewController::setOtherAudioFilePath(const QString &path) { wordSpans_->setOtherAudioFilePath(path); }

const std::optional<QList<ResultSegment>> &LessonViewController::solutionTextResultSegments() const
{
    return wordSpans_->solutionTextResultSegments();
}

const std::optional<QList<ResultSegment>> &LessonViewController::otherTextResultSegments() const
{
    return wordSpans_->otherTextResultSegments();
}

SiriFileSpeechRecognizer *LessonViewController::solutionTextSiriFileSpeechRecognizer() const
{
    return wordSpans_->solutionTextSiriFileSpeechRecognizer();
}

SiriFileSpeechRecognizer *LessonViewController::otherTextSiriFileSpeechRecognizer() const
{
    return wordSpans_->otherTextSiriFileSpeechRecognizer();
}

void LessonViewController::loadOtherTextSiriFileSPeechRecognizer() { wordSpans_->loadOtherTextSiriFileSPeechRecognizer(); }

std::optional<QList<ResultSegment>> LessonViewController::getDatabaseAudioSegmentsForWordId(qint32 wordId)
{
    return SolutionWordSpans::getDatabaseAudioSegmentsForWordId(wordId);
}

// The recognizer is passed along with the result, because the page has two of them, one for the
// solution and one for the other text.
void LessonViewController::speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result)
{
    wordSpans_->takeRecognitionResult(recognizer, result);
}

// A failed recognition leaves the spans unknown, so no word of that file plays.
void LessonViewController::speechRecognizerDidReceiveError(SpeechRecognizer *, const SpeechError &) {}

bool LessonViewController::playAudioSegmentAtIndex(qint32 index, qint32 total, qint32 learningUnitWordType)
{
    return wordSpans_->playAudioSegmentAtIndex(index, total, learningUnitWordType);
}

// ---- Entrance and exit ----

double LessonViewController::showView(kit::View *view, int index, double delay)
{
    // A null view animates nothing but still reports the usual length, so a caller's timing does
    // not change.
    if (!view)
        return kShowLength;
    // The card grows from 0.5 to 1.1 in 0.28 seconds and settles at 1 in another 0.16. Alpha is
    // only raised here, so a card that should fade in must already be transparent.
    view->setTransform(scaled(0.5));
    QPointer<LessonViewController> self(this);
    QPointer<kit::View> guard(view);
    kit::View::animateWithDuration(0.28, delay, kit::AnimationOptions(), [view] {
        view->setTransform(scaled(1.1));
        view->setAlpha(1);
    }, [self, guard, index](bool) {
        if (!guard)
            return;
        // The shadow appears once the card has reached its largest size. The index pairs a card
        // with its shadow, and a position past the end of the list or holding null is skipped.
        if (self && index < self->cardShadowLayers_.size() && self->cardShadowLayers_.at(index))
            self->cardShadowLayers_.at(index)->setOpacity(1);
        kit::View *shown = guard;
        kit::View::animateWithDuration(0.16, [shown] { shown->setTransform(QTransform()); });
    });
    return kShowLength;
}

// Cards start one stagger apart, and the completion waits for the last one to settle.
void LessonViewController::showViews(const QList<kit::View *> &views, Completion completion)
{
    for (int i = 0; i < views.size(); ++i)
        showView(views.at(i), i, kShowStagger * i);
    if (!completion)
        return;
    if (views.isEmpty()) {
        // Even with no cards the completion runs later on the main queue, not inside this call, so
        // callers see the same order in both cases.
        kit::DispatchQueue::main().async(std::move(completion));
        return;
    }
    // Three cards take 2 * 0.32 + 0.44 = 1.08 seconds.
    kit::after((views.size() - 1) * kShowStagger + kShowLength, std::move(completion), this);
}

// Despite its name this leaves the card visible: it swells to 1.1 and returns to normal size. The
// vanishing is done by hideViews, and the image argument is not used.
double LessonViewController::hideView(kit::View *view, kit::ImageView *, double delay)
{
    if (!view)
        return kHideLength;
    QPointer<kit::View> guard(view);
    kit::View::animateWithDuration(0.4, delay, kit::AnimationOptions(), [view] { view->setTransform(scaled(1.1)); }, [guard](bool) {
        if (!guard)
            return;
        kit::View *bounced = guard;
        kit::View::animateWithDuration(0.16, [bounced] { bounced->setTransform(QTransform()); });
    });
    return kHideLength;
}

void LessonViewController::hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, Completion completion)
{
    // The short form plays the sound at once and uses the fixed stagger.
    hideViews(views, images, true, false, {}, std::move(completion));
}

void LessonViewController::hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, bool withSound,
                                     bool soundDelayed, Completion completion)
{
    // An empty delay block selects the fixed stagger.
    hideViews(views, images, withSound, soundDelayed, {}, std::move(completion));
}

void LessonViewController::hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, bool withSound,
                                     bool soundDelayed, DelayBlock animationDelay, Completion completion)
{
    static const QString yay = QStringLiteral("yay.mp3");
    // Shadows go before any card moves; showView turns them on again.
    for (kit::Layer *layer : std::as_const(cardShadowLayers_))
        if (layer)
            layer->setOpacity(0);
    if (withSound && !soundDelayed)
        AudioMng::sharedInstance().playSoundEffect(yay);

    double running = 0;
    double lastEnd = 0;
    // Without an image list, or without cards, this bounce is skipped and the shrinking starts
    // after 0 seconds. An image list shorter than the cards yields null for the rest.
    if (images && !views.isEmpty()) {
        for (int i = 0; i < views.size(); ++i) {
            // With a delay block the first card starts at 0, and each returned value is added to
            // the start of the next. A block returning 0.5 for three cards gives 0, 0.5 and 1.0,
            // and shrinking begins at 1.5.
            const double delay = animationDelay ? running : kShowStagger * i;
            lastEnd = delay + hideView(views.at(i), images->value(i), delay);
            if (animationDelay)
                running += animationDelay(i, running);
        }
    }
    // With the fixed stagger, three cards finish bouncing at 0.64 + 0.56 = 1.20 seconds. With a
    // block its running sum counts instead, and the bounce lengths are not added.
    const double shrinkAt = animationDelay ? running : lastEnd;
    QPointer<LessonViewController> self(this);
    // The shrinking starts after this call has returned, when some cards may already be deleted,
    // so each is held by a guarded pointer.
    QList<QPointer<kit::View>> guarded;
    for (kit::View *view : views)
        guarded << QPointer<kit::View>(view);
    // The image list is a reference that may not last until the delayed step, so only this fact
    // about it is kept.
    const bool hasImages = images.has_value();
    // With images the delayed sound comes at the block's total, or after 0 seconds without a
    // block; the case without images is handled at the very end.
    if (images && withSound && soundDelayed)
        kit::after(animationDelay ? running : 0, [] { AudioMng::sharedInstance().playSoundEffect(yay); }, this);
    kit::after(shrinkAt, [guarded, hasImages, withSound, soundDelayed, completion, self] {
        for (const QPointer<kit::View> &view : guarded) {
            if (!view)
                continue;
            kit::View *shrinking = view;
            // The small swell is applied on top of the card's present transform, so a scaled or
            // shifted card does not jump first.
            const QTransform current = shrinking->transform();
            kit::View::animateWithDuration(0.16, [shrinking, current] { shrinking->setTransform(current * scaled(1.05)); }, [view](bool) {
                if (!view)
                    return;
                kit::View *gone = view;
                kit::View::animateWithDuration(0.28, [gone] {
                    gone->setTransform(scaled(0.5));
                    gone->setAlpha(0);
                });
            });
        }
        // Waits for 0.16 + 0.28 = 0.44 seconds of shrinking. With images and the fixed stagger,
        // three cards thus reach the completion after 1.20 + 0.44 = 1.64 seconds.
        kit::after(kShowLength, [hasImages, withSound, soundDelayed, completion] {
            // Without images the delayed sound plays once the cards have vanished, just before the
            // completion.
            if (!hasImages && withSound && soundDelayed)
                AudioMng::sharedInstance().playSoundEffect(yay);
            if (completion)
                completion();
        }, self.data());
    }, this);
}
