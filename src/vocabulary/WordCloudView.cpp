/*
 * Places a unit's or a brain map dot's words on a turning sphere and can fly newly learned words
 * into it. build picks the word ids, reads their texts, makes the buttons and hands them to the
 * base sphere, which positions them through setTagOfPoint. Timer, drags and gyroscope turn the
 * sphere, and each gives way while a word is flipped. For the entrance, build freezes the sphere
 * and makes a hidden copy of each word; startWordButtonsAnimation then flies the copies in one
 * after another, and finishEntranceAnimation unfreezes it. The brain map, dot, learned ids and
 * area must be set before build.
 */
#include "vocabulary/WordCloudView.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Timer.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/images/ImageView.h"
#include "kit/services/MotionManager.h"
#include "kit/text/Label.h"
#include "progress/BrainMapDotButton.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "vocabulary/WordButton.h"
#include "vocabulary/WordCloudBrainMap.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZoomDuration = 0.8;
constexpr double kGlowAlpha = 0.7;
constexpr double kBackgroundZoomedOutScale = 0.4;
constexpr double kGyroInterval = 1.0 / 60.0;
constexpr double kGyroAngleFactor = 0.02;
constexpr double kCopyFadeIn = 0.3;
constexpr double kCopyFlight = 0.6;
constexpr double kCopyCrossFade = 0.3;
constexpr double kPanAxisCap = 2;

// The words' texts in both languages, one row per mother text, by id.
SQLRows wordTexts(const QList<int> &ids)
{
    // An empty id list or a missing language tag yields no rows, so the query never names an
    // incomplete table. The inner join also leaves out a word that lacks a row in either language.
    const QString motherTag = MultiLang::getMotherLanguageShortDesc();
    const QString targetTag = MultiLang::getTargetLanguageShortDesc();
    if (ids.isEmpty() || motherTag.isEmpty() || targetTag.isEmpty())
        return {};
    // The ids are whole numbers and the tags come from the languages table.
    const QString sql = QStringLiteral("SELECT wsm.id, wsm.text AS mother, wst.text AS target_text, wst.phonetic AS target_phonetic "
                                       "FROM word_sentence_%1 AS wsm JOIN word_sentence_%2 AS wst ON wst.id = wsm.id "
                                       "WHERE wsm.id IN %3 GROUP BY wsm.text ORDER BY wsm.id")
                            .arg(motherTag, targetTag, IOUtilities::componentsEnclosedInParens(ids));
    return ZivSQLiteHelper::readFromDBForUser(false, sql);
}

} // namespace

WordCloudView::WordCloudView(const QRectF &frame) : kit::TagSphereView(frame)
{
    autorotationEnabled_ = true;
}

WordCloudView::~WordCloudView()
{
    // The repeating timer calls into this object, so it must end even if the cloud is destroyed
    // without removeFromSuperview.
    if (motionTimer_)
        motionTimer_->invalidate();
}

kit::Image WordCloudView::getImageForArea(int area)
{
    // The area is the index into the colours: 2 gives "green_glow". An area outside 0 to 3 gives
    // an empty image.
    static const char *const colours[] = {"blue", "yellow", "green", "red"};
    if (area < 0 || area > 3)
        return kit::Image();
    return kit::Image::named(QString::fromLatin1(colours[area]) + QStringLiteral("_glow"));
}

int WordCloudView::getAreaForSource(int screenSource)
{
    return BrainMapDotButton::getAreaForScreenSource(screenSource);
}

BrainMapDotButton *WordCloudView::dotButton() const
{
    return dot_;
}

void WordCloudView::setDotButton(BrainMapDotButton *dot)
{
    dot_ = dot;
}

AudioProgressView *WordCloudView::audioProgressView() const
{
    return audioProgressView_;
}

void WordCloudView::setAudioProgressView(AudioProgressView *view)
{
    audioProgressView_ = view;
}

LanguageToggleButton *WordCloudView::languageToggleButton() const
{
    return languageToggleButton_;
}

void WordCloudView::setLanguageToggleButton(LanguageToggleButton *button)
{
    languageToggleButton_ = button;
}

