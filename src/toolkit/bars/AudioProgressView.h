#pragma once

#include "kit/views/View.h"

// A thin white bar that grows from nothing to the screen's width while a sound plays, then fades
// out and resets. Its width is its progress. Main thread only.
class AudioProgressView : public kit::View
{
    Q_OBJECT
public:
    explicit AudioProgressView(const QRectF &frame = QRectF());

    // Starts a run of `duration` seconds from width 0 at full alpha; a running one stops first.
    void animateProgressWithDuration(double duration);
    // Drops every running animation; the bar keeps the width it was set to (screens then reset it).
    void stopAnimation();
    // Width 0.
    void resetProgress();
};
