/*
 * Runs a vocabulary quiz in which a card shows a word with one candidate translation above it and
 * one below, and the learner throws the card up or down to choose. allCards_ and allAnswers_ are
 * parallel lists read at currentCount_; deck_ owns the waiting cards, while the card on screen is
 * released into container_. An answer goes through checkUserAnswer, a pause and showNextCard,
 * which requeues the card or drops it after two right answers in a row. The run ends on the
 * completion screen when no cards are left, or on the fail screen when the lives are gone. A
 * blurred copy of the background, masked to the card's outline, makes the transparent card look
 * frosted. loadView builds views and deck before viewDidLoad takes the first card.
 */
#include "vocabulary/quiz/VocabularyViewController.h"

#include "lesson/LessonFailViewController.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/AppLinks.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "speech/SoundPlayButton.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/StringsizeWithFont.h"
#include "toolkit/views/CategoryLessonAnimator.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"
#include "vocabulary/KSCardView.h"

#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/TimingFunction.h"
#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/screens/AlertView.h"
#include "kit/services/CrashReporter.h"
#include "kit/text/Label.h"

#include <QDebug>
#include <QPainterPath>
#include <cmath>

// Keys of the record kept for a card in allAnswers_. drawAnswer fills all five; showNextCard then
// overwrites some of them when a card goes back into the deck.
const QString VocabularyViewController::kTargetWordId = QStringLiteral("targetWordId");
const QString VocabularyViewController::kRandWrongWordId = QStringLiteral("randWrongWordId");
const QString VocabularyViewController::kIsTopCorrectAnswer = QStringLiteral("isTopCorrectAnswer");
const QString VocabularyViewController::kReverse = QStringLiteral("reverse");
// Right answers in a row for the card. A wrong answer sets it back to 0, and reaching 2 takes the
// card out of the run.
const QString VocabularyViewController::kCorrectCount = QStringLiteral("correctCount");

namespace {

constexpr int kScreenSourceVocabulary = 5;
constexpr int kPhoneticCoachMark = 1;
constexpr int kReplayButtonType = 3;
constexpr double kStarSize = 26;
constexpr double kCardCornerRadius = 4;
// Seconds for a star to change its picture, and also for the lit copy of a lost star to grow.
constexpr double kStarChange = 0.6;
const QString kCorrectSound = QStringLiteral("correct.mp3");
const QString kWrongSound = QStringLiteral("wrong.mp3");
const QString kAlertSound = QStringLiteral("complete_alert.mp3");

using ScreenResources::deviceImage;

// A missing text never equals another.
bool sameText(const QString &a, const QString &b) { return !a.isEmpty() && !b.isEmpty() && a == b; }

// Log form of a database row: text "hola" and audio "a.mp3" give "{text = hola; audio = a.mp3;}",
// in the row's own order. A missing row gives "(null)".
QString describeRow(const std::optional<SQLRow> &row)
{
    if (!row)
        return QStringLiteral("(null)");
    QStringList pairs;
    // Key and value go into one arg call, so a "%2" inside a key is not mistaken for the place of
    // the value.
    for (auto it = row->cbegin(); it != row->cend(); ++it)
        pairs << QStringLiteral("%1 = %2;").arg(it.key(), it.value());
    return QStringLiteral("{%1}").arg(pairs.join(QLatin1Char(' ')));
}

// The device's frames of the screen's fixed parts, in the screen's points.
struct Layout
{
    // Height of the header. The card area starts right below it, so it is also the offset between
    // container_ and screen coordinates.
    double header;
    QRectF quit;
    QRectF lives;
    // In container_'s coordinates, unlike quit and lives, which lie in the header. On the pad, y
    // 417 is therefore 110 + 417 = 527 from the top of the screen.
    QRectF replay;
    double replayButton;
};

// The values follow the field order of Layout: header, quit, lives, replay, replayButton. With a
// width of 320 the lives start at (320 - 120) / 2 = 100 and the replay band at 320 - 62 = 258,
// ending flush with the right edge.
Layout layoutFor(const QSizeF &screen)
{
    const double w = screen.width();
    // The pad is tested first, so a pad keeps its own frames whatever isPhone4 answers for it.
    if (IOUtilitiesGlobals::isPad())
        return {110, QRectF(16, 40, 50, 50), QRectF((w - 200) / 2, 40, 200, 50), QRectF(w - 96, 417, 96, 80), 64};
    if (IOUtilitiesGlobals::isPhone4())
        return {58, QRectF(6, 20, 34, 34), QRectF((w - 120) / 2, 20, 120, 34), QRectF(w - 62, 193, 62, 50), 40};
    return {66, QRectF(6, 24, 34, 34), QRectF((w - 120) / 2, 24, 120, 34), QRectF(w - 62, 276, 62, 50), 40};
}

} // namespace

VocabularyViewController::VocabularyViewController()
    : animator_(std::make_shared<CategoryLessonAnimator>())
{
    // Every card of the run takes this size; initializeCards places it in the card area.
    KSCardView::setCardViewFrame(QRectF(QPointF(), cardSize()));
    // Asked for the animator of its own presentation, which starts before its view loads.
    setTransitioningDelegate(this);
}

VocabularyViewController::~VocabularyViewController()
{
    // The time manager is shared and may already report to another screen, so the delegate is
    // cleared only while it is still this one.
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    if (time.delegate() == this)
        time.setDelegate(nullptr);
    clearDeck();
    // The card on screen has been released from deck_, so clearDeck does not reach it and its
    // delegate must be cut here.
    if (currentCardView_)
        currentCardView_->setDelegate(nullptr);
}

QSizeF VocabularyViewController::cardSize()
{
    // The card frame, the mask paths and the turning of the mask all start from this size. A card
    // sized elsewhere would no longer match the blurred area behind it.
    return CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(500, 700), QSizeF(280, 360), QSizeF(280, 340));
}

void VocabularyViewController::setPhonetic(bool phonetic)
{
    // Stores the form and the button state but redraws nothing: a card keeps its old text until
    // addCardContent runs for it again. The button exists only after viewDidLoad, and only for
    // target languages with a phonetic form.
    phonetic_ = phonetic;
    if (phoneticButton_)
        phoneticButton_->setSelected(phonetic);
}

// ---- Building the screen ----

void VocabularyViewController::loadView()
{
    SuperViewController::loadView();
    // The views must come first: initializeCards measures container_ and viewHeader_ and puts the
    // stars into viewLivesWrapper_.
    buildViews();
    initializeCards();
}