// Chooses the ids in order of precedence: the learned ids when they are set, else the rows of the
// dot. dotCategories is filled only in the second case, which is how build tells the two apart.
QList<int> WordCloudView::wordIdsToShow(QHash<int, int> *dotCategories) const
{
    // With the entrance enabled, missing learned ids mean no words; the dot's older words must not
    // fly in as new.
    if (brainMap_ && brainMap_->wordButtonsEntranceAnimationEnabled())
        return learnedIds_.value_or(QList<int>());
    // A list that is set but empty counts as an answer and yields an empty cloud, without falling
    // back to the dot.
    if (learnedIds_)
        return *learnedIds_;
    BrainMapDotButton *dot = dotButton();
    if (!dot)
        return {};
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT word_id, category_id FROM brain_map_dot WHERE target_language_id = ? AND area_index = ? "
                                          "AND dot_index = ? ORDER BY word_id"),
                           {MultiLang::getTargetLanguage(), dot->area(), dot->index()}});
    QList<int> ids;
    for (const SQLRow &row : rows) {
        const int wordId = row.value(QStringLiteral("word_id")).toInt();
        ids.append(wordId);
        if (dotCategories)
            dotCategories->insert(wordId, row.value(QStringLiteral("category_id")).toInt());
    }
    return ids;
}

// Meant to run once per cloud: it appends to words_ and clones_ without clearing them and adds new
// image views each time.
void WordCloudView::build()
{
    // Gyroscope.
    if (!motionManager_)
        motionManager_ = std::make_unique<kit::MotionManager>();
    // The manager only gathers readings; the timer polls them 60 times a second in onGyroUpdated.
    if (motionManager_->isGyroAvailable() && !motionManager_->isGyroActive()) {
        motionManager_->setGyroUpdateInterval(kGyroInterval);
        motionManager_->startGyroUpdates();
        motionTimer_ = kit::Timer::scheduledTimer(kGyroInterval, true, [this] { onGyroUpdated(); }, this);
    }

    // The area's glow and the sphere behind the words.
    BrainMapDotButton *dot = dotButton();
    // The dot's area wins over area_, which serves clouds without a dot.
    const int wordsArea = dot ? dot->area() : area_;
    const bool pad = IOUtilitiesGlobals::isPad();
    glowImageView_ = new kit::ImageView(bounds());
    glowImageView_->setImage(getImageForArea(wordsArea));
    glowImageView_->setAlpha(kGlowAlpha);
    const double glowScale = pad ? 2.9 : 3.0;
    glowImageView_->setTransform(QTransform::fromScale(glowScale, glowScale));
    addSubview(glowImageView_);
    backgroundImageView_ = new kit::ImageView(bounds());
    backgroundImageView_->setImage(kit::Image::named(QStringLiteral("sphere_background")));
    // Starts in the state zoomOut leaves behind, invisible and at 0.4 scale, so that
    // zoomInAnimated has something to grow from.
    backgroundImageView_->setAlpha(0);
    backgroundImageView_->setTransform(QTransform::fromScale(kBackgroundZoomedOutScale, kBackgroundZoomedOutScale));
    addSubview(backgroundImageView_);

    // The words.
    // Words read from the dot's rows bring their own categories. The texts drop words whose mother
    // text repeats, so a word's category is looked up by its id, never by its position.
    QHash<int, int> dotCategories;
    const QList<int> ids = wordIdsToShow(&dotCategories);
    const bool fromDot = !dotCategories.isEmpty();
    const SQLRows texts = wordTexts(ids);

    // Crowded dots get smaller words.
    const int capacity = dot ? int(dot->maximumTextResourcesPerDot()) : 0;
    // Every three words above the capacity take one point off the font. With 30 texts and a
    // capacity of 20 the overflow is 10, so the size is 15 on phone and 21 on pad; the minimum is
    // reached at 18. Without a dot the capacity is 0 and all the words count as overflow.
    const int overflow = std::max(0, int(texts.size()) - capacity);
    const double fontSize = pad ? std::max(18, 24 - overflow / 3) : std::max(12, 18 - overflow / 3);
    const QFont font = KVXUtilities::regularFontWithSize(fontSize);

    // Borrowed before the words are made, because their load asks the toggle which language to
    // show. A view set by the caller is kept.
    if (!audioProgressView_ || !languageToggleButton_) {
        if (WordCloudChrome *chrome = brainMap_ ? brainMap_->wordCloudBackgroundView() : nullptr) {
            if (!audioProgressView_)
                audioProgressView_ = chrome->viewAudioProgress();
            if (!languageToggleButton_)
                languageToggleButton_ = chrome->languageToggleButton();
        }
    }

    const bool entrance = brainMap_ && brainMap_->wordButtonsEntranceAnimationEnabled();
    // Negative, so the copies appear above the cloud's top edge.
    const double copyY = pad ? -90 : (IOUtilitiesGlobals::isPhone4() ? -38 : -80);
    QList<kit::View *> tags;
    for (int i = 0; i < int(texts.size()); ++i) {
        const SQLRow &row = texts.at(i);
        const int wordId = row.value(QStringLiteral("id")).toInt();
        const int category = fromDot ? dotCategories.value(wordId, 1) : categoryId_;
        // Must run before load, which looks up the audio by word id and measures the text in this
        // font.
        auto setUp = [&](WordButton *button) {
            button->titleLabel()->setFont(font);
            button->setArea(wordsArea);
            button->setWordId(wordId);
            button->setCategoryId(category);
            button->setMotherText(sqlText(row, QStringLiteral("mother")));
            button->setTargetText(sqlText(row, QStringLiteral("target_text")));
            button->setTargetPhonetic(sqlText(row, QStringLiteral("target_phonetic")));
        };
        WordButton *word = WordButton::buttonInCloud(this);
        setUp(word);
        if (entrance) {
            WordButton *copy = WordButton::buttonInCloud(this);
            QRectF copyFrame = copy->frame();
            // A copy is wider than a word: 250 on a screen 400 wide. The new size also becomes its
            // initial size.
            copyFrame.setWidth(kit::Device::screenSize().width() / 1.6);
            copy->setFrame(copyFrame);
            copy->setInitialSize(copyFrame.size());
            copy->setCenter(QPointF(bounds().width() / 2, copyY));
            // Set before load, which remembers it as the copy's full line count.
            copy->titleLabel()->setNumberOfLines(2);
            setUp(copy);
            // Must precede load: the copy then ignores the toggle, starts in the mother language
            // and flips to the target, and keeps its wide frame.
            copy->setIsAutoSizingEnabled(false);
            copy->load();
            clones_.append(copy);
            addSubview(copy);
            // Both stay hidden until the copy's turn comes; the word is shown when its copy lands.
            copy->setHidden(true);
            word->setHidden(true);
        }
        word->load();
        word->autoSize();
        // Added in the same order as the copies, so the copy at an index flies to the word at that
        // index.
        words_.append(word);
        tags.append(word);
        addSubview(word);
    }
    // The copies fly above the words.
    for (WordButton *copy : std::as_const(clones_))
        bringSubviewToFront(copy);

    setCloudTags(tags);
    // Undoes an earlier stop; until this is cleared, timerStart does nothing.
    stopped_ = false;
    setRotationAxis({0, 2, 0});

    // The copies need fixed targets, so the sphere stands still. With autorotation off, the
    // timerStart at the end of each copy's flip has no effect. Touches are off because a tapped
    // word would hold the flip flag, the next copy's flip would be refused and the chain would
    // break. finishEntranceAnimation undoes all this.
    if (entrance) {
        autorotationEnabled_ = false;
        setUserInteractionEnabled(false);
        timerStop();
    }
}

