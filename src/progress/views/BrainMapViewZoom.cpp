// The brain map's dive into a dot: the chrome and the dot's word cloud come in while the map zooms
// away, and the way back out.

#include "progress/BrainMapDotButton.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "speech/AudioMng.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"
#include "vocabulary/WordCloudView.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/Layer.h"

namespace {

const QString kZoomSound = QStringLiteral("word_cloud_zoom_sound.mp3");
const QString kBackgroundSound = QStringLiteral("word_cloud_background_sound.mp3");

} // namespace

QRectF BrainMapView::wordCloudFrameInSize(const QSizeF &parent) const
{
    using G = IOUtilitiesGlobals;
    const double margin = G::getValueByDeviceForPhone(50);
    // The cloud is a square as wide as the parent less the margin. If the margin comes out as 50,
    // a 320 by 480 parent gives a side of 270 at x 25.
    const double side = parent.width() - margin;
    double top = 0;
    // The entrance animation is asked about first and wins when both flags are set. These two
    // cases measure from the bottom edge, while the last one centres the square and lifts it a
    // little.
    if (wordButtonsEntranceAnimationEnabled_)
        top = parent.height() - side - margin - G::getValueByDeviceForPad(40, 64, 28);
    else if (isInLessonComplete_)
        top = parent.height() - side - margin - G::getValueByDeviceForPad(120, 120, 80);
    else
        top = (parent.height() - side) / 2 - G::getValueByDeviceForPad(20, 20, 10);
    return QRectF(parent.width() / 2 - side / 2, top, side, side);
}

// Opens the cloud of a dot: the chrome and a new cloud go onto the parent view, then the host's
// content grows and fades out while the chrome fades in. Without a dot or a parent view nothing
// changes.
void BrainMapView::zoomWordCloudInFromDotButton(BrainMapDotButton *dot)
{
    if (!dot || !parentView_)
        return;
    isWordCloudZoomedIn_ = true;
    zoomedInBrainMapDotButton_ = dot;
    if (!wordCloudBackgroundView_)
        createWordCloud();
    WordCloudBackgroundView *chrome = wordCloudBackgroundView_;
    if (chrome) {
        // resetView takes the chrome off the parent view but keeps it, so it may have to be added
        // again.
        if (!chrome->superview())
            parentView_->addSubview(chrome);
        chrome->buildWithImage(WordCloudView::getImageForArea(dot->area()));
        chrome->setHidden(false);
    }

    auto *cloud = new WordCloudView(wordCloudFrameInSize(parentView_->bounds().size()));
    if (wordCloudViewDelegate_)
        cloud->setDelegate(wordCloudViewDelegate_);
    // The map, dot, category and word ids are handed over before build.
    cloud->setBrainMapView(this);
    cloud->setDotButton(dot);
    cloud->setCategoryId(categoryId_);
    cloud->setLearnedTextResourcesIds(learnedTextResourcesIds_);
    cloud->build();
    parentView_->addSubview(cloud);
    cloud->setAlpha(0);
    // A cloud left from an earlier zoom is discarded here, before the pointer to it is replaced.
    IOUtilities::discard(wordCloudView_);
    wordCloudView_ = cloud;

    const QSizeF parentSize = parentView_->frame().size();
    const QPointF absolute = IOUtilities::getAbsoluteFrameInView(dot, parentView_).topLeft();
    const QPointF own = dot->frame().topLeft();
    // The content grows far beyond its own bounds and would be cut off otherwise. resetSubviews
    // turns clipping on again.
    if (parentContentView_)
        parentContentView_->setClipsToBounds(false);

    AudioMng &audio = AudioMng::sharedInstance();
    audio.playSoundEffect(kZoomSound);
    audio.playAudioInBackground(kBackgroundSound);
    audio.setVolume4Background(0.2f);
    // The background sound starts at volume 0.2 and drops to 0.05 once its own length has passed.
    kit::after(audio.getAudioDuration(kBackgroundSound), [] { AudioMng::sharedInstance().setVolume4Background(0.05f); }, this);

    cloud->zoomInAnimated(true);
    if (chrome)
        chrome->bringContinueButtonToFront();

    // QTransform products apply the left factor first: shift by (tx, ty), enlarge 40 times, then
    // shift again. With a 320 by 480 parent, a dot at (100, 150) in it and at (90, 100) in the
    // map, tx is 60 and ty is 90, so the origin goes to (40 * 60 - 190, 40 * 90 + 470) = (2210,
    // 4070).
    const double tx = parentSize.width() / 2 - absolute.x();
    const double ty = parentSize.height() / 2 - absolute.y();
    const QTransform dive = QTransform::fromTranslate(tx, ty)
        * QTransform(40, 0, 0, 40, tx - own.x() - parentSize.width() / 2, ty - own.y() + parentSize.height());
    QPointer<kit::View> content = parentContentView_;
    QPointer<kit::View> header = parentHeaderView_;
    kit::View::animateWithDuration(kZoomDuration, [this, content, header, chrome, dive] {
        if (content) {
            content->setTransform(dive);
            content->setAlpha(0);
        }
        setAlpha(0);
        if (header)
            header->setAlpha(0);
        if (chrome)
            chrome->setAlpha(1);
    });
}

