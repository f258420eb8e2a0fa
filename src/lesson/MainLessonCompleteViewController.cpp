/*
 * Builds the result screen, loads what the finished unit taught and plays the result sequence.
 * viewDidLoad picks background, stars and learned texts from screenSource_ and the tutorial flag;
 * viewDidAppear then starts the word buttons, whose end leads to
 * wordButtonsEntranceAnimationDidFinish. That sends the stored attempt, fills the stars one after
 * another and passes on to startChain for the other sections. Continue either presents a further
 * screen or ends in leave, where the delegate is told before the controllers are removed.
 */
#include "lesson/MainLessonCompleteViewController.h"

#include "lesson/CategoryCompleteViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/HomeScreen.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

#include <QDebug>

namespace {

// The values of screenSource_ told apart here. Outside the tutorial, any other value loads no
// learned texts and sends the delegate no state when the screen is left.
constexpr int kSourceLesson = 0;
constexpr int kSourceTutorial = 1;
constexpr int kSourceVocabulary = 5;

// "<ClassName: 0x...>" of a screen, "(null)" for none.
QString describeDelegate(PresentedViewControllerDelegate *delegate)
{
    if (!delegate)
        return QStringLiteral("(null)");
    // The interface itself does not promise a QObject, so this is asked at run time; a delegate
    // that is none is shown under the interface's name.
    const auto *object = dynamic_cast<const QObject *>(delegate);
    const QString name = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("PresentedViewControllerDelegate");
    return QStringLiteral("<%1: 0x%2>").arg(name).arg(quintptr(delegate), 0, 16);
}

using ScreenResources::deviceImage;

} // namespace

MainLessonCompleteViewController::MainLessonCompleteViewController() = default;

MainLessonCompleteViewController::~MainLessonCompleteViewController() = default;

// Asked of the manager each time, so the answer turns to false as soon as goHomeAfterTutorial
// clears the flag.
bool MainLessonCompleteViewController::isTutorial() const { return ControllerManager::sharedManager().isTutorialIntro(); }

// ---- Building the screen ----

void MainLessonCompleteViewController::loadView()
{
    SuperViewController::loadView();
    buildViews();
}

void MainLessonCompleteViewController::buildViews()
{
    // The three stars under the title, the middle one larger.
    buildResultViews(
        [this](kit::View *content, double y, double w) {
            const ResultLayout m = resultLayout();
            const double small = IOUtilitiesGlobals::getValueByDeviceForPad(54, 36);
            const double big = IOUtilitiesGlobals::getValueByDeviceForPad(72, 48);
            // All three stars share this centre line. With y = 100 and a big side of 48 it lies at
            // 124, so a star of 36 starts at 106, six below the big one.
            const double centreY = y + big / 2;
            const auto addStar = [&](double centreX, double side, const QString &image) {
                auto *star = new kit::ImageView(QRectF(centreX - side / 2, centreY - side / 2, side, side));
                star->setImage(deviceImage(image));
                content->addSubview(star);
                return star;
            };
            imageFirstStar_ = addStar(w / 2 - m.starGap, small, QStringLiteral("star_empty"));
            imageSecondStar_ = addStar(w / 2, big, QStringLiteral("star_empty_big"));
            imageThirdStar_ = addStar(w / 2 + m.starGap, small, QStringLiteral("star_empty"));
            return y + big + m.gap / 2;
        },
        {});
}

void MainLessonCompleteViewController::viewDidLoad()
{
    LessonCompleteViewController::viewDidLoad();

    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    // The bottom offset of the later automatic scroll is computed from this height.
    scrollView_->setContentSize(viewScrollViewContent_->bounds().size());
    // Off from the start, so that a finger cannot fight the scroll that startChain runs.
    scrollView_->setUserInteractionEnabled(false);

    const bool tutorial = isTutorial();
    imageViewBackground_->setImage(tutorial ? getImageForCategory(QStringLiteral("lesson_background_1.jpg")) : getLessonBackgroundImage());
    // The tutorial hides its stars and leaves starViews_ empty; the empty list is what later sends
    // the sequence straight to startChain.
    if (tutorial) {
        for (kit::ImageView *star : starImageViews())
            star->setHidden(true);
        IOUtilities::set(lblTitle_, 20, IOUtilities::FrameY);
    } else {
        starViews_ = starImageViews();
    }

    loadLearnedTextResources();
    setUpResultSections(screenSource_);
    Util::saveLastPlayedCategoryWithId(getCategoryId());
}