void WordCloudView::zoomInAnimated(bool animated)
{
    // May run before build, when there is no background image yet.
    auto change = [this] {
        setAlpha(1);
        if (backgroundImageView_) {
            backgroundImageView_->setAlpha(kGlowAlpha);
            backgroundImageView_->setTransform(QTransform());
        }
    };
    if (animated)
        kit::View::animateWithDuration(kZoomDuration, change);
    else
        change();
}

void WordCloudView::zoomOut()
{
    kit::View::animateWithDuration(kZoomDuration, [this] {
        setAlpha(0);
        if (backgroundImageView_) {
            backgroundImageView_->setAlpha(0);
            backgroundImageView_->setTransform(QTransform::fromScale(kBackgroundZoomedOutScale, kBackgroundZoomedOutScale));
        }
    });
}

void WordCloudView::stop()
{
    // Set first, so that the gyroscope handler, the entrance chain and a flip that ends later all
    // find the cloud stopped.
    stopped_ = true;
    stopInertia();
    timerStop();
    for (WordButton *word : std::as_const(words_))
        word->setTransform(QTransform());
}

void WordCloudView::startWordButtonsAnimation()
{
    if (!brainMap_ || !brainMap_->isWordCloudZoomedIn())
        return;
    // Must be set before the first copy flips: the flip reads it once at its start and calls its
    // completion only when it is set. Without it the chain would end after one copy.
    brainMap_->setIsWordButtonsEntranceAnimating(true);
    animateWordButtonAtIndex(0);
}