void VocabularyViewController::buildViews()
{
    // The order of the addSubview calls below is the stacking order: background, card area,
    // blurred header strip, header and, on top, the audio progress bar.
    const QSizeF screen = kit::Device::screenSize();
    const Layout layout = layoutFor(screen);
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), screen));
    root->setBackgroundColor(Qt::black);

    background_ = new kit::ImageView(QRectF(QPointF(), screen));
    root->addSubview(background_);

    // The card area lies under the header, so that a card thrown up slides beneath the header.
    container_ = new kit::View(QRectF(0, layout.header, screen.width(), screen.height() - layout.header));
    root->addSubview(container_);

    imageViewBlurredBackgroundTop_ = new kit::ImageView(QRectF(0, 0, screen.width(), layout.header));
    root->addSubview(imageViewBlurredBackgroundTop_);
    viewHeader_ = new kit::View(QRectF(0, 0, screen.width(), layout.header));
    viewHeader_->setBackgroundColor(QColor(0, 0, 0, 40));
    root->addSubview(viewHeader_);
    // A hairline under the header, as on the lesson screens.
    auto *hairline = new kit::View(QRectF(0, layout.header - 1, screen.width(), 1));
    hairline->setBackgroundColor(QColor(255, 255, 255, 50));
    hairline->setAutoresizingMask(kit::View::FlexibleWidth);
    viewHeader_->addSubview(hairline);

    quitBtn_ = kit::Button::withType(kit::Button::Type::Custom);
    quitBtn_->setFrame(layout.quit);
    quitBtn_->setImage(deviceImage(QStringLiteral("quit_btn")), kit::Control::Normal);
    quitBtn_->addTarget(this, [this](kit::Control *) { onBackClick(quitBtn_); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(quitBtn_);

    viewLivesWrapper_ = new kit::View(layout.lives);
    // pulseLastLife finds the wrapper again through this tag.
    viewLivesWrapper_->setTag(kPulseTag);
    viewHeader_->addSubview(viewLivesWrapper_);


    // The band lives in the card area, and cards are inserted below it, so a moving card passes
    // under the replay button.
    viewReplayWrapper_ = new kit::View(layout.replay);
    viewReplayWrapper_->setBackgroundColor(QColor(0, 0, 0, 60));
    container_->addSubview(viewReplayWrapper_);
    imageViewBlurredBackgroundSoundReplay_ = new kit::ImageView(viewReplayWrapper_->bounds());
    viewReplayWrapper_->addSubview(imageViewBlurredBackgroundSoundReplay_);
    const double button = layout.replayButton;
    // Centred vertically in the band: (50 - 40) / 2 = 5 points from its top on a phone, (80 - 64)
    // / 2 = 8 on the pad.
    soundPlayButtonReplay_ = new SoundPlayButton(QRectF(10, (layout.replay.height() - button) / 2, button, button));
    viewReplayWrapper_->addSubview(soundPlayButtonReplay_);

    viewAudioProgress_ = new AudioProgressView(QRectF(0, layout.header, screen.width(), IOUtilitiesGlobals::getValueByDeviceForPad(4, 2)));
    root->addSubview(viewAudioProgress_);
}

void VocabularyViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    const int category = getCategoryId();
    kit::CrashReporter::shared().leaveBreadcrumb(QStringLiteral("category '%1' > vocabulary '%1'").arg(category));

    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    // initializeCards leaves -1, which the range checks reject. From here the index can stay at 0,
    // because answering removes the entry at this place and the next card moves into it.
    currentCount_ = 0;
    setTransitioningDelegate(this);
    TimeSpentManager::sharedTimeSpentManager().setDelegate(this);
    autoPlayAudioActive_ = PreferencesManager::sharedManager().isActivePreferenceWithId(PreferencesManager::AutoPlayAudio);
    // With no words in the category this leaves currentCardView_ null, which is why viewDidAppear
    // tests it before bringing a card in.
    takeFirstCard(QStringLiteral("viewDidLoad"));

    if (ControllerManager::targetHasPhonetic()) {
        const QString language = MultiLang::getLanguageShortDesc(MultiLang::getTargetLanguage());
        const QString suffix = IOUtilitiesGlobals::isPad() ? QStringLiteral("_ipad") : QString();
        kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
        button->setImage(kit::Image::named(QStringLiteral("phonetic_%1_2%2").arg(language, suffix)), kit::Control::Normal);
        button->setImage(kit::Image::named(QStringLiteral("phonetic_%1_1%2").arg(language, suffix)), kit::Control::Selected);
        const double width = IOUtilitiesGlobals::getValueByDeviceForPad(100, 60);
        const double height = IOUtilitiesGlobals::getValueByDeviceForPad(60, 40);
        button->setFrame(QRectF(view()->bounds().width() - width - 5, IOUtilitiesGlobals::getValueByDeviceForPad(-4, 2), width, height));
        button->addTarget(this, [this](kit::Control *) { phonetic(); }, kit::Control::TouchUpInside);
        view()->addSubview(button);
        phoneticButton_ = button;
        // This call flips phonetic_ rather than setting it, so it turns the form on only if
        // phonetic_ is still false. It has to follow takeFirstCard: without a current card it
        // would return before redrawing the text.
        if (ControllerManager::isPhonetic())
            phonetic();
        coachMarkView_ = CoachMarkView::view();
        view()->addSubview(coachMarkView_);
    }

    // The replay band sticks out of the right edge: only its left corners are round.
    const QRectF replayBounds = viewReplayWrapper_->bounds();
    const double radius = replayBounds.height() / 2;
    QPainterPath band;
    band.moveTo(replayBounds.right(), replayBounds.top());
    band.lineTo(replayBounds.left() + radius, replayBounds.top());
    // Qt measures angles counter-clockwise from three o'clock, so 90 plus a sweep of 180 runs from
    // the top over the left side to the bottom. For a band of 62 by 50 the radius is 25 and the
    // arc goes from (25, 0) through (0, 25) to (25, 50).
    band.arcTo(QRectF(replayBounds.left(), replayBounds.top(), 2 * radius, 2 * radius), 90, 180);
    band.lineTo(replayBounds.right(), replayBounds.bottom());
    band.closeSubpath();
    auto *bandMask = new kit::ShapeLayer;
    bandMask->setFrame(replayBounds);
    bandMask->setFillColor(Qt::white);
    bandMask->setPath(band);
    viewReplayWrapper_->layer()->setMask(bandMask);
    if (IOUtilitiesGlobals::isPhone4() && !IOUtilitiesGlobals::isPad())
        IOUtilities::set(viewReplayWrapper_, 193, IOUtilities::FrameY);

    soundPlayButtonReplay_->setDelegate(this);
    soundPlayButtonReplay_->setType(kReplayButtonType);

    background_->setImage(getVocabularyBackgroundImage());
    background_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    background_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    background_->setClipsToBounds(true);

    loadBlurredBackground();
    loadUserActivity();
}

