#pragma once

// Told when the new words have flown into a word cloud, and by the brain map again when a cloud
// it opened has closed.
class WordCloudViewDelegate
{
public:
    virtual ~WordCloudViewDelegate() = default;
    virtual void wordButtonsEntranceAnimationDidFinish() {}
};
