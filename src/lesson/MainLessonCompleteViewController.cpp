#include "lesson/MainLessonCompleteViewController.h"

#include "lesson/CategoryCompleteViewController.h"
#include "lesson/LevelUpViewController.h"
#include "progress/BrainMapDotButton.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "progress/LevelScore.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/StreakBubblesView.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "shell/HomeScreen.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/TimingFunction.h"
#include "kit/animation/Transition.h"
#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QDebug>

namespace {

constexpr int kSourceLesson = 0;
constexpr int kSourceTutorial = 1;
constexpr int kSourceVocabulary = 5;

// The measures of one device class, in points.
struct Metrics
{
    double title;     // the title row's top and height
    double titleFont;
    double starTop;   // the row of stars
    double starGap;   // centre to centre
    double scoreFont;
    double captionFont;
    double bar;       // the level bar's height
    double side;      // inset of the level bar
    double streak;    // the streak bubbles' height and the width of one bubble
    double brain;     // the brain map's height
    double chart;     // the history chart's height
    double leaderboard;
    double gap;       // between sections
    double bottom;    // room under the scroll view for the continue button
};

Metrics metrics()
{
    if (IOUtilitiesGlobals::isPad())
        return {40, 40, 100, 120, 52, 22, 20, 120, 110, 440, 320, 560, 24, 120};
    if (IOUtilitiesGlobals::isPhone4())
        return {16, 22, 48, 64, 28, 13, 10, 36, 56, 200, 190, 300, 10, 68};
    return {24, 24, 56, 70, 30, 14, 12, 40, 64, 240, 210, 300, 12, 72};
}

kit::Label *addLabel(kit::View *parent, const QRectF &frame, double size)
{
    auto *label = new kit::Label(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    parent->addSubview(label);
    return label;
}

// "<ClassName: 0x...>" of a screen, "(null)" for none.
QString describeDelegate(PresentedViewControllerDelegate *delegate)
{
    if (!delegate)
        return QStringLiteral("(null)");
    const auto *object = dynamic_cast<const QObject *>(delegate);
    const QString name = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("PresentedViewControllerDelegate");
    return QStringLiteral("<%1: 0x%2>").arg(name).arg(quintptr(delegate), 0, 16);
}

kit::Image deviceImage(const QString &name) { return kit::Image::named(Util::getImageByDevice(name)); }

} // namespace

MainLessonCompleteViewController::MainLessonCompleteViewController() = default;

MainLessonCompleteViewController::~MainLessonCompleteViewController()
{
    if (wordsBrainMapView_)
        wordsBrainMapView_->setWordCloudViewDelegate(nullptr);
}

BrainMapView *MainLessonCompleteViewController::wordsBrainMapView() const { return wordsBrainMapView_; }

bool MainLessonCompleteViewController::isTutorial() const { return ControllerManager::sharedManager().isTutorialIntro(); }

// ---- Building the screen ----

void MainLessonCompleteViewController::loadView()
{
    SuperViewController::loadView();
    buildViews();
}

void MainLessonCompleteViewController::buildViews()
{
    const Metrics m = metrics();
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), screen));
    root->setBackgroundColor(Qt::black);

    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(), screen));
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    root->addSubview(imageViewBackground_);
    // Darkens the picture under the white texts.
    auto *shade = new kit::View(QRectF(QPointF(), screen));
    shade->setBackgroundColor(QColor(0, 0, 0, 110));
    root->addSubview(shade);

    viewContent_ = new kit::View(QRectF(QPointF(), screen));
    root->addSubview(viewContent_);
    scrollView_ = new kit::ScrollView(QRectF(0, 0, w, screen.height() - m.bottom));
    viewContent_->addSubview(scrollView_);

    // The sections top to bottom; each starts where the one before ended.
    double y = m.title;
    viewScrollViewContent_ = new kit::View(QRectF(0, 0, w, 0));
    lblTitle_ = addLabel(viewScrollViewContent_, QRectF(m.side / 2, y, w - m.side, m.titleFont * 1.5), m.titleFont);
    lblTitle_->setFont(KVXUtilities::fontWithStyle(1, m.titleFont));
    y = m.starTop;

    const double small = IOUtilitiesGlobals::getValueByDeviceForPad(54, 36);
    const double big = IOUtilitiesGlobals::getValueByDeviceForPad(72, 48);
    const double centreY = y + big / 2;
    const auto addStar = [&](double centreX, double side, const QString &image) {
        auto *star = new kit::ImageView(QRectF(centreX - side / 2, centreY - side / 2, side, side));
        star->setImage(deviceImage(image));
        viewScrollViewContent_->addSubview(star);
        return star;
    };
    imageFirstStar_ = addStar(w / 2 - m.starGap, small, QStringLiteral("star_empty"));
    imageSecondStar_ = addStar(w / 2, big, QStringLiteral("star_empty_big"));
    imageThirdStar_ = addStar(w / 2 + m.starGap, small, QStringLiteral("star_empty"));
    y += big + m.gap / 2;

    lblScore_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.scoreFont * 1.4), m.scoreFont);
    lblScore_->setTextColor(QColor(255, 214, 10));
    y += m.scoreFont * 1.4 + m.gap / 2;

    lblXpTitle_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.captionFont * 1.5), m.captionFont);
    labelsFontRegular_ << lblXpTitle_;
    y += m.captionFont * 1.5 + m.gap / 2;
    progressViewXP_ = new LDProgressView(QRectF(m.side, y, w - 2 * m.side, m.bar));
    viewScrollViewContent_->addSubview(progressViewXP_);
    y += m.bar + m.gap;

    lblStreak_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.captionFont * 1.5), m.captionFont);
    labelsFontRegular_ << lblStreak_;
    y += m.captionFont * 1.5;
    // Three bubbles of the streak's height side by side, centred.
    streakBubblesView_ = new StreakBubblesView(QRectF((w - 3 * m.streak) / 2, y, 3 * m.streak, m.streak));
    viewScrollViewContent_->addSubview(streakBubblesView_);
    y += m.streak + m.gap;

    viewBrainMapWrapper_ = new kit::View(QRectF(0, y, w, m.brain));
    viewScrollViewContent_->addSubview(viewBrainMapWrapper_);
    y += m.brain + m.gap;

    progressLabelsView_ = ProgressLabelsView::view(w);
    // The rings keep room on their left for a flag this screen hides: centred without it.
    progressLabelsView_->setFrame(QRectF(-ProgressLabelsView::getSize() * 0.4, y, w, ProgressLabelsView::getSize()));
    viewScrollViewContent_->addSubview(progressLabelsView_);
    y += ProgressLabelsView::getSize() + m.gap;

    viewHistoryChartWrapper_ = new kit::View(QRectF(0, y, w, m.chart));
    viewScrollViewContent_->addSubview(viewHistoryChartWrapper_);
    y += m.chart + m.gap;

    viewLeaderboardWrapper_ = new kit::View(QRectF(0, y, w, m.leaderboard));
    viewScrollViewContent_->addSubview(viewLeaderboardWrapper_);
    y += m.leaderboard + m.gap;

    IOUtilities::set(viewScrollViewContent_, y, IOUtilities::FrameHeight);
    scrollView_->addSubview(viewScrollViewContent_);

    buttonContinue_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonContinue_->setFrame(KVXUtilities::continueButtonFrameInSize(screen));
    buttonContinue_->addTarget(this, [this](kit::Control *) { onContinueTap(buttonContinue_); }, kit::Control::TouchUpInside);
    viewContent_->addSubview(buttonContinue_);
}