void VocabularyViewController::loadBlurredBackground()
{
    // Made once per category and kept as JPEG; the conversation of the category shares the file.
    const kit::Image blurred =
        KVXUtilities::blurredImageCachedAt(Util::getBlurredImagePathForVocabularyInCategory(getCategoryId()), getVocabularyBackgroundImage());
    // The pieces for the header and the band are cut from the same blurred picture at the place
    // where each lies on the screen, so they continue the background without a visible jump.
    imageViewBlurredBackgroundTop_->setImage(IOUtilities::getImageCroppedToFrame(blurred, viewHeader_->frame()));
    // The band sits inside container_, so its frame is first converted to the coordinates of the
    // whole view; its own frame would cut the piece too high by the height of the header.
    imageViewBlurredBackgroundSoundReplay_->setImage(
        IOUtilities::getImageCroppedToFrame(blurred, IOUtilities::getAbsoluteFrameInView(viewReplayWrapper_, view())));

    blurredBackgroundImageView_ = new kit::ImageView(background_->frame());
    blurredBackgroundImageView_->setImage(blurred);
    blurredBackgroundImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    blurredBackgroundImageView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    blurredBackgroundImageView_->setClipsToBounds(true);
    // Nothing of it shows until the first card moves.
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(blurredBackgroundImageView_->bounds());
    mask->setFillColor(Qt::white);
    blurredBackgroundImageView_->layer()->setMask(mask);
    // Directly above the sharp background and below container_, so the blur appears behind the
    // card's text and not over it.
    view()->insertSubviewAbove(blurredBackgroundImageView_, background_);
}

void VocabularyViewController::loadUserActivity()
{
    const int category = getCategoryId();
    AppLinks::categoryUnitActivity(QStringLiteral("vocabulary"), AppLinks::categoryUnitTitle(category, QStringLiteral("CATEGORY_VOCABULARY")),
                                   category, QStringLiteral("vocabularyId"), getLessonId(), QStringLiteral("vocabularies"), vocabularyIndex_)
        .becomeCurrent();
}

void VocabularyViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // The view can appear again, for instance after a screen presented over it closes. The first
    // card must not fly in and speak a second time then.
    if (appeared_)
        return;
    appeared_ = true;
    kit::CrashReporter::shared().leaveBreadcrumb(
        QStringLiteral("category '%1' > vocabulary '%1' > quiz '%2'").arg(getCategoryId()).arg(allCards_.size()));
    if (currentCardView_) {
        currentCardView_->showFromRight();
        if (autoPlayAudioActive_)
            playCardSoundWithSpeed(0);
    }
    IOUtilities::set(container_, kit::Device::screenSize().height() - viewHeader_->frame().height(), IOUtilities::FrameHeight);
    startArrowPulse();
    showPhoneticCoachMark();
}

void VocabularyViewController::startArrowPulse()
{
    // The arrows belong to the face of a card and are deleted when that face is redrawn, so the
    // animation block keeps guarded pointers.
    QPointer<kit::ImageView> up = upArrowImageView_;
    QPointer<kit::ImageView> down = downArrowImageView_;
    const kit::AnimationOptions options = kit::AnimationOption::AllowUserInteraction | kit::AnimationOption::BeginFromCurrentState |
                                          kit::AnimationOption::Repeat | kit::AnimationOption::Autoreverse;
    kit::View::animateWithDuration(0.8, 0, options, [up, down] {
        // In Qt the translation is applied before the scale, so the arrow moves 0.8 * 10 = 8
        // points, not 10. Repeat and Autoreverse then swing it back and forth.
        if (up)
            up->setTransform(QTransform::fromScale(0.8, 0.8).translate(0, -10));
        if (down)
            down->setTransform(QTransform::fromScale(0.8, 0.8).translate(0, 10));
    });
}