// Asks Util to add the unit's words and phrases to the learned ones and keeps the answer. No
// answer, or an unknown source, ends as an empty map, so readers of learnedTextResources_ need no
// test for a missing one.
void MainLessonCompleteViewController::loadLearnedTextResources()
{
    const qint64 target = MultiLang::getTargetLanguage();
    std::optional<QVariantMap> resources;
    switch (screenSource_) {
    case kSourceLesson:
        resources = Util::addLearnedTextResourcesFromLesson(getLessonId(), int(target));
        break;
    case kSourceVocabulary:
        resources = Util::addLearnedTextResourcesFromVocabulary(getCategoryId(), int(target));
        break;
    case kSourceTutorial: {
        resources = Util::addLearnedTextResourcesFromTutorialIntro();
        // The lines below insert into the map, so a missing one is replaced first; the absent
        // counts then read as 0 and the manager's numbers stand alone.
        if (!resources)
            resources = QVariantMap();
        ControllerManager &manager = ControllerManager::sharedManager();
        QVariantList ids = resources->value(QStringLiteral("wordIds")).toList();
        ids.append(IOUtilities::getColumnOfMatrix(manager.tutorialIntroConversationItems(), QStringLiteral("sentence_id")));
        resources->insert(QStringLiteral("wordIds"), ids);
        // The tutorial's conversation words join the lesson's; kept as decimal text as they come.
        const int words = resources->value(QStringLiteral("addedLearnedWordsCount")).toInt() + manager.addedLearnedWordsCount();
        const int phrases = resources->value(QStringLiteral("addedLearnedPhrasesCount")).toInt() + manager.addedLearnedPhrasesCount();
        resources->insert(QStringLiteral("addedLearnedWordsCount"), MultiLang::localizedNumber(words));
        resources->insert(QStringLiteral("addedLearnedPhrasesCount"), MultiLang::localizedNumber(phrases));
        // Cleared once merged: the manager outlives this screen, and a later load would add the
        // same items and counts again.
        manager.setTutorialIntroConversationItems({});
        manager.setAddedLearnedWordsCount(0);
        manager.setAddedLearnedPhrasesCount(0);
        break;
    }
    default:
        break;
    }
    learnedTextResources_ = resources.value_or(QVariantMap());
}

// ---- Appearing ----

void MainLessonCompleteViewController::viewDidAppear(bool animated)
{
    LessonCompleteViewController::viewDidAppear(animated);
    // A presentation cut short by the window closing still ends its appearance: the views are gone.
    if (!isViewLoaded())
        return;
    // Screen 7 is reported for the tutorial alone, while screen 8, at the start of the sequence,
    // is reported for isIntro as well.
    if (isTutorial())
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(7);
    startWordButtonsAnimationLater();
    writeResultTexts(screenSource_ == kSourceVocabulary ? QStringLiteral("VOCABULARY_COMPLETED") : QStringLiteral("LESSON_COMPLETED"));
}

// ---- The result sequence ----

void MainLessonCompleteViewController::wordButtonsEntranceAnimationDidFinish()
{
    // This can be reached both by the fly-in ending and by leaving the cloud. A refusal here
    // returns before the attempt is sent or the sound is played.
    if (!takeResultSequenceStart())
        return;
    sendStoredAttempt();

    ControllerManager &manager = ControllerManager::sharedManager();
    if (manager.isIntro() || manager.isTutorialIntro())
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(8);

    // The offset at which the content's end meets the lower edge: content 900 high in bounds of
    // 600 gives 300.
    const QPointF bottom(0, scrollView_->contentSize().height() - scrollView_->bounds().height());
    showProgressDeltas();

    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_lesson_win.mp3"));

    // Its steps are owned by the screen's view: they act on its sections and never run once they
    // are gone.
    kit::View *owner = view();
    // Holds a bare this, which is why it is queued with the view as its owner and the star
    // callbacks test self and host first.
    const auto chain = [this, bottom] { startChain(bottom); };
    // Without stars there is nothing to wait for. The chain is still queued rather than called, so
    // this method returns before the first section moves.
    if (starViews_.isEmpty()) {
        kit::DispatchQueue::main().async(chain, owner);
        return;
    }
    // Each star fills only when the one before it did; the chain follows the last bounce.
    QPointer<MainLessonCompleteViewController> self(this);
    // Weak, like self: a bounce may end after the screen or its view has gone, and starViews_ must
    // not be touched then.
    QPointer<kit::View> host(owner);
    animateStar(starViews_[0], [self, host, chain](bool first) {
        if (!self || !host)
            return;
        // A refused star or a bounce cut short skips the remaining stars but not the chain. With a
        // best of 2, two stars fill, the third is refused, and the innermost callback queues the
        // chain.
        if (!first)
            return kit::DispatchQueue::main().async(chain, host);
        self->animateStar(self->starViews_[1], [self, host, chain](bool second) {
            if (!self || !host)
                return;
            if (!second)
                return kit::DispatchQueue::main().async(chain, host);
            self->animateStar(self->starViews_[2], [self, host, chain](bool) {
                if (self && host)
                    kit::DispatchQueue::main().async(chain, host);
            });
        });
    });
}

