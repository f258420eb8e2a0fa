// The sections the result screens share and the sequence that plays them: building them top to
// bottom, their starting state, the attempt's upload, the one-step-a-second chain and the level-up.

#include "lesson/LessonCompleteViewController.h"

#include "lesson/LevelUpViewController.h"
#include "progress/BrainMapDotButton.h"
#include "progress/LearningUnitLog.h"
#include "progress/LevelScore.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/StreakBubblesView.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <utility>

namespace {

// The system font only carries the size: the title's font is replaced while building, the others
// in setUpResultSections.
kit::Label *addLabel(kit::View *parent, const QRectF &frame, double size)
{
    auto *label = new kit::Label(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    parent->addSubview(label);
    return label;
}

} // namespace

LessonCompleteViewController::ResultLayout LessonCompleteViewController::resultLayout()
{
    // The figures fill ResultLayout by position, so a field added or moved in the struct shifts
    // the values after it in all three rows. On a pad the title begins at 40 with a 40-point font,
    // the rows under it at 100, and the last figure keeps 120 points free for the button.
    if (IOUtilitiesGlobals::isPad())
        return {40, 40, 100, 120, 52, 22, 20, 120, 110, 440, 320, 560, 24, 120};
    if (IOUtilitiesGlobals::isPhone4())
        return {16, 22, 48, 64, 28, 13, 10, 36, 56, 200, 190, 300, 10, 68};
    return {24, 24, 56, 70, 30, 14, 12, 40, 64, 240, 210, 300, 12, 72};
}

BrainMapView *LessonCompleteViewController::wordsBrainMapView() const { return wordsBrainMapView_; }

// ---- Building ----

void LessonCompleteViewController::buildResultViews(const SectionRows &header, const SectionRows &middle)
{
    const ResultLayout m = resultLayout();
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
    // An alpha of 110 out of 255 lets about 57 percent of the picture through.
    shade->setBackgroundColor(QColor(0, 0, 0, 110));
    root->addSubview(shade);

    viewContent_ = new kit::View(QRectF(QPointF(), screen));
    root->addSubview(viewContent_);
    // The scroll view ends above the continue button, which is a child of viewContent_ and so
    // stays in place while the sections scroll.
    scrollView_ = new kit::ScrollView(QRectF(0, 0, w, screen.height() - m.bottom));
    viewContent_->addSubview(scrollView_);

    // The sections top to bottom; each starts where the one before ended.
    double y = m.title;
    // The height is known only after the last section, so it starts at 0 and is set from y further
    // down.
    viewScrollViewContent_ = new kit::View(QRectF(0, 0, w, 0));
    // The title is inset by half of what the other rows get: with a side of 40 on a width of 320
    // it is 280 wide from x 20, while the points are 240 wide from x 40.
    lblTitle_ = addLabel(viewScrollViewContent_, QRectF(m.side / 2, y, w - m.side, m.titleFont * 1.5), m.titleFont);
    lblTitle_->setFont(KVXUtilities::fontWithStyle(1, m.titleFont));
    y = m.starTop;
    // An empty function leaves y as it is. Otherwise the returned value places everything below,
    // and no gap is added here, so the rows must include their own.
    if (header)
        y = header(viewScrollViewContent_, y, w);

    lblScore_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.scoreFont * 1.4), m.scoreFont);
    lblScore_->setTextColor(QColor(255, 214, 10));
    // For a 30-point font and a gap of 12 this moves on by 42 + 6 = 48 points.
    y += m.scoreFont * 1.4 + m.gap / 2;

    lblXpTitle_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.captionFont * 1.5), m.captionFont);
    // Collected so that setUpResultSections can change the typeface of these captions in one loop.
    labelsFontRegular_ << lblXpTitle_;
    y += m.captionFont * 1.5 + m.gap / 2;
    progressViewXP_ = new LDProgressView(QRectF(m.side, y, w - 2 * m.side, m.bar));
    viewScrollViewContent_->addSubview(progressViewXP_);
    y += m.bar + m.gap;

    lblStreak_ = addLabel(viewScrollViewContent_, QRectF(m.side, y, w - 2 * m.side, m.captionFont * 1.5), m.captionFont);
    labelsFontRegular_ << lblStreak_;
    // No gap here, so the caption sits directly on its bubbles.
    y += m.captionFont * 1.5;
    // Three bubbles of the streak's height side by side, centred.
    streakBubblesView_ = new StreakBubblesView(QRectF((w - 3 * m.streak) / 2, y, 3 * m.streak, m.streak));
    viewScrollViewContent_->addSubview(streakBubblesView_);
    y += m.streak + m.gap;
    // Works like the header rows: the returned y is where the brain map begins.
    if (middle)
        y = middle(viewScrollViewContent_, y, w);

    // Only an empty box of the right height is laid out here, as for the chart and the leaderboard
    // below. setUpResultSections fills the boxes later and takes the sizes from their bounds.
    viewBrainMapWrapper_ = new kit::View(QRectF(0, y, w, m.brain));
    viewScrollViewContent_->addSubview(viewBrainMapWrapper_);
    y += m.brain + m.gap;

    // The height of the rings comes from their own class and not from ResultLayout, so the frame
    // and the step of y both have to use getSize.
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

    // By now y includes the leaderboard's height and the gap under it; addLeaderboard takes the
    // height off again when offline.
    IOUtilities::set(viewScrollViewContent_, y, IOUtilities::FrameHeight);
    scrollView_->addSubview(viewScrollViewContent_);

    buttonContinue_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonContinue_->setFrame(KVXUtilities::continueButtonFrameInSize(screen));
    // The call is virtual, so a tap reaches the subclass's override.
    buttonContinue_->addTarget(this, [this](kit::Control *) { onContinueTap(buttonContinue_); }, kit::Control::TouchUpInside);
    viewContent_->addSubview(buttonContinue_);
}