void VocabularyViewController::showPhoneticCoachMark()
{
    if (!coachMarkView_ || !phoneticButton_)
        return;
    CoachMark mark = CoachMark::getCoachMarkById(kPhoneticCoachMark);
    // Once marked as done, the hint is not shown again.
    if (mark.done())
        return;
    coachMarkView_->setTargetView(phoneticButton_);
    coachMarkView_->setTargetDescription(MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_ALPHABET")));
    QPointer<CoachMarkView> overlay = coachMarkView_;
    QPointer<kit::Button> button = phoneticButton_;
    // The mark is captured by value and the lambda is mutable, because the local variable is gone
    // when the overlay finishes and the copy still has to be changed and saved.
    coachMarkView_->showWithDelay(0, {}, {}, [overlay, button, mark](bool completed) mutable {
        // An overlay that did not complete leaves the mark undone, so the hint comes back the next
        // time the quiz opens.
        if (!completed)
            return;
        if (overlay)
            overlay->hide();
        // Completing the hint also presses the button it points at, which switches the phonetic
        // form just as a real tap does.
        if (button)
            button->sendActionsForControlEvents(kit::Control::TouchUpInside);
        mark.setDone(true);
        mark.saveObject();
    });
}

// ---- The deck ----

void VocabularyViewController::initializeCards()
{
    // Runs for the first load and again for a restart, so it starts by dropping the old deck and
    // its answers. Afterwards the caller has to set currentCount_ to 0 and take the first card.
    clearDeck();
    allAnswers_.clear();
    currentCount_ = -1;

    // The height must be right before the bounds are read below, or the cards would be centred in
    // the wrong area.
    IOUtilities::set(container_, kit::Device::screenSize().height() - viewHeader_->frame().height(), IOUtilities::FrameHeight);
    const QSizeF size = cardSize();
    const QRectF bounds = container_->bounds();
    // The frame is static in KSCardView, so it has to be set before the cards are made. A
    // container 320 wide and a card 280 wide give x = 160 - 140 = 20.
    KSCardView::setCardViewFrame(
        QRectF(bounds.width() / 2 - size.width() / 2, bounds.height() / 2 - size.height() / 2, size.width(), size.height()));
    KSCardView::setOverlayLeft(nullptr, nullptr, nullptr, nullptr);

    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT word_id FROM vocabulary WHERE category_id = ?"), {getCategoryId()}});
    // The list is filled completely before the first card is drawn, because drawAnswer picks the
    // wrong words from it. Built in the same loop as the cards, the first card would find no other
    // word to offer.
    wordList_.clear();
    for (const SQLRow &row : rows)
        wordList_ << qint32(row.value(QStringLiteral("word_id")).toInt());
    for (qint32 wordId : std::as_const(wordList_)) {
        std::unique_ptr<KSCardView> card = KSCardView::make();
        // A card that cannot be made ends the deck early. The quiz then runs with the cards made
        // so far, while wordList_ still offers the remaining words as wrong answers.
        if (!card)
            break;
        const QVariantMap record = addCardContent(card.get(), wordId, false);
        // An empty record comes back only for a null card, so allAnswers_ grows in step with
        // allCards_.
        if (!record.isEmpty())
            allAnswers_ << record;
        card->setDelegate(this);
        card->layer()->setOpacity(0);
        card->layer()->setAnchorPoint(QPointF(0.5, 0.5));
        // allCards_ holds plain pointers in playing order and deck_ holds the ownership. The
        // pointer must be taken before the move below, which leaves card null.
        allCards_ << card.get();
        deck_.push_back(std::move(card));
    }
    refillLives();
}

void VocabularyViewController::refillLives()
{
    ControllerManager &manager = ControllerManager::sharedManager();
    // The counts read below depend on this reset, so the stars are drawn for a fresh set of lives.
    manager.resetLives();
    // On a restart the stars of the previous run are still in the wrapper and have to go first.
    for (kit::ImageView *star : std::as_const(livesImageViews_))
        IOUtilities::discard(star);
    livesImageViews_.clear();
    const double spacing = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    const QRectF wrapper = viewLivesWrapper_->bounds();
    // Centres the row of three stars: a wrapper 120 wide with a spacing of 10 gives (120 - 98) / 2
    // = 11, so the stars start at 11, 47 and 83.
    const double left = (wrapper.width() - (3 * kStarSize + 2 * spacing)) / 2;
    const int lives = manager.currentLivesCount();
    for (int i = 0; i < 3; ++i) {
        QString name = i < manager.currentShownLivesCount() ? QStringLiteral("star_on") : QStringLiteral("star_off");
        // The last two lives are shown as parts of the first star: 2 lives as two thirds, 1 life
        // as one third.
        if (i == 0 && lives == 2)
            name += QStringLiteral("_2_thirds");
        else if (i == 0 && lives == 1)
            name += QStringLiteral("_1_third");
        auto *star = new kit::ImageView(QRectF(left + i * (kStarSize + spacing), (wrapper.height() - kStarSize) / 2, kStarSize, kStarSize));
        star->setImage(deviceImage(name));
        star->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        viewLivesWrapper_->addSubview(star);
        livesImageViews_ << star;
    }
}

QVariantMap VocabularyViewController::drawAnswer(qint32 wordId, bool reverse)
{
    // The phonetic form applies to the target language alone; words in the mother tongue are
    // compared and shown as plain text.
    const QString key = phonetic_ ? QStringLiteral("phonetic") : QStringLiteral("text");
    const QString targetKey = reverse ? QStringLiteral("text") : key;
    const QString rightTarget = sqlText(MultiLang::localizedTargetWSItem(wordId), targetKey);
    const QString rightMother = sqlText(MultiLang::localizedMotherWSItem(wordId), QStringLiteral("text"));
    const bool topCorrect = IOUtilities::getRandomNumberBelow(2) == 1;

    // Every rejection counts, so that a vocabulary where no other word differs (a single word)
    // still ends the draw; the last draw is kept then.
    qint32 wrong = 0;
    int rejections = 0;
    while (!wordList_.isEmpty() && rejections < kWrongWordRejections) {
        // Draws with repetition, so the same unsuitable word can use up several of the allowed
        // rejections.
        wrong = wordList_.at(IOUtilities::getRandomNumberBelow(int(wordList_.size())));
        const QString target = sqlText(MultiLang::localizedTargetWSItem(wrong), targetKey);
        const QString mother = sqlText(MultiLang::localizedMotherWSItem(wrong), QStringLiteral("text"));
        // A wrong word must differ in both languages. If two words share the translation "bank",
        // offering one against the other would put the same text on both sides or make both
        // choices right. A missing text does not reject a word, since sameText is false for it.
        if (sameText(target, rightTarget) || sameText(mother, rightMother) || wrong == wordId || wrong == 0)
            ++rejections;
        else
            break;
    }
    return QVariantMap{{kRandWrongWordId, wrong}, {kTargetWordId, wordId}, {kIsTopCorrectAnswer, topCorrect}, {kReverse, reverse},
                       {kCorrectCount, 0}};
}

// Draws the face of a card in one of two ways. With reload_ false it makes up a new question from
// wordId and reverse and returns its record; with reload_ true it shows the recorded question at
// currentCount_ again. It does not store the record, so a caller with a new question has to do
// that.
QVariantMap VocabularyViewController::addCardContent(KSCardView *card, qint32 wordId, bool reverse)
{
    if (!card)
        return {};
    // The old face is deleted, not just hidden. The loop ends because a deleted subview leaves the
    // card's list.
    while (!card->subviews().empty())
        delete card->subviews().back();
    const QString key = phonetic_ ? QStringLiteral("phonetic") : QStringLiteral("text");

    QVariantMap record;
    if (!reload_) {
        record = drawAnswer(wordId, reverse);
    } else if (currentCount_ >= 0 && currentCount_ < allAnswers_.size()) {
        record = allAnswers_.at(currentCount_);
        // The recorded direction replaces the argument, so a caller that reloads, such as
        // phonetic, cannot turn the question round by passing false.
        reverse = record.value(kReverse).toBool();
    } else {
        // A reload without a record at this index is logged and falls back to an unreversed
        // question with no wrong word, the right one being below.
        Util::logFlurryEventFromMethod(QStringLiteral("addCardContent:wordId:reverse:"), Util::Reporter(this), currentCount_,
                                       wordIdsForLog(), 2);
        record = {{kRandWrongWordId, 0}, {kTargetWordId, wordId}, {kIsTopCorrectAnswer, false}, {kReverse, false}, {kCorrectCount, 0}};
        reverse = false;
    }
    const bool topCorrect = record.value(kIsTopCorrectAnswer).toBool();
    const qint32 wrong = record.value(kRandWrongWordId).toInt();

    qInfo("randWrongWordId: %ld", long(wrong));
    qInfo("reverse: %d", reverse ? 1 : 0);
    const std::optional<SQLRow> target = MultiLang::localizedTargetWSItem(wordId);
    const std::optional<SQLRow> wrongTarget = MultiLang::localizedTargetWSItem(wrong);
    if (!reverse) {
        qInfo("%s", qPrintable(describeRow(target)));
        qInfo("%s", qPrintable(describeRow(wrongTarget)));
    }

    const QString mother = sqlText(MultiLang::localizedMotherWSItem(wordId), QStringLiteral("text"));
    QString prompt, right, other;
    // A normal card asks in the mother tongue and offers two target words. A reversed card asks
    // with the target word and offers two words in the mother tongue.
    if (!reverse) {
        prompt = mother;
        right = sqlText(target, key);
        other = sqlText(wrongTarget, key);
    } else {
        prompt = sqlText(target, key);
        right = mother;
        other = sqlText(MultiLang::localizedMotherWSItem(wrong), QStringLiteral("text"));
    }
    card->setIsTopCorrect(topCorrect);
    // The right word goes above when topCorrect is set, otherwise below; checkUserAnswer relies on
    // this when it compares the thrown side with the record.
    drawFace(card, prompt, topCorrect ? right : other, topCorrect ? other : right);
    // A reload lasts for one call. Left set, it would make the next new card repeat a recorded
    // question.
    reload_ = false;
    return record;
}

void VocabularyViewController::drawFace(KSCardView *card, const QString &prompt, const QString &upper, const QString &lower)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const double w = card->bounds().width();
    const double h = card->bounds().height();
    // The whole face hangs under this one view, so the card's own frame and layer stay untouched
    // when the face is replaced.
    auto *content = new kit::View(QRectF(0, 0, w, h));
    card->addSubview(content);

    const QSizeF measured = StringsizeWithFont::sizeWithMyFont(prompt, KVXUtilities::fontWithStyle(1, pad ? 32 : 26), QSizeF(pad ? 400 : 250, 35));
    const QSizeF pill = measured + CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(180, 16), QSizeF(20, 8));
    // Rounded to whole points. On a card of 280 by 360, a pill of 120 by 38 gets x = 80 and y =
    // 161.
    const QRectF pillFrame(std::round((w - pill.width()) / 2), std::round((h - pill.height()) / 2), std::round(pill.width()),
                           std::round(pill.height()));

    auto label = [&](const QRectF &frame, int tag, const QString &text) {
        auto *made = new kit::Label(frame);
        made->setTag(tag);
        made->setText(text);
        made->setLineBreakMode(kit::LineBreakMode::WordWrap);
        made->setNumberOfLines(0);
        made->setTextColor(Qt::white);
        made->setTextAlignment(kit::TextAlignment::Center);
        made->setFont(KVXUtilities::lightFontWithSize(pad ? 36 : 24));
        IOUtilities::enableAutoshrink(made);
        content->addSubview(made);
        return made;
    };
    // The two choices fill the upper and lower half of the card. The prompt is added after them
    // and so lies over the line where they meet.
    label(QRectF(0, 0, w, h / 2), 100, upper);
    label(QRectF(0, h / 2, w, h / 2), 102, lower);
    kit::Label *promptLabel = label(pillFrame, 101, prompt);
    promptLabel->setClipsToBounds(true);
    promptLabel->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8));
    IOUtilities::setRoundedWithRadius(promptLabel, kCardCornerRadius);

    const double lineY = (h - 1) / 2;
    // Two hairlines run from the card's edges to the pill: with a pill from 80 to 200 on a card
    // 280 wide, they cover 0 to 80 and 200 to 280.
    for (const QRectF &frame : {QRectF(0, lineY, pillFrame.left(), 1), QRectF(pillFrame.right(), lineY, w - pillFrame.right(), 1)}) {
        auto *line = new kit::View(frame);
        line->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.4));
        content->addSubview(line);
    }

    auto *up = new kit::ImageView(QRectF((w - 30) / 2, 10, 30, 30));
    up->setImage(deviceImage(QStringLiteral("arrowup.png")));
    up->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    content->addSubview(up);
    auto *down = new kit::ImageView(QRectF((w - 30) / 2, h - 40, 30, 30));
    down->setImage(deviceImage(QStringLiteral("arrowdown.png")));
    down->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    content->addSubview(down);
    upArrowImageView_ = up;
    downArrowImageView_ = down;

    // Transparent, so the masked blur behind the card shows through. The mask reads the corner
    // radius set below, which keeps both outlines alike.
    card->setBackgroundColor(Qt::transparent);
    card->layer()->setCornerRadius(kCardCornerRadius);
}