void BrainMapView::zoomWordCloudOut()
{
    // While words are animating the request is ignored, except on the lesson complete screen.
    if (wordCloudView_ && wordCloudView_->isWordAnimating() && !isInLessonComplete_)
        return;
    setUserInteractionEnabled(true);
    isWordButtonsEntranceAnimating_ = false;
    isWordCloudZoomedIn_ = false;
    QPointer<WordCloudView> cloud = wordCloudView_;
    if (cloud)
        cloud->stop();
    AudioMng::sharedInstance().playSoundEffect(kZoomSound);
    if (cloud)
        cloud->zoomOut();
    QPointer<BrainMapView> self(this);
    kit::View::animateWithDuration(kZoomDuration, [this, cloud] {
        // Called inside the animation block, so the map, content and header return gradually as
        // the chrome fades.
        resetSubviews();
        if (cloud)
            cloud->layer()->setTransform(cloud->layer()->transform() * QTransform::fromScale(0.1, 0.1));
    }, [self, cloud](bool) {
        // The map may be deleted during the 0.8 seconds, so the completion reaches it through the
        // guarded pointer.
        if (!self)
            return;
        if (self->wordCloudBackgroundView_)
            self->wordCloudBackgroundView_->setHidden(true);
        AudioMng::sharedInstance().stopBackgroundAudio();
        IOUtilities::discard(cloud);
        // The pointer is cleared just when it still refers to the cloud that was closed, not to
        // one opened since.
        if (self->wordCloudView_ == cloud)
            self->wordCloudView_ = nullptr;
        if (self->zoomedInBrainMapDotButton_)
            KVXUtilities::bounce(self->zoomedInBrainMapDotButton_);
        if (self->wordCloudViewDelegate_)
            self->wordCloudViewDelegate_->wordButtonsEntranceAnimationDidFinish();
    });
}

// Puts the host's views back as they were before the zoom. It leaves the chrome transparent but
// present; hiding or removing it is up to the callers.
void BrainMapView::resetSubviews()
{
    if (parentContentView_) {
        parentContentView_->setClipsToBounds(true);
        parentContentView_->layer()->setTransform(QTransform());
        parentContentView_->setAlpha(1);
    }
    setAlpha(1);
    if (parentHeaderView_)
        parentHeaderView_->setAlpha(1);
    if (wordCloudBackgroundView_)
        wordCloudBackgroundView_->setAlpha(0);
}

// Passed on to the open cloud; without one the call has no effect.
void BrainMapView::startWordButtonsAnimation()
{
    if (wordCloudView_)
        wordCloudView_->startWordButtonsAnimation();
}

void BrainMapView::updateWordButtons()
{
    if (wordCloudView_)
        wordCloudView_->updateWordButtons();
}