// Works on the views made by buildResultViews, so it has to come after it. The score figures must
// be in place as well, because the level bar is filled from them here.
void LessonCompleteViewController::setUpResultSections(int brainMapScreenSource)
{
    progressViewXP_->setFlat(true);
    progressViewXP_->setShowText(false);
    progressViewXP_->setShowStroke(true);
    progressViewXP_->setType(LDProgressView::NoOverlay);
    progressViewXP_->setColor(QColor(Qt::white));
    // Set without animation, so that fillXpBar later shows only the gain growing from this point.
    progressViewXP_->setProgressWithoutAnimation(getScoreProgressPercentForCurrentScore(true));

    streakBubblesView_->buildWithBubblesCount(3);

    addBrainMap(brainMapScreenSource);

    progressLabelsView_->setLanguage(int(MultiLang::getTargetLanguage()));
    progressLabelsView_->setFlagImageHidden(true);
    progressLabelsView_->setShouldShowDelta(true);
    // The zeros stand until showProgressDeltas puts in the unit's figures and builds the view
    // again.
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

    // Only the typeface changes: the size is read back from the font set while building, so the
    // measures stay in resultLayout alone.
    lblScore_->setFont(KVXUtilities::fontWithStyle(1, kit::Font::size(lblScore_->font())));
    for (kit::Label *label : std::as_const(labelsFontRegular_))
        label->setFont(KVXUtilities::regularFontWithSize(kit::Font::size(label->font())));
}