// Puts the card at currentCount_ on screen without animating it. When the index is out of range,
// as in an empty category, it logs under the caller's name, clears currentCardView_ and returns
// false.
bool VocabularyViewController::takeFirstCard(const QString &method)
{
    if (currentCount_ < 0 || currentCount_ >= allCards_.size()) {
        Util::logFlurryEventFromMethod(method, Util::Reporter(this), currentCount_, wordIdsForLog());
        currentCardView_ = nullptr;
        return false;
    }
    currentCardView_ = takeFromDeck(allCards_.at(currentCount_));
    container_->insertSubviewBelow(currentCardView_, viewReplayWrapper_);
    return true;
}

// Gives up deck_'s ownership of a card that is going on screen. From then on, whoever takes it off
// has to hand it to returnToDeck or delete it, as showNextCard does. A card not found in deck_ is
// returned unchanged.
KSCardView *VocabularyViewController::takeFromDeck(KSCardView *card)
{
    for (auto it = deck_.begin(); it != deck_.end(); ++it) {
        if (it->get() == card) {
            // Released before the erase; otherwise erasing the entry would delete the card.
            KSCardView *taken = it->release();
            deck_.erase(it);
            return taken;
        }
    }
    return card;
}

void VocabularyViewController::returnToDeck(KSCardView *card)
{
    // The card leaves the view tree before deck_ becomes its owner again. It must not already be
    // in deck_, or it would be deleted twice.
    card->removeFromSuperview();
    deck_.emplace_back(card);
}

void VocabularyViewController::clearDeck()
{
    // Covers the waiting cards only; the one on screen is not in deck_ and survives this call.
    for (const std::unique_ptr<KSCardView> &card : deck_)
        card->setDelegate(nullptr);
    deck_.clear();
    // These plain pointers dangle once deck_ is cleared, so both lists are emptied together.
    allCards_.clear();
}

QVariantList VocabularyViewController::wordIdsForLog() const
{
    QVariantList ids;
    for (const QVariantMap &record : allAnswers_)
        ids << record.value(kTargetWordId);
    return ids;
}

// ---- Answering ----

