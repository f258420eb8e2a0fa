#pragma once

#include "kit/controls/Button.h"
#include "vocabulary/WordCloudView.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>

class ControllerManager;
class SuperViewController;
class WordCloudView;

// One word of the word cloud: its text in the mother or target language (or the phonetic form),
// fitted in height to its text; a tap flips it to the other language, enlarges it in the middle of
// the cloud and plays its audio.
class WordButton : public kit::Button
{
    Q_OBJECT
public:
    static constexpr double kFlipMinimumDuration = 2.0;

    // A new word button of the cloud: 100 x 100 (200 x 100 on pad), three centred white title
    // lines shrinking down to a fifth of their size.
    static WordButton *buttonInCloud(WordCloudView *cloud);
    ~WordButton() override;

    int area() const { return area_; }
    void setArea(int area) { area_ = area; }
    int wordId() const { return wordId_; }
    void setWordId(int id) { wordId_ = id; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int id) { categoryId_ = id; }
    QString motherText() const { return motherText_; }
    void setMotherText(const QString &text) { motherText_ = text; }
    QString targetText() const { return targetText_; }
    void setTargetText(const QString &text) { targetText_ = text; }
    QString targetPhonetic() const { return targetPhonetic_; }
    void setTargetPhonetic(const QString &text) { targetPhonetic_ = text; }
    bool isAutoSizingEnabled() const { return autoSizing_; }
    void setIsAutoSizingEnabled(bool enabled) { autoSizing_ = enabled; }
    SuperViewController *superViewController() const { return superViewController_; }
    WordCloudView *wordCloudView() const { return cloud_; }
    void setWordCloudView(WordCloudView *cloud) { cloud_ = cloud; }
    ControllerManager *controllerManager() const { return controllerManager_; }
    QString audioFilePath() const { return audioFilePath_; }
    bool isAnimating() const { return animating_; }
    bool isTextChanged() const { return textChanged_; }
    QSizeF initialSize() const { return initialSize_; }
    void setInitialSize(const QSizeF &size) { initialSize_ = size; }
    double initialAlpha() const { return initialAlpha_; }
    double initialNumberOfLines() const { return initialNumberOfLines_; }

    void load();
    void updateText();
    void autoSize();
    void fadeOut();
    void fadeIn();
    void onWordTap();
    void animateTranslation();
    void animateTranslationWithCompletion(std::function<void()> completion);

private:
    explicit WordButton(const QRectF &frame);
    // The text shown now, and whether it is the mother side.
    QString currentText() const;

    int area_ = 0;
    int wordId_ = 0;
    int categoryId_ = 0;
    QString motherText_;
    QString targetText_;
    QString targetPhonetic_;
    bool autoSizing_ = true;
    SuperViewController *superViewController_ = nullptr; // owned
    QPointer<WordCloudView> cloud_;
    ControllerManager *controllerManager_ = nullptr;
    QString audioFilePath_;
    bool animating_ = false;
    bool textChanged_ = false;
    QSizeF initialSize_;
    double initialAlpha_ = 1;
    double initialNumberOfLines_ = 3;
};