void LessonCompleteViewController::addBrainMap(int screenSource)
{
    BrainMapView *map = BrainMapView::viewWithSize(viewBrainMapWrapper_->bounds().size());
    // The destructor takes this back if the map still exists by then.
    map->setWordCloudViewDelegate(this);
    map->setParentView(view());
    map->setParentContentView(viewContent_);
    map->setScreenSource(screenSource);
    // The flag is also the permission to start the result sequence: takeResultSequenceStart
    // refuses while it is off and switches it off when it grants the start.
    map->setWordButtonsEntranceAnimationEnabled(true);
    map->setIsInLessonComplete(true);
    QList<int> ids;
    for (const QVariant &id : learnedTextResources_.value(QStringLiteral("wordIds")).toList())
        ids << id.toInt();
    // The words and the category go in before createWordCloud, so that the cloud is made with them
    // in place.
    map->setLearnedTextResourcesIds(ids);
    map->setCategoryId(getCategoryId());
    map->createWordCloud();
    viewBrainMapWrapper_->addSubview(map);
    // A guarded pointer: it turns null when the map is destroyed, and the methods that use it
    // later check for that.
    wordsBrainMapView_ = map;

    // Missing or unreadable values read 0, as their integer values.
    const int area = learnedTextResources_.value(QStringLiteral("areaIndex")).toInt();
    const int index = learnedTextResources_.value(QStringLiteral("dotIndex")).toInt();
    BrainMapDotButton *dot = map->getDotButtonInArea(area, index);
    // Without a dot for this area and index, one is made at the map's centre, so the zoom has a
    // place to start from. It still gets the unit's area.
    if (!dot) {
        dot = BrainMapDotButton::dotAtPosition(map->bounds().center());
        dot->setArea(area);
        map->addSubview(dot);
    }
    // The screen opens inside the cloud, and takeResultSequenceStart answers false until the cloud
    // has been left.
    map->zoomWordCloudInFromDotButton(dot);
}

void LessonCompleteViewController::addLeaderboard()
{
    const double height = viewLeaderboardWrapper_->bounds().height();
    if (Util::isInternetConnectionActive()) {
        leaderboardTabViewController_ = std::make_shared<LeaderboardTabViewController>(0);
        leaderboardTabViewController_->setLeaderboardType(0);
        leaderboardTabViewController_->setCanLoadWebData(true);
        leaderboardTabViewController_->lockOnCountriesLeaderboard();
        leaderboardTabViewController_->getCurrentActiveTable()->setIsLearningUnitCompleteStyle(true);
        // The order matters for a child controller: it is added first, then its view is placed,
        // and only then is it told that the move is done.
        addChildViewController(leaderboardTabViewController_);
        kit::View *board = leaderboardTabViewController_->view();
        board->setFrame(QRectF(0, 0, viewLeaderboardWrapper_->bounds().width(), height));
        viewLeaderboardWrapper_->addSubview(board);
        leaderboardTabViewController_->didMoveToParentViewController(this);
        return;
    }
    // Takes the empty room out of both the content view and the scroll range, so the end of the
    // scroll is not a blank area. With a leaderboard of 300 and gaps of 12, the content ends 24
    // points under the chart, as both gaps remain.
    IOUtilities::decrementAttribute(viewScrollViewContent_, IOUtilities::FrameHeight, height);
    const QSizeF content = scrollView_->contentSize();
    // Lowers the size found here, so the leaderboard's room must already be counted in it.
    scrollView_->setContentSize(QSizeF(content.width(), content.height() - height));
    viewLeaderboardWrapper_->setHidden(true);
}

// ---- Appearing ----

void LessonCompleteViewController::startWordButtonsAnimationLater()
{
    // The timer hangs on the screen's view; the guarded pointer covers a map that is destroyed
    // earlier than the view.
    QPointer<BrainMapView> map = wordsBrainMapView_;
    kit::after(
        kStepDelay,
        [map] {
            if (map)
                map->startWordButtonsAnimation();
        },
        view());
}

