#pragma once

class AudioProgressView;
class LanguageToggleButton;

// The frame around a word cloud opened from the brain map, as the cloud sees it: the totals line it
// counts new words on, and the audio bar and language toggle it borrows when it has none of its own.
// The brain map's chrome (in the progress views, above this library) implements it.
class WordCloudChrome
{
public:
    virtual ~WordCloudChrome() = default;
    virtual void updateTotalWordsWithCount(int count, int maximum) = 0;
    virtual AudioProgressView *viewAudioProgress() const = 0;
    virtual LanguageToggleButton *languageToggleButton() const = 0;
};

// The brain map that holds a word cloud, as the cloud sees it. The brain map (in the progress
// views, above this library) implements it; the review screen's cloud has none.
class WordCloudBrainMap
{
public:
    virtual ~WordCloudBrainMap() = default;
    // Result screens: the unit's new words fly into the cloud one by one.
    virtual bool wordButtonsEntranceAnimationEnabled() const = 0;
    virtual bool isWordButtonsEntranceAnimating() const = 0;
    virtual void setIsWordButtonsEntranceAnimating(bool animating) = 0;
    virtual bool isWordCloudZoomedIn() const = 0;
    virtual bool isInLessonComplete() const = 0;
    // 0 lesson, 1 tutorial intro, 2 daily lesson, 3 weekly lesson, 4 conversation, 5 vocabulary.
    virtual int screenSource() const = 0;
    virtual WordCloudChrome *wordCloudBackgroundView() const = 0;
};