void MainLessonCompleteViewController::viewDidLoad()
{
    LessonCompleteViewController::viewDidLoad();

    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    scrollView_->setContentSize(viewScrollViewContent_->bounds().size());
    scrollView_->setUserInteractionEnabled(false);

    const bool tutorial = isTutorial();
    imageViewBackground_->setImage(tutorial ? getImageForCategory(QStringLiteral("lesson_background_1.jpg")) : getLessonBackgroundImage());
    if (tutorial) {
        for (kit::ImageView *star : starImageViews())
            star->setHidden(true);
        IOUtilities::set(lblTitle_, 20, IOUtilities::FrameY);
    } else {
        starViews_ = starImageViews();
    }

    loadLearnedTextResources();

    progressViewXP_->setFlat(true);
    progressViewXP_->setShowText(false);
    progressViewXP_->setShowStroke(true);
    progressViewXP_->setType(LDProgressView::NoOverlay);
    progressViewXP_->setColor(QColor(Qt::white));
    progressViewXP_->setProgressWithoutAnimation(getScoreProgressPercentForCurrentScore(true));

    streakBubblesView_->buildWithBubblesCount(3);

    addBrainMap();

    progressLabelsView_->setLanguage(int(MultiLang::getTargetLanguage()));
    progressLabelsView_->setFlagImageHidden(true);
    progressLabelsView_->setShouldShowDelta(true);
    progressLabelsView_->setDeltaTimeSpent(0);
    progressLabelsView_->setDeltaWordsCount(0);
    progressLabelsView_->setTotalWordsCount(0);
    progressLabelsView_->setDeltaPhrasesCount(0);
    progressLabelsView_->setTotalPhrasesCount(0);
    progressLabelsView_->build();
    progressLabelsView_->resetProgresses();

    addLeaderboard();

    historyChartView_ = new HistoryChartView(QRectF(QPointF(), viewHistoryChartWrapper_->bounds().size()));
    viewHistoryChartWrapper_->addSubview(historyChartView_);

    Util::saveLastPlayedCategoryWithId(getCategoryId());

    lblScore_->setFont(KVXUtilities::fontWithStyle(1, kit::Font::size(lblScore_->font())));
    for (kit::Label *label : std::as_const(labelsFontRegular_))
        label->setFont(KVXUtilities::regularFontWithSize(kit::Font::size(label->font())));
}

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
        if (!resources)
            resources = QVariantMap();
        ControllerManager &manager = ControllerManager::sharedManager();
        QVariantList ids = resources->value(QStringLiteral("wordIds")).toList();
        ids.append(IOUtilities::getColumnOfMatrix(manager.tutorialIntroConversationItems(), QStringLiteral("sentence_id")));
        resources->insert(QStringLiteral("wordIds"), ids);
        // The tutorial's conversation words join the lesson's; kept as decimal text as they come.
        const int words = resources->value(QStringLiteral("addedLearnedWordsCount")).toInt() + manager.addedLearnedWordsCount();
        const int phrases = resources->value(QStringLiteral("addedLearnedPhrasesCount")).toInt() + manager.addedLearnedPhrasesCount();
        resources->insert(QStringLiteral("addedLearnedWordsCount"), QString::number(words));
        resources->insert(QStringLiteral("addedLearnedPhrasesCount"), QString::number(phrases));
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