void LessonCompleteViewController::writeResultTexts(const QString &titleKey)
{
    lblTitle_->setText(MultiLang::localizedStringForKey(titleKey));
    lblXpTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    lblStreak_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));
    KVXUtilities::setNormalLocalizedText(buttonContinue_, QStringLiteral("MAINLESSON_UI_CONTINUE"));
    // The sign is added whatever the number is, so 15 points read +15 and a unit without points
    // reads +0.
    lblScore_->setText(QLatin1Char('+') + MultiLang::localizedNumber(plusScore_));
    for (kit::Label *label : {lblTitle_, lblXpTitle_, lblScore_, lblStreak_}) {
        label->setAdjustsFontSizeToFitWidth(true);
        // A 30-point score may shrink to 9 points at the least.
        label->setMinimumScaleFactor(0.3);
    }
}

void LessonCompleteViewController::didReceiveMemoryWarning()
{
    SuperViewController::didReceiveMemoryWarning();
    // The map is null before the sections are set up, and a warning may come by then.
    if (wordsBrainMapView_)
        wordsBrainMapView_->sendMemoryWarning();
}

// ---- The result sequence ----

bool LessonCompleteViewController::takeResultSequenceStart()
{
    BrainMapView *map = wordsBrainMapView_;
    // A flag that is off means the sequence has been granted already or the map was never set up
    // for it. A cloud that is still open only postpones the start: the map reports again when it
    // is left.
    if (!map || !map->wordButtonsEntranceAnimationEnabled() || map->isWordCloudZoomedIn())
        return false;
    // Switched off as soon as the start is granted, so a later report from the map gets false and
    // the steps are not played twice.
    map->setWordButtonsEntranceAnimationEnabled(false);
    sequenceStarted_ = true;
    // The last seconds counted go to the attempt while it is still the running one.
    TimeSpentManager::sharedTimeSpentManager().stop();
    ControllerManager &manager = ControllerManager::sharedManager();
    // Only the attempt stored by this screen is taken off; another running attempt is left alone.
    // storedAttempt_ still holds the log for sendStoredAttempt.
    if (storedAttempt_ && manager.currentLearningUnitLog() == storedAttempt_)
        manager.setCurrentLearningUnitLog(nullptr);
    return true;
}

void LessonCompleteViewController::sendStoredAttempt()
{
    // The member is emptied before sending, so a second call finds no attempt and only reloads the
    // leaderboard.
    if (std::shared_ptr<LearningUnitLog> log = std::exchange(storedAttempt_, nullptr)) {
        sendAttempt(log);
        return;
    }
    // No attempt of its own: the unit sent its own (the vocabulary quiz does before its result
    // shows), so the leaderboard has nothing to wait for.
    if (leaderboardTabViewController_)
        leaderboardTabViewController_->reloadCurrentActiveTable();
}

bool LessonCompleteViewController::storeAttempt()
{
    const std::shared_ptr<LearningUnitLog> log = ControllerManager::sharedManager().currentLearningUnitLog();
    if (!log)
        return false;
    // These are written into the running attempt itself, not into a copy, so other holders of the
    // log see the result too.
    log->setStars(stars_);
    log->setScore(score_);
    log->setDone(true);
    log->setFinished(true);
    // Kept whether or not the save succeeds; only the return value tells the caller about the
    // save.
    storedAttempt_ = log;
    return log->saveObject();
}

void LessonCompleteViewController::sendAttempt(const std::shared_ptr<LearningUnitLog> &log)
{
    if (!log)
        return;
    // The answer may arrive after the screen is gone, and the upload must not keep the screen
    // alive, hence the guarded pointer. Offline there is no leaderboard to reload.
    QPointer<LessonCompleteViewController> self(this);
    UserManager::sharedManager().sendLearningUnitLog(log, [self] {
        if (self && self->leaderboardTabViewController_)
            self->leaderboardTabViewController_->reloadCurrentActiveTable();
    });
}