void VocabularyViewController::checkUserAnswer(bool top)
{
    // The index must be valid in both lists, because the entry is removed from each to keep them
    // parallel.
    if (currentCount_ < 0 || currentCount_ >= allAnswers_.size() || currentCount_ >= allCards_.size())
        return;
    // A copy, since the entry is removed two lines below. The answered card itself stays reachable
    // through currentCardView_ until showNextCard decides about it.
    const QVariantMap answer = allAnswers_.at(currentCount_);
    allCards_.removeAt(currentCount_);
    allAnswers_.removeAt(currentCount_);

    const qint32 wordId = answer.value(kTargetWordId).toInt();
    const bool topCorrect = answer.value(kIsTopCorrectAnswer).toBool();
    const int count = answer.value(kCorrectCount).toInt();
    const bool right = top == topCorrect;
    // A first right answer gives 1 and brings the card back, a second gives 2 and retires it.
    // After a mistake the count is 0, so two more right answers are needed.
    const int newCount = right ? count + 1 : 0;

    AudioMng &audio = AudioMng::sharedInstance();
    if (right) {
        audio.playSoundEffect(kCorrectSound);
    } else {
        // The life has to be taken before loseStar runs, because loseStar reads the counts that
        // remain.
        ControllerManager::sharedManager().decrementLives();
        audio.playSoundEffect(kWrongSound);
        // The length of the wrong sound holds the star back until the sound is over. With half a
        // second added it goes along with the alert sound: a sound of 0.8 s gives 0.8 for the star
        // and 1.3 for the alert.
        const float wrongSeconds = audio.getAudioDuration(kWrongSound);
        loseStar(wrongSeconds);
        audio.playAudioEffect(kAlertSound, wrongSeconds + 0.5f);
    }

    QPointer<VocabularyViewController> self(this);
    // newCount is 0 exactly after a wrong answer, so it also selects the pause. The guarded
    // pointer covers a quiz closed during the wait.
    kit::after(newCount != 0 ? kRightPause : kWrongPause, [self, wordId, newCount, topCorrect] {
        if (self)
            self->showNextCard(wordId, newCount, topCorrect);
    }, this);
    pulseLastLife();
}

void VocabularyViewController::loseStar(double wrongSoundSeconds)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    const int lives = manager.currentLivesCount();
    // With fewer than 3 lives left, the first star shrinks by parts. Otherwise the star just past
    // those still lit goes out: with 2 shown lives left that is index 2, the third star.
    const int index = lives < 3 ? 0 : manager.currentShownLivesCount();
    // No star has to change when the shown count still equals the number of stars.
    if (index < 0 || index >= livesImageViews_.size())
        return;
    if (lives < 3) {
        QPointer<kit::ImageView> first = livesImageViews_.first();
        const QString name = lives == 2 ? QStringLiteral("star_on_2_thirds") : QStringLiteral("star_on_1_third");
        kit::after(wrongSoundSeconds, [first, name] {
            // The stars are replaced by refillLives on a restart, so this one may be gone when the
            // delay ends.
            if (!first)
                return;
            kit::ImageView *star = first;
            IOUtilities::transitionWithDuration(star, kStarChange, [star, name] { star->setImage(deviceImage(name)); });
        }, this);
        return;
    }
    kit::ImageView *star = livesImageViews_.at(index);
    // The real star goes dark at once, but the lit copy added below covers it until the wrong
    // sound has played.
    star->setImage(deviceImage(QStringLiteral("star_off")));
    // A lit copy on top grows and vanishes once the wrong sound has played.
    auto *leaving = new kit::ImageView(star->frame());
    leaving->setImage(deviceImage(QStringLiteral("star_on")));
    leaving->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    viewLivesWrapper_->addSubview(leaving);
    QPointer<kit::ImageView> guard(leaving);
    // The copy grows to 1.2 in 0.6 s, then shrinks to a tenth in 0.15 s and is discarded. The
    // guard is tested between the stages because the wrapper may be gone by then.
    kit::View::animateWithDuration(kStarChange, wrongSoundSeconds, kit::AnimationOption::CurveEaseIn,
                                   [leaving] { leaving->setTransform(QTransform::fromScale(1.2, 1.2)); }, [guard](bool) {
        if (!guard)
            return;
        kit::ImageView *shrinking = guard;
        kit::View::animateWithDuration(0.15, 0, kit::AnimationOption::CurveEaseIn,
                                       [shrinking] { shrinking->setTransform(QTransform::fromScale(0.1, 0.1)); }, [guard](bool) { IOUtilities::discard(guard); });
    });
}

void VocabularyViewController::showNextCard(qint32 wordId, int correctCount, bool topCorrect)
{
    KSCardView *leaving = currentCardView_;
    if (leaving) {
        // Fewer than two right answers in a row: the card stays in the run. From here on it is
        // asked reversed, even after a wrong answer.
        if (correctCount <= 1) {
            // Back at the end of the deck, reversed, with a new wrong word and the same side.
            reload_ = false;
            // Makes the new question and a record with a new random side and a count of 0; the
            // lines below replace both of these values.
            QVariantMap record = addCardContent(leaving, wordId, true);
            record.insert(kTargetWordId, wordId);
            // The face just drawn may have the right word on the other side. That is settled when
            // the card comes up again, because it is then redrawn from this stored record.
            record.insert(kIsTopCorrectAnswer, topCorrect);
            record.insert(kCorrectCount, correctCount);
            returnToDeck(leaving);
            // The card and its record are appended together, so they keep the same index in both
            // lists.
            allCards_ << leaving;
            allAnswers_ << record;
        } else {
            // Retired after two right answers in a row. The card is no longer in deck_, so it has
            // to be deleted here, and deleteLater delays this until control is back in the event
            // loop.
            leaving->setDelegate(nullptr);
            leaving->removeFromSuperview();
            leaving->deleteLater();
        }
        currentCardView_ = nullptr;
    }
    // A wrong answer puts its card back into both lists, so the cards run out after a right one.
    // Completion is therefore tested before the lives.
    if (allCards_.isEmpty()) {
        onVocabularyComplete();
        return;
    }
    if (ControllerManager::sharedManager().currentLivesCount() == 0) {
        showFail();
        return;
    }
    if (currentCount_ < 0 || currentCount_ >= allCards_.size() || currentCount_ >= allAnswers_.size()) {
        Util::logFlurryEventFromMethod(QStringLiteral("checkUserAnswer:"), Util::Reporter(this), currentCount_, wordIdsForLog());
        return;
    }
    // When a single card is left, this is the one just returned. It must already be back in deck_,
    // which is why the leaving card is dealt with first.
    currentCardView_ = takeFromDeck(allCards_.at(currentCount_));
    container_->insertSubviewBelow(currentCardView_, viewReplayWrapper_);
    // Shows the question stored for this card instead of a new one, and picks up a change of the
    // phonetic form made while the card was waiting.
    reload_ = true;
    const QVariantMap &record = allAnswers_.at(currentCount_);
    addCardContent(currentCardView_, record.value(kTargetWordId).toInt(), record.value(kReverse).toBool());
    kit::CrashReporter::shared().leaveBreadcrumb(
        QStringLiteral("category '%1' > vocabulary '%1' > quiz '%2'").arg(getCategoryId()).arg(allCards_.size()));
    bringIn(currentCardView_);
}

