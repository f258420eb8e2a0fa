#pragma once

#include "kit/foundation/Clock.h"
#include "kit/views/View.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"
#include "progress/views/SectionViewAnimating.h"
#include "vocabulary/WordCloudBrainMap.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <atomic>
#include <memory>
#include <optional>

namespace kit {
class ImageView;
}
class BrainMapDotButton;
class WordCloudBackgroundView;
class WordCloudView;
class WordCloudViewDelegate;

// The brain-shaped map of what the learner has learned in the current target language: 43 glowing
// dots in four areas over an animated brain picture (47 frames downloaded once as an archive).
// Tapping a dot zooms into it and opens the word cloud of its words inside the chrome; in the
// statistics tab the lessons slider previews the map at more progress. Main thread.
class BrainMapView : public kit::View, public SectionViewAnimating, public WordCloudBrainMap
{
    Q_OBJECT
public:
    static constexpr int kFramesCount = 47;
    static constexpr double kFrameInterval = 0.04;
    static constexpr double kLoopPause = 4;
    static constexpr double kReleaseDuration = 0.6;
    static constexpr double kZoomDuration = 0.8;
    // The brain picture is drawn half transparent over the tab's background.
    static constexpr double kPictureAlpha = 0.5;

    // Where the brain picture stands for this map.
    enum class PictureStatus {
        Absent,      // not shown on this device, or reset before it arrived
        Downloading, // the archive is on its way
        Failed,      // the download or the archive failed; the next map tries again
        Playing,     // the frames loop
        Stopped,     // reset, removed or dropped after a memory warning
    };

    // A built map of that size at the origin; the caller owns it until it is added to a view.
    static BrainMapView *viewWithSize(const QSizeF &size);
    ~BrainMapView() override;

    // The dot centres of an area in the map's coordinates (phone or pad layout); the position in
    // the list is the dot index stored with the words.
    static QList<QPointF> dotCentersInArea(int area, bool pad);
    // The documents folder that holds the picture's frames once they arrived.
    static QString brainMapGIFFolderPath();
    // Whether this device shows the picture at all: phones other than the 480-point one, pads at
    // scale 2 or more.
    static bool deviceShowsBrainMapGIF();

    // Host configuration (weak references).
    kit::View *parentView() const { return parentView_; }
    void setParentView(kit::View *view) { parentView_ = view; }
    kit::View *parentHeaderView() const { return parentHeaderView_; }
    void setParentHeaderView(kit::View *view) { parentHeaderView_ = view; }
    kit::View *parentContentView() const { return parentContentView_; }
    void setParentContentView(kit::View *view) { parentContentView_ = view; }
    ProgressSlider *parentLessonsProgressSlider() const { return parentLessonsProgressSlider_; }
    void setParentLessonsProgressSlider(ProgressSlider *slider) { parentLessonsProgressSlider_ = slider; }
    ProgressLabelsView *parentProgressLabelsView() const { return parentProgressLabelsView_; }
    void setParentProgressLabelsView(ProgressLabelsView *view) { parentProgressLabelsView_ = view; }
    WordCloudViewDelegate *wordCloudViewDelegate() const { return wordCloudViewDelegate_; }
    void setWordCloudViewDelegate(WordCloudViewDelegate *delegate) { wordCloudViewDelegate_ = delegate; }
    void setScreenSource(int source) { screenSource_ = source; }
    bool isFromStatistics() const { return isFromStatistics_; }
    void setIsFromStatistics(bool fromStatistics) { isFromStatistics_ = fromStatistics; }
    void setWordButtonsEntranceAnimationEnabled(bool enabled) { wordButtonsEntranceAnimationEnabled_ = enabled; }
    void setIsInLessonComplete(bool inLessonComplete) { isInLessonComplete_ = inLessonComplete; }
    const std::optional<QList<int>> &learnedTextResourcesIds() const { return learnedTextResourcesIds_; }
    void setLearnedTextResourcesIds(const std::optional<QList<int>> &ids) { learnedTextResourcesIds_ = ids; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int id) { categoryId_ = id; }

    // Makes the chrome (hidden) on the parent view and readies the statistics rings and slider.
    void createWordCloud();
    void startAnimation() override;

    void zoomWordCloudInFromDotButton(BrainMapDotButton *dot);
    void zoomWordCloudOut();
    void startWordButtonsAnimation();
    // The open cloud redraws its words (a language or phonetic toggle changed).
    void updateWordButtons();