// Runs one link of the entrance: the copy fades in, the total goes up, the copy flips, flies to
// its word and cross-fades with it, then the next index starts. Outside the tutorial this takes at
// least 0.3 + 2.0 + 0.6 + 0.3 = 3.2 seconds per word.
void WordCloudView::animateWordButtonAtIndex(int index)
{
    if (stopped_)
        return;
    // Nothing to fly in: the cloud must not stay frozen waiting for a last copy.
    if (index == 0 && clones_.isEmpty()) {
        finishEntranceAnimation();
        return;
    }
    if (index < 0 || index >= clones_.size())
        return;
    QPointer<WordButton> copy = clones_.at(index);
    QPointer<WordButton> word = index < words_.size() ? words_.at(index) : nullptr;
    // The steps run over several seconds, in which the cloud or its buttons may go away; each step
    // checks its guarded pointers and ends the chain if one is null.
    QPointer<WordCloudView> self(this);
    const int total = int(clones_.size());

    auto next = [self, index, total] {
        if (!self)
            return;
        // With three copies the indexes run 0, 1, 2, and the last one leads to the finish.
        if (index + 1 < total)
            self->animateWordButtonAtIndex(index + 1);
        else
            self->finishEntranceAnimation();
    };

    copy->setHidden(false);
    copy->setAlpha(0);
    kit::View::animateWithDuration(kCopyFadeIn, [copy] { copy->setAlpha(1); }, [self, copy, word, index, total, next](bool) {
        if (!self || !copy)
            return;
        // The index is zero-based, so the first of five copies reports 1 of 5.
        if (WordCloudChrome *chrome = self->brainMap_ ? self->brainMap_->wordCloudBackgroundView() : nullptr)
            chrome->updateTotalWordsWithCount(index + 1, total);
        // A copy without a word has nowhere to fly; it stays until finishEntranceAnimation
        // discards it.
        if (!word) {
            next();
            return;
        }
        copy->animateTranslationWithCompletion([self, copy, word, next] {
            if (!self || !copy || !word)
                return;
            // Takes on the word's colour before the flight, so that the later cross-fade shows no
            // jump.
            copy->setTitleColor(word->currentTitleColor());
            kit::View::animateWithDuration(
                kCopyFlight, 0, 1, 0, kit::AnimationOption::CurveEaseOut,
                [copy, word] {
                    // The hidden word already has its place on the frozen sphere, so its alpha,
                    // centre and scale are the landing values.
                    copy->setAlpha(word->alpha());
                    copy->setCenter(word->center());
                    copy->setTransform(word->transform());
                },
                [self, copy, word, next](bool) {
                    if (!self || !copy || !word)
                        return;
                    word->setHidden(false);
                    // The alpha given by the word's depth is read before it is zeroed, since the
                    // cross-fade must end at that value and not at 1.
                    const double alpha = word->alpha();
                    word->setAlpha(0);
                    kit::View::animateWithDuration(
                        kCopyCrossFade,
                        [copy, word, alpha] {
                            word->setAlpha(alpha);
                            copy->setAlpha(0);
                        },
                        [self, copy, next](bool) {
                            IOUtilities::discard(copy);
                            next();
                        });
                });
        });
    });
}

void WordCloudView::finishEntranceAnimation()
{
    // Copies that landed were discarded on the way; this removes those still in the cloud.
    for (WordButton *copy : std::as_const(clones_)) {
        if (copy && copy->superview() == this)
            IOUtilities::discard(copy);
    }
    clones_.clear();
    // Must come before timerStart, which returns early while autorotation is off.
    autorotationEnabled_ = true;
    setUserInteractionEnabled(true);
    // Cleared before the delegate is told, so that the delegate finds the entrance over; gyroscope
    // turns resume from here too.
    if (brainMap_)
        brainMap_->setIsWordButtonsEntranceAnimating(false);
    timerStart();
    if (delegate_)
        delegate_->wordButtonsEntranceAnimationDidFinish();
}

void WordCloudView::updateWordButtons()
{
    // Each word reads the toggle and the phonetic setting anew. A word in mid-flip shows the
    // opposite of the new choice until it returns.
    for (WordButton *word : std::as_const(words_))
        word->updateText();
}

void WordCloudView::fadeOutOtherWordButtons(WordButton *except)
{
    for (WordButton *word : std::as_const(words_))
        if (word != except)
            word->fadeOut();
}

