#pragma once

#include "kit/images/ImageView.h"
#include "kit/views/View.h"

#include <functional>

// A round check mark centred on a screen after a successful account action: it pops in, then
// fades out, and the screen goes on in the completion. Made anew for each use. Main thread only.
class SuccessView : public kit::View
{
    Q_OBJECT
public:
    // Told when the animation has ended; `finished` is false when it was interrupted.
    using Completion = std::function<void(bool finished)>;

    // A square of side `size` centred in the view's bounds, hidden (alpha 0). The caller adds it
    // (usually to that view).
    SuccessView(double size, const kit::View *centeredInView);

    // From a scale of 0.8 to full size while the alpha goes to 1.
    void animateAppearWithDuration(double duration, Completion completion = {});
    // To a scale of 0.8 while the alpha goes to 0.
    void animateDisappearWithDuration(double duration, Completion completion = {});
    void animateAppear(bool appear, double duration, Completion completion = {});
    // What every screen does with it: in over 0.6 s, out over 0.6 s, then the completion.
    void animateSuccessWithCompletion(Completion completion);
    // A check mark of side 100 centred in `view`: added, in and out, taken away again, then the
    // completion (which runs while `view` lives; the caller guards what it captures).
    static void showIn(kit::View *view, Completion completion = {});

    kit::ImageView *imageView() const { return imageView_; }
    void setImageView(kit::ImageView *view) { imageView_ = view; }

private:
    kit::ImageView *imageView_ = nullptr;
};