void MainLessonCompleteViewController::addBrainMap()
{
    BrainMapView *map = BrainMapView::viewWithSize(viewBrainMapWrapper_->bounds().size());
    map->setWordCloudViewDelegate(this);
    map->setParentView(view());
    map->setParentContentView(viewContent_);
    map->setScreenSource(screenSource_);
    map->setWordButtonsEntranceAnimationEnabled(true);
    map->setIsInLessonComplete(true);
    QList<int> ids;
    for (const QVariant &id : learnedTextResources_.value(QStringLiteral("wordIds")).toList())
        ids << id.toInt();
    map->setLearnedTextResourcesIds(ids);
    map->setCategoryId(getCategoryId());
    map->createWordCloud();
    viewBrainMapWrapper_->addSubview(map);
    wordsBrainMapView_ = map;

    // Missing or unreadable values read 0, as their integer values.
    const int area = learnedTextResources_.value(QStringLiteral("areaIndex")).toInt();
    const int index = learnedTextResources_.value(QStringLiteral("dotIndex")).toInt();
    BrainMapDotButton *dot = map->getDotButtonInArea(area, index);
    if (!dot) {
        dot = BrainMapDotButton::dotAtPosition(map->bounds().center());
        dot->setArea(area);
        map->addSubview(dot);
    }
    map->zoomWordCloudInFromDotButton(dot);
}

void MainLessonCompleteViewController::addLeaderboard()
{
    const double height = viewLeaderboardWrapper_->bounds().height();
    if (Util::isInternetConnectionActive()) {
        leaderboardTabViewController_ = std::make_shared<LeaderboardTabViewController>();
        leaderboardTabViewController_->setType(0);
        leaderboardTabViewController_->setLeaderboardType(0);
        leaderboardTabViewController_->setCanLoadWebData(true);
        leaderboardTabViewController_->lockOnCountriesLeaderboard();
        leaderboardTabViewController_->setIsLearningUnitCompleteStyle(true);
        addChildViewController(leaderboardTabViewController_);
        kit::View *board = leaderboardTabViewController_->view();
        board->setFrame(QRectF(0, 0, viewLeaderboardWrapper_->bounds().width(), height));
        viewLeaderboardWrapper_->addSubview(board);
        leaderboardTabViewController_->didMoveToParentViewController(this);
        return;
    }
    IOUtilities::decrementAttribute(viewScrollViewContent_, IOUtilities::FrameHeight, height);
    const QSizeF content = scrollView_->contentSize();
    scrollView_->setContentSize(QSizeF(content.width(), content.height() - height));
    viewLeaderboardWrapper_->setHidden(true);
}

