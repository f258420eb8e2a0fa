/*
 * Animates its own width from zero to the screen's width, then fades out and returns to zero width
 * at full alpha. The fade and the final reset run only if the stage before them finished, so a
 * stopped run changes nothing more.
 */
#include "toolkit/bars/AudioProgressView.h"

#include "kit/foundation/Device.h"
#include "toolkit/views/ViewIOUtilities.h"

AudioProgressView::AudioProgressView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::white);
    resetProgress();
}

void AudioProgressView::animateProgressWithDuration(double duration)
{
    stopAnimation();
    resetProgress();
    setAlpha(1);
    kit::View::animateWithDuration(duration, [this] {
        IOUtilities::set(this, kit::Device::screenSize().width(), IOUtilities::FrameWidth);
    }, [this](bool finished) {
        if (!finished)
            return; // a new run or a stop took over
        IOUtilities::fadeOutWithCompletion(this, [this](bool faded) {
            if (!faded)
                return;
            // Width goes first, so restoring alpha does not show the full bar again.
            resetProgress();
            setAlpha(1);
        });
    });
}

void AudioProgressView::stopAnimation() { layer()->removeAllAnimations(); }

void AudioProgressView::resetProgress() { IOUtilities::set(this, 0, IOUtilities::FrameWidth); }
