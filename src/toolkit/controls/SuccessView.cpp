/*
 * Shows a check mark by animating alpha and scale together, forwards to appear and backwards to
 * disappear. The full run chains the two through completions: the end of the first starts the
 * second, and the end of the second reaches the caller. The static entry point also creates the
 * view and takes it away again.
 */
#include "toolkit/controls/SuccessView.h"

#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QPointer>

namespace {
constexpr double kHiddenScale = 0.8;
constexpr double kSuccessStepDuration = 0.6;
constexpr double kShownSize = 100;
} // namespace

// Without a view to centre in, the square is centred in a space of its own size instead.
SuccessView::SuccessView(double size, const kit::View *centeredInView)
    : kit::View(CGRectCenterInSize(centeredInView ? centeredInView->bounds().size() : QSizeF(size, size), QSizeF(size, size)))
{
    imageView_ = IOUtilities::imageViewWithImage(kit::Image::named(QStringLiteral("checkmark-button")), QRectF(0, 0, size, size));
    IOUtilities::setRounded(imageView_);
    addSubview(imageView_);
    setAlpha(0);
}

void SuccessView::animateAppearWithDuration(double duration, Completion completion)
{
    // The small scale is set outside the animation block, so it is the state the animation starts
    // from.
    setTransform(QTransform::fromScale(kHiddenScale, kHiddenScale));
    kit::View::animateWithDuration(duration, [this] {
        setAlpha(1);
        setTransform(QTransform());
    }, std::move(completion));
}

void SuccessView::animateDisappearWithDuration(double duration, Completion completion)
{
    kit::View::animateWithDuration(duration, [this] {
        setAlpha(0);
        setTransform(QTransform::fromScale(kHiddenScale, kHiddenScale));
    }, std::move(completion));
}

void SuccessView::animateAppear(bool appear, double duration, Completion completion)
{
    if (appear)
        animateAppearWithDuration(duration, std::move(completion));
    else
        animateDisappearWithDuration(duration, std::move(completion));
}

void SuccessView::showIn(kit::View *view, Completion completion)
{
    auto *success = new SuccessView(kShownSize, view);
    view->addSubview(success);
    // The view may be deleted before its animation reports back; the guarded pointer is then null
    // instead of dangling.
    QPointer<SuccessView> guard(success);
    success->animateSuccessWithCompletion([guard, completion = std::move(completion)](bool finished) {
        // The check mark is discarded before the caller's completion runs, so that code no longer
        // has to deal with it.
        IOUtilities::discard(guard);
        if (completion)
            completion(finished);
    });
}

void SuccessView::animateSuccessWithCompletion(Completion completion)
{
    // The first step's result is ignored: the fade-out follows even an interrupted fade-in, and
    // the caller gets only the second step's `finished`. The lambda is mutable so that the stored
    // completion can be moved on.
    animateAppear(true, kSuccessStepDuration, [this, completion = std::move(completion)](bool) mutable {
        animateAppear(false, kSuccessStepDuration, std::move(completion));
    });
}