void WordCloudView::fadeInOtherWordButtons(WordButton *except)
{
    for (WordButton *word : std::as_const(words_))
        if (word != except)
            word->fadeIn();
}

void WordCloudView::onGyroUpdated()
{
    // Turning the tags now would pull a flipped word from the middle or move the places the copies
    // fly to.
    if (stopped_ || wordAnimating_ || (brainMap_ && brainMap_->isWordButtonsEntranceAnimating()))
        return;
    RotationRate rate;
    if (const std::optional<kit::MotionManager::RotationRate> data = motionManager_ ? motionManager_->gyroData() : std::nullopt)
        rate = {data->x, data->y, data->z};
    // Compares with the last rate acted on, not the last one read, so slow drift adds up until it
    // passes the threshold, while a steady rate causes no further turn.
    if (std::abs(rate.x - lastRate_.x) < kGyroThreshold && std::abs(rate.y - lastRate_.y) < kGyroThreshold
        && std::abs(rate.z - lastRate_.z) < kGyroThreshold)
        return;
    // One axis may have passed while the others only carry noise, so small components are zeroed
    // to keep them from tilting the axis.
    auto still = [](double v) { return std::abs(v) < kGyroThreshold ? 0.0 : v; };
    rate = {still(rate.x), still(rate.y), still(rate.z)};
    lastRate_ = rate;
    if (words_.isEmpty())
        return;
    // The faster of x and y sets the angle: rates of 0.5 and -1.5 give 0.02 * 2 * 1.5 = 0.06. The
    // z rate affects the axis but not the angle.
    const double angle = kGyroAngleFactor * double(float(2 * std::max(std::abs(rate.x), std::abs(rate.y))));
    for (int i = 0; i < int(words_.size()); ++i)
        rotateTagAtIndex(i, {rate.x, rate.y, rate.z}, angle);
}

void WordCloudView::removeFromSuperview()
{
    // Stops the motion before the timer and gyroscope are shut down. Since only build clears
    // stopped_ and starts the gyroscope, a cloud added again stays still.
    stop();
    if (motionTimer_)
        motionTimer_->invalidate();
    motionTimer_.reset();
    if (motionManager_)
        motionManager_->stopGyroUpdates();
    kit::TagSphereView::removeFromSuperview();
}

void WordCloudView::timerStart()
{
    // A stopped cloud stays still: a flip ending after stop must not start it again.
    if (!autorotationEnabled_ || stopped_)
        return;
    kit::TagSphereView::timerStart();
}

void WordCloudView::setTagOfPoint(int index, const Point &point)
{
    if (index < 0 || index >= tags().size())
        return;
    kit::View *tag = tags().at(index);
    const double w = bounds().width() / 2;
    // Maps sphere coordinates from -1 to 1 onto the view: at a width of 300, x = 0 lands at 150
    // and x = 0.5 at 225. The half width serves both axes, so the cloud is expected to be square.
    const QPointF centre(w * (point.x + 1), w * (point.y + 1));
    // A coordinate that is not finite cannot be placed, so the tag is hidden. A finite one leaves
    // the hidden flag alone, as words awaiting their copies must stay hidden.
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y())) {
        tag->setHidden(true);
        return;
    }
    // Depth becomes size, stacking and opacity at once: z = 1 in front gives 1, z = 0 gives 0.67
    // and z = -1 at the back gives 0.33.
    const double s = (point.z + 2) / 3;
    tag->setCenter(centre);
    tag->setTransform(QTransform::fromScale(s, s));
    tag->layer()->setZPosition(s);
    tag->setAlpha(s);
    // Only words on the front half take taps, so a faint word behind cannot catch a touch meant
    // for one before it.
    tag->setUserInteractionEnabled(point.z >= 0);
}

void WordCloudView::handlePanGesture(kit::PanGestureRecognizer &pan)
{
    // A drag would move the flipped word away from the middle, so it is ignored until the flip
    // ends.
    if (wordAnimating_)
        return;
    kit::TagSphereView::handlePanGesture(pan);
    if (pan.state() == kit::GestureRecognizer::State::Changed) {
        Point axis = rotationAxis();
        axis.x = std::min(axis.x, kPanAxisCap);
        axis.y = std::min(axis.y, kPanAxisCap);
        // Without a z part the axis lies in the plane of the screen, so a drag never leaves the
        // sphere spinning like a wheel facing the user.
        axis.z = 0;
        setRotationAxis(axis);
    }
}