// ---- Appearing ----

void MainLessonCompleteViewController::viewDidAppear(bool animated)
{
    LessonCompleteViewController::viewDidAppear(animated);
    // A presentation cut short by the window closing still ends its appearance: the views are gone.
    if (!isViewLoaded())
        return;
    if (isTutorial())
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(7);
    QPointer<BrainMapView> map = wordsBrainMapView_;
    kit::after(
        kStepDelay,
        [map] {
            if (map)
                map->startWordButtonsAnimation();
        },
        view());
    writeTexts();
}

void MainLessonCompleteViewController::writeTexts()
{
    lblTitle_->setText(MultiLang::localizedStringForKey(screenSource_ == kSourceVocabulary ? QStringLiteral("VOCABULARY_COMPLETED")
                                                                                           : QStringLiteral("LESSON_COMPLETED")));
    lblXpTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    lblStreak_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));
    KVXUtilities::setNormalLocalizedText(buttonContinue_, QStringLiteral("MAINLESSON_UI_CONTINUE"));
    lblScore_->setText(QStringLiteral("+%1").arg(plusScore_));
    for (kit::Label *label : {lblTitle_, lblXpTitle_, lblScore_, lblStreak_}) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.3);
    }
}

void MainLessonCompleteViewController::didReceiveMemoryWarning()
{
    LessonCompleteViewController::didReceiveMemoryWarning();
    if (wordsBrainMapView_)
        wordsBrainMapView_->sendMemoryWarning();
}

// ---- The result sequence ----

