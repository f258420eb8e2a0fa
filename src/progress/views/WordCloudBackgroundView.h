#pragma once

#include "kit/controls/Button.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/controls/LanguageToggleButtonDelegate.h"
#include "vocabulary/WordCloudBrainMap.h"

#include <QPointer>

namespace kit {
class Image;
}
class BrainMapView;

// The full-screen frame around a word cloud opened from the brain map: a zoomed brain picture with
// faint pulsing dots in the area's colour, a header band (in the result screens with the title
// and the totals line the new words count up on), the language and phonetic toggles, and the way
// out: a close button in the statistics tab, the continue button in the result screens.
class WordCloudBackgroundView : public kit::View, public LanguageToggleButtonDelegate, public WordCloudChrome
{
    Q_OBJECT
public:
    static WordCloudBackgroundView *viewWithFrame(const QRectF &frame);

    // The map that owns this chrome (weak: the map outlives it or takes it down).
    BrainMapView *brainMapView() const;
    void setBrainMapView(BrainMapView *map);

    // Rebuilds the header, the dots and the way out for a zoom into a dot of the picture's area.
    void buildWithImage(const kit::Image &image);
    void updateTotalWordsWithCount(int count, int maximum) override;
    void bringContinueButtonToFront();
    void dismissWordCloud();
    void onPhoneticToggleTap();
    void didToggledToMotherLanguage(bool motherLanguage) override;
    void updatePhoneticButtonPosition();
    void addBackgroundDotsWithImage(const kit::Image &image);

    // The "%@ %ld/%ld %@" totals text.
    static QString totalWordsText(int count, int maximum);
    // Rows of the decorative dots' grid left empty: the middle one in the statistics tab, the top
    // one in the result screens.
    static int emptyDotsRow(bool entrance) { return entrance ? 0 : 1; }

    AudioProgressView *viewAudioProgress() const override { return viewAudioProgress_; }
    LanguageToggleButton *languageToggleButton() const override { return languageToggleButton_; }
    kit::Button *buttonPhoneticToggle() const { return buttonPhoneticToggle_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Label *labelTotalWords() const { return labelTotalWords_; }
    kit::View *viewDotsWrapper() const { return viewDotsWrapper_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *buttonContinue() const { return buttonContinue_; }

private:
    explicit WordCloudBackgroundView(const QRectF &frame);
    void initView();
    void buildHeader(bool entrance);
    void addWayOut();
    bool entrance() const;

    QPointer<BrainMapView> brainMapView_;
    LanguageToggleButton *languageToggleButton_ = nullptr;
    kit::Button *buttonPhoneticToggle_ = nullptr;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Label> labelTotalWords_;
    QPointer<AudioProgressView> viewAudioProgress_;
    QPointer<kit::View> viewDotsWrapper_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> buttonContinue_;
};