void VocabularyViewController::bringIn(KSCardView *card)
{
    // currentCount_ must already point at this card, since the sound is looked up through the
    // record at that index and not through the card.
    card->showFromRight();
    if (autoPlayAudioActive_)
        playCardSoundWithSpeed(0);
}

void VocabularyViewController::pulseLastLife()
{
    KVXUtilities::pulseForever(view()->viewWithTag(kPulseTag), 0.7, 0.5);
}

// ---- Ends ----

void VocabularyViewController::onVocabularyComplete()
{
    // Stopped while the log of this unit is still the current one: didAddTimeSpentSeconds adds its
    // seconds to that log, and it is cleared further down.
    TimeSpentManager::sharedTimeSpentManager().stop();
    ControllerManager &manager = ControllerManager::sharedManager();
    const int stars = manager.currentShownLivesCount();
    const int score = manager.getCurrentLessonScore();

    auto complete = std::make_shared<MainLessonCompleteViewController>();
    complete->setStars(stars);
    complete->setScore(score);
    complete->setPlusScore(score);
    complete->setCategoryId(getCategoryId());
    complete->setPresentedViewControllerDelegate(presentedDelegate_);
    complete->setScreenSource(kScreenSourceVocabulary);
    // shared_from_this requires the quiz to be held by a shared_ptr.
    manager.addController(std::static_pointer_cast<kit::ViewController>(shared_from_this()));
    presentViewController(complete, true);

    // A run without a log still reaches the completion screen and gets its stars recorded.
    if (const std::shared_ptr<LearningUnitLog> log = manager.currentLearningUnitLog()) {
        log->setStars(stars);
        log->setScore(score);
        // Marks the unit as passed. Leaving the quiz early sets finished alone.
        log->setDone(true);
        log->setFinished(true);
        log->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(log);
    }
    manager.setCurrentLearningUnitLog(nullptr);
    GameScore::setVocabularyComplete(getCategoryId(), stars);
}

void VocabularyViewController::showFail()
{
    // The cards and answers stay as they are under the fail screen; they are rebuilt only when the
    // learner chooses to try again.
    const std::shared_ptr<LessonFailViewController> fail = LessonFailViewController::showOver(*this, getCategoryId(), getLessonId());
    fail->setScreenSource(kScreenSourceVocabulary);
    QPointer<VocabularyViewController> self(this);
    fail->setRedoHandler([self] {
        if (self)
            self->restartLesson();
    });
}

void VocabularyViewController::restartLesson()
{
    if (kit::View *fail = view()->viewWithTag(LessonFailViewController::kRootTag))
        fail->removeFromSuperview();
    // Iterates over a copy, because removing a child changes the list being walked.
    for (const kit::ViewController::Ptr &child : std::vector<kit::ViewController::Ptr>(childViewControllers()))
        if (std::dynamic_pointer_cast<LessonFailViewController>(child))
            child->removeFromParentViewController();
    // Also refills the lives and stars. It leaves the index at -1, hence the reset to 0 before the
    // first card is taken.
    initializeCards();
    currentCount_ = 0;
    if (!takeFirstCard(QStringLiteral("restartLesson")))
        return;
    // The 3.5-inch screen darkens the card a little more: its background shows through less.
    currentCardView_->setBackgroundColor(IOUtilitiesGlobals::isPhone4() && !IOUtilitiesGlobals::isPad() ? QColor::fromRgbF(0, 0, 0, 0.5)
                                                                                                        : QColor(Qt::transparent));
    bringIn(currentCardView_);
}

void VocabularyViewController::onBackClick(kit::Button *)
{
    const std::shared_ptr<kit::AlertView> alert = makeQuitAlert();
    // The alert outlives no screen: a quiz gone before the answer hears nothing.
    QPointer<VocabularyViewController> self(this);
    // The alert stores this handler, so holding the alert strongly inside it would make a cycle
    // that keeps the alert alive.
    std::weak_ptr<kit::AlertView> weak = alert;
    alert->setClickedHandler([self, weak](int index) {
        // The temporary from lock keeps the alert alive until the call returns. If the alert is
        // already gone, a null pointer arrives, which clickedButtonAtIndex accepts.
        if (self)
            self->clickedButtonAtIndex(weak.lock().get(), index);
    });
    alert->show();
}

void VocabularyViewController::clickedButtonAtIndex(kit::AlertView *alert, int buttonIndex)
{
    // Button 1 confirms leaving; other buttons and alerts with a tag other than 0 are ignored.
    if ((alert && alert->tag() != 0) || buttonIndex != 1)
        return;
    if (AudioMng *audio = audioManager())
        audio->stopAudio();
    TimeSpentManager::sharedTimeSpentManager().stop();
    ControllerManager &manager = ControllerManager::sharedManager();
    if (const std::shared_ptr<LearningUnitLog> log = manager.currentLearningUnitLog()) {
        // Finished but not done: the time spent is kept and sent, but the unit does not count as
        // passed.
        log->setFinished(true);
        log->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(log);
    }
    manager.setCurrentLearningUnitLog(nullptr);
    if (presentedDelegate_)
        presentedDelegate_->viewWillDismissWithState(0);
    // Kept as the last step, since the dismissal can release this screen.
    if (kit::ViewController *presenting = presentingViewController())
        presenting->dismissViewController(true);
}

// ---- Phonetic form and audio ----

void VocabularyViewController::phonetic()
{
    const bool was = phonetic_;
    // Both the app-wide setting and this screen's copy are switched, so the choice is still there
    // when another quiz reads it.
    ControllerManager::setPhonetic(!was);
    setPhonetic(!was);
    qInfo("Phonetic on: %d", was ? 1 : 0);
    // With no question on screen the setting changes, but there is no face to redraw.
    if (currentCount_ < 0 || currentCount_ >= allAnswers_.size() || !currentCardView_) {
        Util::logFlurryEventFromMethod(QStringLiteral("phonetic"), Util::Reporter(this), currentCount_, wordIdsForLog());
        return;
    }
    // Redraws the same question in the other form, with the same wrong word, side and direction;
    // the false below is overridden by the record.
    reload_ = true;
    addCardContent(currentCardView_, allAnswers_.at(currentCount_).value(kTargetWordId).toInt(), false);
}