void MainLessonCompleteViewController::wordButtonsEntranceAnimationDidFinish()
{
    BrainMapView *map = wordsBrainMapView_;
    // Also told when the words have flown in: the sequence waits until the cloud is left.
    if (!map || !map->wordButtonsEntranceAnimationEnabled() || map->isWordCloudZoomedIn())
        return;
    map->setWordButtonsEntranceAnimationEnabled(false);
    sequenceStarted_ = true;
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.stop();

    storeAndSendAttempt();

    ControllerManager &manager = ControllerManager::sharedManager();
    if (manager.isIntro() || manager.isTutorialIntro())
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(8);

    const QPointF bottom(0, scrollView_->contentSize().height() - scrollView_->bounds().height());

    progressLabelsView_->setDeltaTimeSpent(time.getLessonTimeSpent());
    progressLabelsView_->setDeltaWordsCount(learnedTextResources_.value(QStringLiteral("addedLearnedWordsCount")).toInt());
    progressLabelsView_->setTotalWordsCount(learnedTextResources_.value(QStringLiteral("totalLearnedWordsCount")).toInt());
    progressLabelsView_->setDeltaPhrasesCount(learnedTextResources_.value(QStringLiteral("addedLearnedPhrasesCount")).toInt());
    progressLabelsView_->setTotalPhrasesCount(learnedTextResources_.value(QStringLiteral("totalLearnedPhrasesCount")).toInt());
    progressLabelsView_->setShouldShowDelta(true);
    progressLabelsView_->build();
    progressLabelsView_->updateInitialValues();

    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_lesson_win.mp3"));

    // Its steps are owned by the screen's view: they act on its sections and never run once they
    // are gone.
    kit::View *owner = view();
    const auto chain = [this, bottom] { startChain(bottom); };
    if (starViews_.isEmpty()) {
        kit::DispatchQueue::main().async(chain, owner);
        return;
    }
    // Each star fills only when the one before it did; the chain follows the last bounce.
    QPointer<MainLessonCompleteViewController> self(this);
    QPointer<kit::View> host(owner);
    animateStar(starViews_[0], [self, host, chain](bool first) {
        if (!self || !host)
            return;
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
    kit::View *owner = view();
    progressViewXP_->setProgress(getScoreProgressPercentForCurrentScore(false));
    kit::after(
        kStepDelay,
        [this, bottom, owner] {
            streakBubblesView_->startAnimation();
            kit::after(
                kStepDelay,
                [this, bottom, owner] {
                    progressLabelsView_->animateFromZeroToInitialProgresses();
                    kit::after(
                        kStepDelay,
                        [this, bottom, owner] {
                            scrollView_->setContentOffset(bottom, true);
                            kit::after(
                                kStepDelay,
                                [this, owner] {
                                    historyChartView_->startAnimation();
                                    kit::after(
                                        historyChartView_->getAnimationDuration(),
                                        [this] { scrollView_->setUserInteractionEnabled(true); }, owner);
                                },
                                owner);
                        },
                        owner);
                },
                owner);
        },
        owner);
}

void MainLessonCompleteViewController::storeAndSendAttempt()
{
    ControllerManager &manager = ControllerManager::sharedManager();
    const std::shared_ptr<LearningUnitLog> log = manager.currentLearningUnitLog();
    if (!log)
        return;
    log->setStars(stars_);
    log->setScore(score_);
    log->setFinished(true);
    log->saveObject();
    QPointer<MainLessonCompleteViewController> self(this);
    UserManager::sharedManager().sendLearningUnitLog(log, [self] {
        if (self && self->leaderboardTabViewController_)
            self->leaderboardTabViewController_->reloadCurrentActiveTable();
    });
    manager.setCurrentLearningUnitLog(nullptr);
}

void MainLessonCompleteViewController::animateStar(kit::ImageView *star, std::function<void(bool)> completion)
{
    const int best = screenSource_ == kSourceVocabulary ? GameScore::getStarsForVocabulary(getCategoryId())
                                                        : GameScore::getStarsForLesson(getLessonId());
    const qsizetype position = starViews_.indexOf(star);
    if (position < 0 || position >= best) {
        if (completion)
            completion(false);
        return;
    }
    QString name = QStringLiteral("star_fill");
    if (star == imageSecondStar_)
        name += QStringLiteral("_big");
    star->setImage(deviceImage(name));
    KVXUtilities::bounceWithCompletion(star, [completion](bool finished) {
        if (completion)
            completion(finished);
    });
}

// ---- Continue ----

void MainLessonCompleteViewController::onContinueTap(kit::Button *)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    if (isTutorial()) {
        if (manager.isIntroABTestActive())
            goHomeAfterTutorial();
        else
            leave(true);
        return;
    }

    if (const std::optional<int> level = LevelUp::reachedLevel(currentScore_, currentLevel_, plusScore_); level && nextLevelScore_ != -1) {
        auto levelUp = std::make_shared<LevelUpViewController>();
        levelUp->setCategoryLessonId(getCategoryId(), getLessonId(), true);
        levelUp->setPresentedViewControllerDelegate(presentedDelegate_);
        levelUp->setScreenSource(screenSource_);
        // The level after the one the unit started in, whatever the points jumped to.
        levelUp->setLevel(currentLevel_ + 1);
        manager.addController(shared_from_this());
        presentViewController(levelUp, true);
        return;
    }

    const int category = getCategoryId();
    if (GameScore::isCategoryCompleted(category)) {
        if (!GameScore::isShownCategoryCompleted(category)) {
            GameScore::setShownCategoryCompleted(category);
            manager.addController(shared_from_this());
            auto complete = std::make_shared<CategoryCompleteViewController>();
            complete->setCategoryId(category);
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
    Util::setTutorialCompleted(true);
    manager.setIsTutorialIntro(false);
    manager.setIsIntro(false);

    buttonContinue_->setTitle(QString());
    auto *spinner = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    spinner->setFrame(QRectF(QPointF(), spinner->sizeThatFits(QSizeF())));
    spinner->setCenter(buttonContinue_->bounds().center());
    buttonContinue_->addSubview(spinner);
    spinner->startAnimating();

    manager.resetControllers();

    QPointer<MainLessonCompleteViewController> self(this);
    kit::DispatchQueue::background().async([self] {
        kit::DispatchQueue::main().async([self] {
            if (!self)
                return;
            const std::shared_ptr<HomeScreen> home = HomeScreen::make();
            if (!home) {
                qWarning("MainLessonCompleteViewController: no home screen to go to");
                return;
            }
            AppDelegate *app = AppDelegate::shared();
            if (app)
                app->setMainViewController(home);
            kit::Window *window = kit::Window::keyWindow();
            if (window) {
                auto fade = kit::Transition::make();
                fade->setType(kit::Transition::Type::Fade);
                fade->setSubtype(kit::Transition::Subtype::FromBottom);
                fade->setDuration(0.4);
                fade->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
                window->view()->layer()->addAnimation(fade, QStringLiteral("transition"));
            }
            const kit::ViewController::Ptr homeController = home->viewControllerPtr();
            self->presentViewController(homeController, false, [homeController] {
                if (kit::Window *key = kit::Window::keyWindow())
                    key->setRootViewController(homeController);
                ControllerManager::sharedManager().setRootViewController(nullptr);
                UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(9);
            });
        });
    });
}