    // nullptr for index -1, an area without dots, or an index past the area's list.
    BrainMapDotButton *getDotButtonInArea(int area, int index) const;
    BrainMapDotButton *getFirstDotButton() const;
    // The cloud's square in a parent view of that size: margins, and room for the header or the
    // continue button.
    QRectF wordCloudFrameInSize(const QSizeF &parent) const;
    // The area's dots in index order.
    QList<BrainMapDotButton *> dotButtonsInArea(int area) const { return dotButtonsPerArea_.value(area); }

    // Back to a bare map: no cloud, no chrome on screen, no picture, hidden dots, slider released.
    void resetView();
    void removeFromSuperview() override;
    // Drops the picture and stops its frames for good; dots and cloud keep working.
    void sendMemoryWarning();

    void onDotTap(BrainMapDotButton *dot);
    void onSliderChanged(ProgressSlider *slider);
    void onSliderReleased(ProgressSlider *slider);

    WordCloudView *wordCloudView() const;
    WordCloudBackgroundView *wordCloudBackgroundViewObject() const;
    BrainMapDotButton *zoomedInBrainMapDotButton() const;
    kit::ImageView *brainMapGIFImageView() const { return brainMapGIFImageView_; }
    // The brain without sparks, shown whenever no frame is: before the frames arrive, between
    // their loops, on devices that play none and after they stop.
    kit::ImageView *brainStillImageView() const { return brainStillImageView_; }
    // Where the dots and the picture are laid out: their design size scaled to fit the map,
    // centred, so a map of any size keeps its dots on the brain.
    QRectF layoutRect() const;
    bool receivedMemoryWarning() const { return memoryWarning_->load(); }
    PictureStatus pictureStatus() const { return pictureStatus_; }
    // Frame files read so far by every map (any thread).
    static int brainMapGIFFramesRead();

    // The cloud's view of this map.
    bool wordButtonsEntranceAnimationEnabled() const override { return wordButtonsEntranceAnimationEnabled_; }
    bool isWordButtonsEntranceAnimating() const override { return isWordButtonsEntranceAnimating_; }
    void setIsWordButtonsEntranceAnimating(bool animating) override { isWordButtonsEntranceAnimating_ = animating; }
    bool isWordCloudZoomedIn() const override { return isWordCloudZoomedIn_; }
    bool isInLessonComplete() const override { return isInLessonComplete_; }
    int screenSource() const override { return screenSource_; }
    WordCloudChrome *wordCloudBackgroundView() const override;

private:
    explicit BrainMapView(const QRectF &frame);
    void loadView();
    void loadBrainMapGIF();
    void loadBrainMapGIFImages();
    void loadBrainMapGIFImageAtIndex(int index);
    void stopBrainMapGIF();
    void showStillPicture(bool shown);
    // Where the still's brain lies: where the frames draw theirs.
    QRectF stillPictureRect() const;
    bool isPlaying() const { return pictureStatus_ == PictureStatus::Playing; }
    void resetSubviews();
    void detachFromSlider();

    QHash<int, QList<BrainMapDotButton *>> dotButtonsPerArea_;
    QPointer<kit::View> parentView_;
    QPointer<kit::View> parentHeaderView_;
    QPointer<kit::View> parentContentView_;
    QPointer<ProgressSlider> parentLessonsProgressSlider_;
    QPointer<ProgressLabelsView> parentProgressLabelsView_;
    QPointer<ProgressSlider> sliderTarget_; // the slider this map listens to, while it does
    WordCloudViewDelegate *wordCloudViewDelegate_ = nullptr;
    int screenSource_ = 0;
    bool isFromStatistics_ = false;
    bool wordButtonsEntranceAnimationEnabled_ = false;
    bool isInLessonComplete_ = false;
    std::optional<QList<int>> learnedTextResourcesIds_;
    int categoryId_ = 0;

    QPointer<BrainMapDotButton> zoomedInBrainMapDotButton_;
    bool isWordCloudZoomedIn_ = false;
    bool isWordButtonsEntranceAnimating_ = false;
    QPointer<WordCloudView> wordCloudView_;
    QPointer<WordCloudBackgroundView> wordCloudBackgroundView_;
    kit::ImageView *brainMapGIFImageView_ = nullptr;
    kit::ImageView *brainStillImageView_ = nullptr;
    // Set by a memory warning; shared with the archive's background steps, which may outlive the map.
    std::shared_ptr<std::atomic<bool>> memoryWarning_ = std::make_shared<std::atomic<bool>>(false);
    PictureStatus pictureStatus_ = PictureStatus::Absent;
    quint64 frameGeneration_ = 0;
    kit::Clock::Token frameStep_ = 0;
};