void LessonCompleteViewController::showProgressDeltas()
{
    const TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // The time comes from the manager that takeResultSequenceStart stops, while words and phrases
    // come from learnedTextResources_, where a missing key reads 0.
    progressLabelsView_->setDeltaTimeSpent(time.getLessonTimeSpent());
    progressLabelsView_->setDeltaWordsCount(learnedTextResources_.value(QStringLiteral("addedLearnedWordsCount")).toInt());
    progressLabelsView_->setTotalWordsCount(learnedTextResources_.value(QStringLiteral("totalLearnedWordsCount")).toInt());
    progressLabelsView_->setDeltaPhrasesCount(learnedTextResources_.value(QStringLiteral("addedLearnedPhrasesCount")).toInt());
    progressLabelsView_->setTotalPhrasesCount(learnedTextResources_.value(QStringLiteral("totalLearnedPhrasesCount")).toInt());
    progressLabelsView_->setShouldShowDelta(true);
    progressLabelsView_->build();
    progressLabelsView_->updateInitialValues();
}

// Each call takes the first step off its own copy of the list and hands the rest to the next call,
// until the list is empty. Three steps with a first delay of 0 run at about 0, 1 and 2 seconds.
// The next delay is counted from the end of a step, so a slow one pushes the others back.
void LessonCompleteViewController::runResultSteps(double firstDelay, QList<std::function<void()>> steps)
{
    if (steps.isEmpty())
        return;
    const std::function<void()> step = steps.takeFirst();
    QPointer<LessonCompleteViewController> self(this);
    // The closure runs once, so it can give its list away to the next call; it is mutable for that
    // move.
    auto run = [self, step, rest = std::move(steps)]() mutable {
        if (!self)
            return;
        step();
        self->runResultSteps(kStepDelay, std::move(rest));
    };
    // Without a delay the first step runs inside this call, before the caller goes on, so whatever
    // the step needs must be ready beforehand.
    if (firstDelay <= 0)
        run();
    else
        kit::after(firstDelay, std::move(run), view());
}

// Uses the same stored figures as the starting state, now with the points added. A unit that
// passes the threshold stops at a full bar: 180 plus 50 in a level from 100 to 200 gives 1.3, cut
// to 1.
void LessonCompleteViewController::fillXpBar() { progressViewXP_->setProgress(getScoreProgressPercentForCurrentScore(false)); }

void LessonCompleteViewController::startStreakBubbles() { streakBubblesView_->startAnimation(); }

// Plays up to the initial values, so showProgressDeltas, which updates them, belongs before it.
void LessonCompleteViewController::animateProgressRings() { progressLabelsView_->animateFromZeroToInitialProgresses(); }

// The caller works out the offset, and has to do so after addLeaderboard, which shortens the
// content when offline.
void LessonCompleteViewController::scrollToBottom(const QPointF &bottom) { scrollView_->setContentOffset(bottom, true); }

void LessonCompleteViewController::startHistoryChartThenTouches()
{
    historyChartView_->startAnimation();
    // Touches are only switched back on here; locking the scroll view for the sequence is up to
    // the caller.
    kit::after(historyChartView_->getAnimationDuration(), [this] { scrollView_->setUserInteractionEnabled(true); }, view());
}

// ---- The way on ----

bool LessonCompleteViewController::presentLevelUpIfReached(int screenSource)
{
    // Judged from the score and level before the unit, with the points passed separately; the live
    // profile already contains them.
    const std::optional<int> level = LevelUp::reachedLevel(currentScore_, currentLevel_, plusScore_);
    // At the highest level there is no next threshold, so no level-up is shown whatever the points
    // are.
    if (!level || nextLevelScore_ == -1)
        return false;
    auto levelUp = std::make_shared<LevelUpViewController>();
    levelUp->setCategoryLessonId(getCategoryId(), getLessonId(), true);
    // The delegate is handed on, so the level-up screen works with the same one as this screen.
    levelUp->setPresentedViewControllerDelegate(presentedDelegate_);
    levelUp->setScreenSource(screenSource);
    // The level the points reached, which may lie more than one above the level before.
    levelUp->setLevel(*level);
    // shared_from_this requires that a shared pointer already owns this screen.
    ControllerManager::sharedManager().addController(shared_from_this());
    presentViewController(levelUp, true);
    return true;
}
