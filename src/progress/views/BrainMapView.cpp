/*
 * Lays the learner's dots over a brain picture and loops that picture's frames, which are
 * downloaded once and unpacked into a folder. viewWithSize builds the still, the dots and the
 * frame loop; the host then sets its views, and createWordCloud and startAnimation ready the
 * chrome, rings and slider. Slow work runs on background queues and returns to the main queue,
 * where a guarded pointer, the picture status and a frame generation decide whether a result still
 * counts. resetView undoes what the map did to the host's views.
 */
#include "progress/views/BrainMapView.h"

#include "progress/BrainMapDotButton.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "speech/AudioMng.h"
#include "store/ArchiveExtractor.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "vocabulary/WordCloudView.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/StoredFile.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QUuid>

#include <atomic>

namespace {

struct Centre
{
    double x, y;
};

// Dot centres per area in the map's points: phone, then pad. A centre's position is its dot index.
const QList<Centre> kPhoneCentres[] = {
    {{137, 104}, {101, 94}, {89, 26}, {54, 42}, {34, 71}, {10, 119}, {12, 147}, {19, 177}, {44, 165}, {90, 136}, {74, 66}, {55, 96}, {52, 125}},
    {{128, 15}, {111, 53}, {169, 82}, {178, 116}, {150, 50}, {203, 57}, {220, 84}, {249, 46}, {215, 24}, {171, 16}},
    {{295, 77}, {261, 78}, {263, 130}, {283, 163}, {301, 136}, {309, 112}},
    {{102, 194}, {184, 140}, {131, 210}, {68, 227}, {159, 192}, {96, 230}, {43, 203}, {99, 258}, {123, 256}, {204, 195}, {230, 163},
     {226, 117}, {147, 159}, {82, 175}},
};
// Both tables hold 13, 10, 6 and 14 dots for areas 0 to 3, so a pair of area and index names a dot
// in either layout. Reordering entries would move stored words to other dots.
const QList<Centre> kPadCentres[] = {
    {{250, 117}, {293, 160}, {273, 53}, {218, 79}, {186, 124}, {149, 199}, {151, 242}, {164, 290}, {202, 272}, {217, 211}, {221, 163},
     {275, 227}, {349, 175}},
    {{416, 192}, {401, 141}, {454, 101}, {371, 91}, {335, 36}, {404, 37}, {472, 49}, {526, 83}, {480, 145}, {308, 98}},
    {{544, 135}, {619, 188}, {548, 218}, {580, 270}, {599, 132}, {608, 227}},
    {{284, 375}, {295, 318}, {262, 287}, {241, 370}, {201, 332}, {290, 420}, {327, 417}, {340, 345}, {366, 264}, {385, 316}, {455, 320},
     {496, 270}, {425, 233}, {491, 197}},
};
// Bounds the lookup into both tables, so it has to equal the number of lists in each of them.
constexpr int kAreasCount = 4;

// The size the dot centres are given for; a map of another size shows them scaled to fit, centred.
QSizeF layoutSize(bool pad) { return pad ? QSizeF(650, 450) : QSizeF(320, 270); }
// The brain picture's canvas (its frames and the still), drawn for the phone's or the pad's map.
QSizeF pictureCanvas(bool pad) { return pad ? QSizeF(600, 420) : QSizeF(300, 220); }
// The brain's own proportions (resources/art/brain.svg), which the canvas shows aspect fit.
constexpr QSizeF kBrainProportions(300, 220);

// `size` scaled to fit `room` with its proportions kept, centred in it.
QRectF fitted(const QSizeF &size, const QRectF &room)
{
    // The smaller of the two ratios wins. Fitting 300 by 220 into 600 by 420 compares 2 with
    // 1.909, giving about 572.7 by 420 with a left margin of about 13.6.
    const QSizeF scaled = size.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

// Shared by all maps. It is atomic because frames are counted on a background queue while the
// total may be read from another thread.
std::atomic<int> framesRead{0};

// Used both as the last part of the download address and as the name of the temporary file in the
// documents folder.
QString archiveName()
{
    return kit::Device::isPad() ? QStringLiteral("brain_map_ipad_1.zip") : QStringLiteral("brain_map_1.zip");
}

QString archiveURL()
{
    return QStringLiteral("%1://%2/%3/%4")
        .arg(ServerAddresses::scheme(ServerAddresses::Service::Assets), ServerAddresses::host(ServerAddresses::Service::Assets),
             QStringLiteral("resources-ios/v1/assets"), archiveName());
}

bool holdsFiles(const QString &folder)
{
    // Looks at the top level alone: a folder holding nothing but subfolders counts as empty, which
    // suits frames that are read straight from the folder.
    return !QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

// Writes the archive, unpacks it into a fresh folder beside the frames' folder and renames that
// folder into place only when every entry arrived, so a cut or hostile archive leaves nothing
// behind and the next map tries again. Returns whether the frames' folder exists afterwards.
bool installBrainMapArchive(const QByteArray &data, const QString &folder, const QString &archive)
{
    // An existing folder is taken as complete, since the rename below gives it this name after the
    // checks have passed.
    if (QFileInfo::exists(folder))
        return true;
    if (!kit::StoredFile::write(archive, data)) {
        qWarning("Brain map: the picture archive could not be written");
        return false;
    }
    // The random suffix keeps leftovers of an interrupted attempt from mixing with new files.
    // Staging beside the target lets the last step be a plain rename.
    const QString staging = folder + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const ArchiveExtractor::Result unpacked = ArchiveExtractor::extractArchive(archive, staging);
    // The archive has served its purpose once extraction returns, whatever the outcome; a later
    // attempt downloads it again.
    QFile::remove(archive);
    // Extraction may report success for an archive without entries, so at least one file must be
    // there as well.
    const bool complete = unpacked.succeeded() && holdsFiles(staging);
    if (!complete || !QDir().rename(staging, folder)) {
        if (!unpacked.succeeded())
            qWarning("Brain map: the picture archive was refused: %s", qPrintable(unpacked.description));
        QDir(staging).removeRecursively();
        // The rename can also fail because the folder has appeared in the meantime. The frames are
        // then usable, and the answer is true although this attempt was dropped.
        return QFileInfo::exists(folder);
    }
    Util::addSkipBackupAttributeToItemAtURL(folder);
    return true;
}

// One map at a time installs the archive; a second finds the folder made by the first.
kit::DispatchQueue &archiveQueue()
{
    static kit::DispatchQueue queue = kit::DispatchQueue::serial(QStringLiteral("brain-map-archive"));
    return queue;
}

} // namespace

BrainMapView::BrainMapView(const QRectF &frame)
    : kit::View(frame)
{
}

BrainMapView::~BrainMapView()
{
    // Has to run while the members still exist: it cancels the pending frame timer, whose callback
    // uses the map through a raw pointer.
    stopBrainMapGIF();
    // The cloud holds this map without a guard; it belongs to the parent view (which may be
    // taking its subviews down right now), so it is only stopped and told the map is gone.
    if (wordCloudView_) {
        wordCloudView_->stop();
        wordCloudView_->setBrainMapView(nullptr);
        wordCloudView_->setDotButton(nullptr);
    }
    // The chrome lives on the parent view while shown; once taken off it is this map's to delete.
    if (wordCloudBackgroundView_ && !wordCloudBackgroundView_->superview())
        delete wordCloudBackgroundView_.data();
}

// The layout is computed from the bounds, so the size must be set before loadView. The host's
// setters run after this returns, so loadView must not rely on a parent view, slider or delegate.
BrainMapView *BrainMapView::viewWithSize(const QSizeF &size)
{
    auto *map = new BrainMapView(QRectF(QPointF(), size));
    map->loadView();
    return map;
}

QList<QPointF> BrainMapView::dotCentersInArea(int area, bool pad)
{
    QList<QPointF> points;
    // An unknown area gives an empty list instead of reading past the table.
    if (area < 0 || area >= kAreasCount)
        return points;
    for (const Centre &c : (pad ? kPadCentres : kPhoneCentres)[area])
        points << QPointF(c.x, c.y);
    return points;
}

QString BrainMapView::brainMapGIFFolderPath()
{
    return IOUtilities::stringForDocumentsFolder() + QStringLiteral("/BrainMapGIF");
}

bool BrainMapView::deviceShowsBrainMapGIF()
{
    if (IOUtilitiesGlobals::isPad())
        return kit::Device::scale() >= 2;
    return !IOUtilitiesGlobals::isPhone4();
}

WordCloudView *BrainMapView::wordCloudView() const
{
    return wordCloudView_;
}

WordCloudBackgroundView *BrainMapView::wordCloudBackgroundViewObject() const
{
    return wordCloudBackgroundView_;
}

WordCloudChrome *BrainMapView::wordCloudBackgroundView() const
{
    return wordCloudBackgroundView_.data();
}

BrainMapDotButton *BrainMapView::zoomedInBrainMapDotButton() const
{
    return zoomedInBrainMapDotButton_;
}

QRectF BrainMapView::layoutRect() const { return fitted(layoutSize(IOUtilitiesGlobals::isPad()), bounds()); }

QRectF BrainMapView::stillPictureRect() const
{
    // The frames stretch their canvas over the layout rect; the brain sits in the canvas aspect fit.
    const QSizeF canvas = pictureCanvas(IOUtilitiesGlobals::isPad());
    // The phone's canvas has the brain's proportions, so the brain fills it. The pad's canvas is
    // wider, so the brain leaves a strip free at its left and right.
    const QRectF brain = fitted(kBrainProportions, QRectF(QPointF(), canvas));
    const QRectF layout = layoutRect();
    // The two factors differ because the frames are stretched: at the phone's design size they are
    // 320 / 300, about 1.07, and 270 / 220, about 1.23. One common factor would shift the brain
    // when the still and a frame swap.
    const double sx = layout.width() / canvas.width();
    const double sy = layout.height() / canvas.height();
    return QRectF(layout.x() + brain.x() * sx, layout.y() + brain.y() * sy, brain.width() * sx, brain.height() * sy);
}

void BrainMapView::loadView()
{
    const bool pad = IOUtilitiesGlobals::isPad();
    // The brain as it stands between the frames' loops, before they arrive and where they never
    // play: the map is never an empty panel.
    brainStillImageView_ = new kit::ImageView(stillPictureRect());
    brainStillImageView_->setImage(kit::Image::named(QStringLiteral("brain_map_still")));
    brainStillImageView_->setAlpha(kPictureAlpha);
    brainStillImageView_->setUserInteractionEnabled(false);
    // Added before the dots so that it lies beneath them.
    addSubview(brainStillImageView_);
    const QRectF layout = layoutRect();
    // One factor serves both axes because the layout rect keeps the design proportions. A phone
    // map of 640 by 600 gets a layout of 640 by 540 starting at y 30 and a scale of 2, so the dot
    // at (137, 104) lands at (274, 238).
    const double scale = layout.width() / layoutSize(pad).width();
    for (int area = 0; area < kAreasCount; ++area) {
        QList<BrainMapDotButton *> dots;
        const QList<QPointF> centres = dotCentersInArea(area, pad);
        dots.reserve(centres.size());
        for (int index = 0; index < centres.size(); ++index) {
            BrainMapDotButton *dot = BrainMapDotButton::dotAtPosition(layout.topLeft() + centres[index] * scale);
            dot->setArea(area);
            // The index equals the position in the list stored below, which getDotButtonInArea
            // relies on.
            dot->setIndex(index);
            dot->setImage(WordCloudView::getImageForArea(area));
            dot->addTarget(this, [this, dot](kit::Control *) { onDotTap(dot); }, kit::Control::TouchUpInside);
            dots << dot;
            addSubview(dot);
            dot->load();
        }
        dotButtonsPerArea_.insert(area, dots);
    }
    if (deviceShowsBrainMapGIF())
        loadBrainMapGIF();
}

// ---- The brain picture ----

void BrainMapView::loadBrainMapGIF()
{
    if (receivedMemoryWarning())
        return;
    // Frames unpacked for an earlier map are played at once, without a request.
    if (QFileInfo::exists(brainMapGIFFolderPath())) {
        loadBrainMapGIFImages();
        return;
    }
    QPointer<BrainMapView> self(this);
    // The places are fixed now: the data folder may change before the bytes arrive.
    const QString folder = brainMapGIFFolderPath();
    const QString archive = IOUtilities::stringForDocumentsFolder() + QLatin1Char('/') + archiveName();
    // Changes the status just while it is Downloading, so a failure that arrives after a reset or
    // memory warning does not overwrite Absent or Stopped.
    const auto failed = [self] {
        if (self && self->pictureStatus_ == PictureStatus::Downloading)
            self->pictureStatus_ = PictureStatus::Failed;
    };
    // Set before the request is made, because the failure handler does nothing in any other state.
    pictureStatus_ = PictureStatus::Downloading;
    // A shared copy of the flag lets the archive step read it without touching the map, which may
    // be gone by then.
    const std::shared_ptr<std::atomic<bool>> memoryWarning = memoryWarning_;
    QPointer<QNetworkReply> reply = UserManager::sharedManager().downloadFileAtURL(
        archiveURL(), {},
        [self, failed, memoryWarning, folder, archive](const QByteArray &data) {
            // The bytes arrive off the main thread: the map is looked at only on the main queue.
            archiveQueue().async([self, failed, data, memoryWarning, folder, archive] {
                // The map itself is not asked here: the archive is installed even when the map was
                // reset or deleted, so the next map finds its frames. A memory warning skips the
                // unpacking.
                const bool installed = !memoryWarning->load() && installBrainMapArchive(data, folder, archive);
                kit::DispatchQueue::main().async([self, failed, installed] {
                    if (!installed)
                        return failed();
                    // A reset during the download has set the status to Absent, and the picture
                    // must then stay away although its folder is now in place.
                    if (self && self->pictureStatus_ == PictureStatus::Downloading && !self->receivedMemoryWarning())
                        self->loadBrainMapGIFImages();
                });
            });
        },
        [failed](const QString &, const std::optional<RequestError> &) { failed(); });
    // Without a reply there is no request to wait for, so the status must not stay at Downloading.
    if (!reply)
        pictureStatus_ = PictureStatus::Failed;
}

void BrainMapView::loadBrainMapGIFImages()
{
    if (receivedMemoryWarning())
        return;
    brainMapGIFImageView_ = new kit::ImageView(layoutRect());
    brainMapGIFImageView_->setAlpha(kPictureAlpha);
    brainMapGIFImageView_->setUserInteractionEnabled(false);
    // Index 0 puts the frames beneath the still and the dots, so the still has to be hidden for a
    // frame to be seen.
    insertSubview(brainMapGIFImageView_, 0);
    pictureStatus_ = PictureStatus::Playing;
    // Starts a new run, so callbacks that carry an older number do nothing.
    ++frameGeneration_;
    loadBrainMapGIFImageAtIndex(0);
}

// Shows one frame and schedules the next: the file is read in the background, set on the main
// queue, and the timer then calls this method with index + 1. The interval starts after the frame
// is shown, so reading time adds to it.
void BrainMapView::loadBrainMapGIFImageAtIndex(int index)
{
    if (receivedMemoryWarning() || !isPlaying())
        return;
    const quint64 generation = frameGeneration_;
    QPointer<BrainMapView> self(this);
    // Index 47 is one past the last frame. The frames take at least 47 * 0.04 = 1.88 seconds, then
    // the still stands for 4 seconds before index 0 starts over.
    if (index >= kFramesCount) {
        if (brainMapGIFImageView_)
            brainMapGIFImageView_->setImage(kit::Image());
        showStillPicture(true);
        frameStep_ = kit::after(kLoopPause, [this, generation] {
            if (generation == frameGeneration_)
                loadBrainMapGIFImageAtIndex(0);
        }, this);
        return;
    }
    // File names count from 1 with two digits: index 0 reads 01.png and index 46 reads 47.png.
    const QString path = QString::asprintf("%s/%02d.png", qPrintable(brainMapGIFFolderPath()), index + 1);
    kit::DispatchQueue::background().async([self, path, index, generation] {
        framesRead.fetch_add(1);
        // A missing or unreadable frame is a null image: nothing shows for it and the loop goes on.
        const QImage pixels(path);
        kit::DispatchQueue::main().async([self, pixels, index, generation] {
            // The map may have been deleted, stopped or restarted while the file was read, so
            // everything is checked again before the views are touched.
            if (!self || generation != self->frameGeneration_ || !self->isPlaying() || self->receivedMemoryWarning())
                return;
            if (self->brainMapGIFImageView_)
                self->brainMapGIFImageView_->setImage(pixels.isNull() ? kit::Image() : kit::Image(pixels, kit::Device::scale()));
            // Hides the still when a frame is up and brings it back for a frame that could not be
            // read, so the panel does not go blank.
            self->showStillPicture(pixels.isNull() || !self->brainMapGIFImageView_);
            BrainMapView *map = self.data();
            map->frameStep_ = kit::after(kFrameInterval, [map, index, generation] {
                if (generation == map->frameGeneration_)
                    map->loadBrainMapGIFImageAtIndex(index + 1);
            }, map);
        });
    });
}

void BrainMapView::showStillPicture(bool shown)
{
    if (brainStillImageView_)
        brainStillImageView_->setHidden(!shown);
}

// Ends the loop but keeps the image view, which the callers discard themselves. A status of
// Failed, Stopped or Absent is left as it is.
void BrainMapView::stopBrainMapGIF()
{
    showStillPicture(true);
    if (pictureStatus_ == PictureStatus::Playing)
        pictureStatus_ = PictureStatus::Stopped;
    else if (pictureStatus_ == PictureStatus::Downloading)
        pictureStatus_ = PictureStatus::Absent;
    // Both steps are needed: the new generation turns away a frame still being read in the
    // background, and the cancel below removes a step already waiting on the clock.
    ++frameGeneration_;
    if (frameStep_) {
        kit::Clock::shared().cancel(frameStep_);
        frameStep_ = 0;
    }
}

void BrainMapView::sendMemoryWarning()
{
    // Set first, so that an archive step about to start already sees it. Nothing in this class
    // clears it again.
    memoryWarning_->store(true);
    stopBrainMapGIF();
    // Overrides what stopBrainMapGIF left, such as Absent after a broken-off download.
    pictureStatus_ = PictureStatus::Stopped;
    IOUtilities::discard(brainMapGIFImageView_);
    brainMapGIFImageView_ = nullptr;
}

// ---- Lookups ----

int BrainMapView::brainMapGIFFramesRead()
{
    return framesRead.load();
}

BrainMapDotButton *BrainMapView::getDotButtonInArea(int area, int index) const
{
    if (index < 0 || !dotButtonsPerArea_.contains(area))
        return nullptr;
    // On a const hash the operator returns the list by value; binding it to a const reference
    // keeps that copy alive until the method returns.
    const QList<BrainMapDotButton *> &dots = dotButtonsPerArea_[area];
    return index < dots.size() ? dots[index] : nullptr;
}

BrainMapDotButton *BrainMapView::getFirstDotButton() const
{
    return getDotButtonInArea(0, 0);
}

// ---- Statistics section ----

void BrainMapView::createWordCloud()
{
    // The chrome is made once and kept. Without a parent view this part is skipped, and a later
    // call can still make it.
    if (!wordCloudBackgroundView_ && parentView_) {
        WordCloudBackgroundView *chrome = WordCloudBackgroundView::viewWithFrame(parentView_->frame());
        chrome->setBrainMapView(this);
        chrome->setAlpha(0);
        chrome->setHidden(true);
        parentView_->addSubview(chrome);
        wordCloudBackgroundView_ = chrome;
    }
    if (parentProgressLabelsView_) {
        parentProgressLabelsView_->setLanguage(int(MultiLang::getTargetLanguage()));
        parentProgressLabelsView_->setProgressSlider(parentLessonsProgressSlider_);
        parentProgressLabelsView_->build();
    }
    if (ProgressSlider *slider = parentLessonsProgressSlider_) {
        slider->load();
        // This method can run again, also from zoomWordCloudInFromDotButton, and without detaching
        // first each slider event would be handled twice.
        detachFromSlider();
        slider->addTarget(this, [this](kit::Control *c) { onSliderChanged(static_cast<ProgressSlider *>(c)); }, kit::Control::ValueChanged);
        slider->addTarget(this, [this](kit::Control *c) { onSliderReleased(static_cast<ProgressSlider *>(c)); },
                          kit::Control::TouchUpInside | kit::Control::TouchUpOutside);
        // Remembered apart from the host's slider, which may be replaced before the targets are
        // taken off.
        sliderTarget_ = slider;
    }
}

void BrainMapView::startAnimation()
{
    // The queued blocks hold guarded pointers to the host's views and not the map, so they cope
    // with either being deleted first.
    QPointer<ProgressLabelsView> rings = parentProgressLabelsView_;
    QPointer<ProgressSlider> slider = parentLessonsProgressSlider_;
    if (rings) {
        // The rings read their figures from the user tables; their labels are main-thread views.
        kit::DispatchQueue::main().async([rings] {
            if (!rings)
                return;
            rings->updateInitialValues();
            rings->animateFromZeroToInitialProgresses();
        });
    }
    if (slider) {
        kit::DispatchQueue::background().async([slider] {
            // Computed in the background and handed to the main queue, where the slider may be
            // used.
            const float progress = ProgressSlider::computeRecordedProgress();
            kit::DispatchQueue::main().async([slider, progress] {
                if (!slider)
                    return;
                slider->setInitialProgress(progress);
                slider->animateFromZeroToInitialProgress();
            });
        });
    }
}

void BrainMapView::onSliderChanged(ProgressSlider *slider)
{
    const double v = slider->value();
    const double p0 = slider->getInitialProgress();
    // The slider cannot preview less than what is recorded: it springs back to that value.
    if (v < p0) {
        slider->setValue(p0);
        return;
    }
    // Recorded progress 1 leaves nothing to preview: m stays 0 rather than dividing by zero.
    const double m = (v == p0 || p0 >= 1) ? 0 : (v - p0) / (1 - p0);
    // Each dot moves from its own size towards full glow by the share m. With recorded progress
    // 0.4 and the slider at 0.7, m is 0.3 / 0.6 = 0.5, so each dot stands halfway.
    for (const QList<BrainMapDotButton *> &dots : std::as_const(dotButtonsPerArea_))
        for (BrainMapDotButton *dot : dots)
            dot->setDotSize(float(std::max(0.0, m * (BrainMapDotButton::kFullGlow - dot->initialSize()) + dot->initialSize())));
    if (parentProgressLabelsView_)
        parentProgressLabelsView_->updateProgresses();
}

void BrainMapView::onSliderReleased(ProgressSlider *slider)
{
    slider->animateFromCurrentToInitialProgress();
    // The block takes its own copy of the lists, so it does not reach back into the map.
    const auto dots = dotButtonsPerArea_;
    kit::View::animateWithDuration(kReleaseDuration, [dots] {
        for (const QList<BrainMapDotButton *> &area : dots)
            for (BrainMapDotButton *dot : area)
                dot->setDotSize(dot->initialSize());
    });
    if (parentProgressLabelsView_)
        parentProgressLabelsView_->animateFromCurrentToInitialProgresses();
}

void BrainMapView::detachFromSlider()
{
    // Takes the handlers off the slider they were added to. The event mask must cover those used
    // in createWordCloud.
    if (sliderTarget_)
        sliderTarget_->removeTarget(this, kit::Control::ValueChanged | kit::Control::TouchUpInside | kit::Control::TouchUpOutside);
    sliderTarget_ = nullptr;
}

void BrainMapView::onDotTap(BrainMapDotButton *dot)
{
    zoomWordCloudInFromDotButton(dot);
}

// ---- Reset ----

void BrainMapView::resetView()
{
    // Comes first to give the host's content and header views back their transform and opacity, in
    // case the reset interrupts an open cloud.
    resetSubviews();
    AudioMng::sharedInstance().stopBackgroundAudio();
    if (wordCloudBackgroundView_)
        wordCloudBackgroundView_->removeFromSuperview();
    // Leaving its superview stops the cloud.
    IOUtilities::discard(wordCloudView_);
    wordCloudView_ = nullptr;
    stopBrainMapGIF();
    IOUtilities::discard(brainMapGIFImageView_);
    brainMapGIFImageView_ = nullptr;
    detachFromSlider();
    if (parentProgressLabelsView_)
        parentProgressLabelsView_->resetProgresses();
    if (parentLessonsProgressSlider_)
        parentLessonsProgressSlider_->resetView();
    for (const QList<BrainMapDotButton *> &dots : std::as_const(dotButtonsPerArea_))
        for (BrainMapDotButton *dot : dots)
            dot->setHidden(true);
}

void BrainMapView::removeFromSuperview()
{
    // The reset goes first so that the host's views are restored and the timers stopped before the
    // map leaves the screen.
    resetView();
    kit::View::removeFromSuperview();
}