void MainLessonCompleteViewController::startChain(const QPointF &bottom)
{
    // The bar at once, then one section a second; the scroll goes to the bottom offset taken when
    // the sequence started.
    runResultSteps(0, {[this] { fillXpBar(); }, [this] { startStreakBubbles(); }, [this] { animateProgressRings(); },
                       [this, bottom] { scrollToBottom(bottom); }, [this] { startHistoryChartThenTouches(); }});
}

void MainLessonCompleteViewController::animateStar(kit::ImageView *star, std::function<void(bool)> completion)
{
    // Taken from the unit's stored stars, so a weaker repeat can still fill more stars than this
    // attempt earned.
    const int best = screenSource_ == kSourceVocabulary ? GameScore::getStarsForVocabulary(getCategoryId())
                                                        : GameScore::getStarsForLesson(getLessonId());
    const qsizetype position = starViews_.indexOf(star);
    // Positions count from zero: a best of 2 accepts 0 and 1 and refuses 2. A star missing from
    // starViews_ has position -1 and is refused the same way.
    if (position < 0 || position >= best) {
        if (completion)
            completion(false);
        return;
    }
    QString name = QStringLiteral("star_fill");
    if (star == imageSecondStar_)
        name += QStringLiteral("_big");
    star->setImage(deviceImage(name));
    // The filled image is already set, so the star stays filled even if the bounce is interrupted
    // and completion gets false.
    KVXUtilities::bounceWithCompletion(star, [completion](bool finished) {
        if (completion)
            completion(finished);
    });
}

// ---- Continue ----

void MainLessonCompleteViewController::onContinueTap(kit::Button *)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    // The tutorial leaves before the level-up and category checks; only with the intro test active
    // does it go to the home screen by itself.
    if (isTutorial()) {
        if (manager.isIntroABTestActive())
            goHomeAfterTutorial();
        else
            leave(true);
        return;
    }

    // When the level-up screen takes this tap, the category check is skipped for it.
    if (presentLevelUpIfReached(screenSource_))
        return;

    const int category = getCategoryId();
    if (GameScore::isCategoryCompleted(category)) {
        if (!GameScore::isShownCategoryCompleted(category)) {
            // Marked before presenting, so the category screen comes up once and later taps fall
            // through to leave.
            GameScore::setShownCategoryCompleted(category);
            manager.addController(shared_from_this());
            auto complete = std::make_shared<CategoryCompleteViewController>();
            complete->setCategoryId(category);
            // The delegate is passed on because this path does not call leave; the next screen
            // needs it to report back.
            complete->setDelegate(presentedDelegate_);
            presentViewController(complete, true);
            return;
        }
        leave(true);
        return;
    }
    qInfo().noquote() << QStringLiteral("LESSON COMPLETE: self.delegate: %1").arg(describeDelegate(presentedDelegate_));
    leave(true);
}

// The delegate hears first, since removing the controllers can release this screen. Tutorial and
// lesson report 1, vocabulary 3; without a delegate the screens are just unwound.
void MainLessonCompleteViewController::leave(bool tellDelegate)
{
    if (tellDelegate && presentedDelegate_) {
        if (isTutorial())
            presentedDelegate_->viewWillDismissWithState(1);
        else if (screenSource_ == kSourceLesson)
            presentedDelegate_->viewWillDismissWithState(1);
        else if (screenSource_ == kSourceVocabulary)
            presentedDelegate_->viewWillDismissWithState(3);
    }
    ControllerManager::sharedManager().removeControllers();
}

void MainLessonCompleteViewController::goHomeAfterTutorial()
{
    ControllerManager &manager = ControllerManager::sharedManager();
    // The flags change before the home screen is made, so whatever asks from here on finds the
    // tutorial over.
    Util::setTutorialCompleted(true);
    manager.setIsTutorialIntro(false);
    manager.setIsIntro(false);

    IOUtilities::showActivityIndicatorInsteadOfTitle(buttonContinue_);

    manager.resetControllers();

    QPointer<MainLessonCompleteViewController> self(this);
    // The background queue does no work of its own; the detour makes the rest run after this tap
    // has returned, which gives the button a chance to show its indicator.
    kit::DispatchQueue::background().async([self] {
        kit::DispatchQueue::main().async([self] {
            if (!self)
                return;
            const std::shared_ptr<HomeScreen> home = HomeScreen::make();
            if (!home) {
                qWarning("MainLessonCompleteViewController: no home screen to go to");
                return;
            }
            HomeScreen::handOver(*self, home, 0.4);
        });
    });
}
