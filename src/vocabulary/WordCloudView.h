#pragma once

#include "kit/views/TagSphereView.h"

#include "kit/images/Image.h"
#include "kit/services/MotionManager.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class AudioProgressView;
class BrainMapDotButton;
class LanguageToggleButton;
class WordButton;
class WordCloudBrainMap;
class WordCloudViewDelegate;

namespace kit {
class ImageView;
class Timer;
}

// Learnt words as buttons on a slowly turning sphere: the header of the unit review and the
// zoomed-in dot of the brain map, where a finished unit's new words fly in one by one. Dragging or
// turning the device turns the sphere; a tapped word flips to its other language and plays.
class WordCloudView : public kit::TagSphereView
{
    Q_OBJECT
public:
    using RotationRate = kit::MotionManager::RotationRate;
    // Gyroscope rates below this (rad/s) count as still.
    static constexpr double kGyroThreshold = 0.2;

    explicit WordCloudView(const QRectF &frame = QRectF());
    ~WordCloudView() override;

    // The glow of a brain-map area (0 blue, 1 yellow, 2 green, 3 red); a null image for another.
    static kit::Image getImageForArea(int area);
    // 0 and 1 (lessons) give 0, 2 and 3 (daily and weekly lessons) 1, 4 (conversation) 3, 5 (vocabulary) 2.
    static int getAreaForSource(int screenSource);

    WordCloudViewDelegate *delegate() const { return delegate_; }
    void setDelegate(WordCloudViewDelegate *delegate) { delegate_ = delegate; }
    WordCloudBrainMap *brainMapView() const { return brainMap_; }
    void setBrainMapView(WordCloudBrainMap *brainMap) { brainMap_ = brainMap; }
    BrainMapDotButton *dotButton() const;
    void setDotButton(BrainMapDotButton *dot);
    std::optional<QList<int>> learnedTextResourcesIds() const { return learnedIds_; }
    void setLearnedTextResourcesIds(const std::optional<QList<int>> &ids) { learnedIds_ = ids; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int id) { categoryId_ = id; }
    int area() const { return area_; }
    void setArea(int area) { area_ = area; }
    AudioProgressView *audioProgressView() const;
    void setAudioProgressView(AudioProgressView *view);
    LanguageToggleButton *languageToggleButton() const;
    void setLanguageToggleButton(LanguageToggleButton *button);
    bool isWordAnimating() const { return wordAnimating_; }
    void setIsWordAnimating(bool animating) { wordAnimating_ = animating; }
    bool isWordCloudStopped() const { return stopped_; }
    bool cloudAutorotationEnabled() const { return autorotationEnabled_; }
    void setCloudAutorotationEnabled(bool enabled) { autorotationEnabled_ = enabled; }
    RotationRate lastRotationRate() const { return lastRate_; }
    kit::MotionManager *motionManager() const { return motionManager_.get(); }
    kit::Timer *motionTimer() const { return motionTimer_.get(); }
    kit::ImageView *backgroundImageView() const { return backgroundImageView_; }
    kit::ImageView *glowImageView() const { return glowImageView_; }
    const QList<WordButton *> &wordButtonClones() const { return clones_; }

    // Reads the words and builds the cloud; once, before the cloud is shown.
    void build();
    void zoomInAnimated(bool animated);
    void zoomOut();
    void stop();
    void startWordButtonsAnimation();
    void animateWordButtonAtIndex(int index);
    void updateWordButtons();
    void fadeOutOtherWordButtons(WordButton *except = nullptr);
    void fadeInOtherWordButtons(WordButton *except = nullptr);
    void onGyroUpdated();
    void removeFromSuperview() override;
    // The words on the sphere, in text-row order.
    const QList<WordButton *> &wordButtons() const { return words_; }

    void timerStart() override;
    void setTagOfPoint(int index, const Point &point) override;
    void handlePanGesture(kit::PanGestureRecognizer &pan) override;

private:
    // The ids of the words to show; when they come from the dot's rows, `dotCategories` gets each
    // row's category in the same order.
    // The words of the cloud; a dot's words also give each word's category by its id.
    QList<int> wordIdsToShow(QHash<int, int> *dotCategories) const;
    void finishEntranceAnimation();

    WordCloudViewDelegate *delegate_ = nullptr;
    WordCloudBrainMap *brainMap_ = nullptr;
    QPointer<BrainMapDotButton> dot_;
    std::optional<QList<int>> learnedIds_;
    int categoryId_ = 0;
    bool wordAnimating_ = false;
    int area_ = 0;
    QPointer<AudioProgressView> audioProgressView_;
    QPointer<LanguageToggleButton> languageToggleButton_;
    std::unique_ptr<kit::MotionManager> motionManager_;
    RotationRate lastRate_;
    bool stopped_ = false;
    bool autorotationEnabled_ = true;
    QList<WordButton *> clones_;
    QList<WordButton *> words_;
    std::shared_ptr<kit::Timer> motionTimer_;
    kit::ImageView *backgroundImageView_ = nullptr;
    kit::ImageView *glowImageView_ = nullptr;
};