void VocabularyViewController::playCardSoundWithSpeed(int speed)
{
    if (currentCount_ < 0 || currentCount_ >= allAnswers_.size())
        return;
    // The target-language recording is played in both directions, also when the choices are in the
    // mother tongue.
    const QString path = getTargetAudioPath(allAnswers_.at(currentCount_).value(kTargetWordId).toInt());
    // A word without a recording stays silent, and the progress bar does not move.
    if (path.isEmpty())
        return;
    playIAPAudio(path, speed);
    // The duration is asked for the same speed, so the bar ends together with the sound.
    if (viewAudioProgress_)
        viewAudioProgress_->animateProgressWithDuration(audioDurationIAP(path, speed));
}

QString VocabularyViewController::getTargetAudioPath(qint32 wordId) { return getAudioPathForWordId(wordId, MultiLang::getTargetLanguage()); }

QString VocabularyViewController::getAudioPathForWordId(qint32 wordId, qint64 language)
{
    const QString audio = sqlText(MultiLang::getWSResourceItem(wordId), QStringLiteral("audio"));
    if (audio.isEmpty())
        return QString();
    // A short language name "es" and the audio "hola.mp3" give "lesson_es/hola.mp3".
    return QStringLiteral("lesson_%1/%2").arg(MultiLang::getLanguageShortDesc(language), audio);
}

// ---- Delegates ----

void VocabularyViewController::cardDidLeaveTopEdge(KSCardView *) { checkUserAnswer(true); }

// The lower half of the card is the answer when it leaves at the bottom, just as the upper half is
// when it leaves at the top.
void VocabularyViewController::cardDidLeaveBottomEdge(KSCardView *) { checkUserAnswer(false); }

// Leaving sideways is not an answer, so lists, lives and score stay untouched.
void VocabularyViewController::cardDidLeaveLeftEdge(KSCardView *) {}

void VocabularyViewController::cardDidLeaveRightEdge(KSCardView *) {}

QPainterPath VocabularyViewController::cardPathAt(const QPointF &containerCenter) const
{
    const QSizeF size = cardSize();
    const double radius = currentCardView_ ? currentCardView_->layer()->cornerRadius() : kCardCornerRadius;
    // Card centres arrive in container_'s coordinates, while the blurred picture starts at the top
    // of the screen. With a header of 66, a centre at y = 251 becomes 317, and a card 360 high
    // then starts at y = 137.
    const QPointF centre = containerCenter + QPointF(0, viewHeader_->frame().height());
    QPainterPath path;
    path.addRoundedRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), radius, radius);
    return path;
}

void VocabularyViewController::setMaskPath(const QPainterPath &path)
{
    // A new mask each time: the old one goes together with its running animation, so a drag or a
    // new flight cannot compete with the previous one.
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(blurredBackgroundImageView_->bounds());
    mask->setFillColor(Qt::white);
    mask->setPath(path);
    blurredBackgroundImageView_->layer()->setMask(mask);
}

void VocabularyViewController::cardDidMove(KSCardView *card)
{
    if (!blurredBackgroundImageView_ || !card)
        return;
    const double radius = card->layer()->cornerRadius();
    QPainterPath path;
    // Follows the card's real position during a drag by converting its bounds into the blurred
    // view, so no header offset is added here.
    path.addRoundedRect(blurredBackgroundImageView_->convertRectFrom(card->bounds(), card), radius, radius);
    setMaskPath(path);
}

void VocabularyViewController::card(KSCardView *, const QPointF &from, const QPointF &to, double duration)
{
    if (!blurredBackgroundImageView_)
        return;
    const QPainterPath end = cardPathAt(to);
    // The mask gets its final path first and the animation then plays over it. Since setMaskPath
    // replaces the mask, the animation has to be added after this call.
    setMaskPath(end);
    auto move = kit::BasicAnimation::make(QStringLiteral("path"));
    move->setFromValue(QVariant::fromValue(cardPathAt(from)));
    move->setToValue(QVariant::fromValue(end));
    move->setDuration(duration);
    move->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    move->setRemovedOnCompletion(false);
    move->setFillMode(kit::FillMode::Forwards);
    blurredBackgroundImageView_->layer()->mask()->addAnimation(move, QStringLiteral("path"));
}

void VocabularyViewController::card(KSCardView *, double fromRotation, const QPointF &center, double toRotation, const QPointF &finalCenter,
                                    double duration)
{
    if (!blurredBackgroundImageView_)
        return;
    // The path already lies at the final centre, so the animation ends without an offset, at
    // toRotation.
    setMaskPath(cardPathAt(finalCenter));
    const double header = viewHeader_->frame().height();
    // The card reports its rotation in radians, while QTransform::rotate expects degrees.
    constexpr double kDegreesPerRadian = 180.0 / M_PI;
    auto turn = kit::BasicAnimation::make(QStringLiteral("transform"));
    // Starts shifted and at half the card's rotation. A centre of (160, 251), a header of 66 and a
    // card 360 high give a shift of (110, -43); 0.4 radians become 0.2, about 11.5 degrees.
    turn->setFromValue(QTransform()
                           .translate(center.x() - 50, center.y() + header - cardSize().height())
                           .rotate(fromRotation / 2 * kDegreesPerRadian));
    turn->setToValue(QTransform().rotate(toRotation * kDegreesPerRadian));
    turn->setDuration(duration);
    turn->setRepeatCount(1);
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    // The opacity is that of the mask, so the blur starts at half strength and is complete when
    // the card arrives.
    fade->setFromValue(0.5);
    fade->setToValue(1.0);
    fade->setDuration(duration);
    fade->setRepeatCount(1);
    auto group = kit::AnimationGroup::make();
    group->setAnimations({turn, fade});
    group->setDuration(duration);
    // One timing curve on the group keeps the turn and the fade in step.
    group->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    blurredBackgroundImageView_->layer()->mask()->addAnimation(group, QStringLiteral("rotation"));
}

void VocabularyViewController::didTapSoundPlayButtonWithSpeed(int speed) { playCardSoundWithSpeed(speed); }

// Seconds reported by the time manager go to the log that is current at that moment, so this
// screen must remain the delegate while the unit runs.
void VocabularyViewController::didAddTimeSpentSeconds(double seconds) { ControllerManager::sharedManager().addTimeSpentToCurrentLog(seconds); }

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
VocabularyViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    return animator_;
}
