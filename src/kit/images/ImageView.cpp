/*
 * Chooses which picture to show and hands its pixels to the layer. Setters, animation steps and
 * finished downloads change the fields and then call refresh(), which takes the picture from
 * displayedImage() and tints or mirrors it as needed.
 */
#include "kit/images/ImageView.h"

#include "kit/images/RemoteImageLoader.h"
#include "kit/foundation/Timer.h"

namespace kit {

ImageView::ImageView(const QRectF &frame) : View(frame)
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::transparent);
}

ImageView::ImageView(const Image &image) : ImageView(QRectF(QPointF(), image.size()))
{
    setImage(image);
}

ImageView::~ImageView() { stopAnimating(); }

void ImageView::directionDidChange() { refresh(); }

void ImageView::setImage(const Image &image)
{
    image_ = image;
    loadingUrl_.clear(); // a picture set by hand wins over a download still under way
    refresh();
}

void ImageView::setHighlightedImage(const Image &image)
{
    highlightedImage_ = image;
    refresh();
}

void ImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    refresh();
}

void ImageView::setTintColor(const QColor &colour)
{
    tint_ = colour;
    refresh();
}

const Image &ImageView::displayedImage() const
{
    // A running animation wins over the highlighted picture, which wins over the plain one. The
    // bound check guards against a list shorter than the current frame number.
    if (timer_ && frame_ < int(animationImages_.size()))
        return animationImages_[size_t(frame_)];
    if (highlighted_ && !highlightedImage_.isNull())
        return highlightedImage_;
    return image_;
}

void ImageView::refresh()
{
    const Image &shown = displayedImage();
    if (shown.isNull()) {
        layer()->setContents(QImage());
        return;
    }
    QImage pixels = shown.isTemplate() ? shown.tinted(tint_).pixels() : shown.pixels();
    if (shown.flipsForRightToLeftLayoutDirection() && isRightToLeft())
        pixels = pixels.mirrored(true, false);
    // The layer places contents by their point size: pixels over the image's scale.
    pixels.setDevicePixelRatio(shown.scale());
    layer()->setContents(pixels);
}

void ImageView::startAnimating()
{
    if (timer_ || animationImages_.empty())
        return;
    // Four pictures over 2 seconds show for 0.5 seconds each; without a positive duration, each
    // shows for a thirtieth of a second.
    const double perFrame = animationDuration_ > 0 ? animationDuration_ / double(animationImages_.size()) : 1.0 / 30.0;
    frame_ = 0;
    passes_ = 0;
    timer_ = Timer::scheduledTimer(perFrame, true, [this] { step(); }, this);
    // Comes after timer_ is set, because displayedImage() returns animation frames only while
    // there is a timer.
    refresh();
}

void ImageView::step()
{
    if (++frame_ >= int(animationImages_.size())) {
        frame_ = 0;
        // With three pictures and a repeat count of 2, the third step completes pass 1 and the
        // sixth completes pass 2 and stops. A count of zero or less runs until stopAnimating().
        if (repeatCount_ > 0 && ++passes_ >= repeatCount_) {
            stopAnimating();
            return;
        }
    }
    refresh();
}

void ImageView::stopAnimating()
{
    if (!timer_)
        return;
    timer_->invalidate();
    // Dropped before refresh(), so that the still picture comes back.
    timer_.reset();
    refresh();
}

void ImageView::setImageWithURL(const QUrl &url, const Image &placeholder, std::function<void(const Image &, const QString &)> completion)
{
    image_ = placeholder;
    refresh();
    // Set before load(), so the callback finds its request current even if it is called at once.
    loadingUrl_ = url;
    RemoteImageLoader::shared().load(url, [this, url, completion](const Image &image, const QString &error) {
        // Only the latest request may change the picture (cells are reused for other people).
        if (loadingUrl_ == url && !image.isNull()) {
            image_ = image;
            refresh();
        }
        if (loadingUrl_ == url)
            loadingUrl_.clear();
        // Runs for failed and superseded requests too. A failed download leaves the placeholder
        // showing.
        if (completion)
            completion(image, error);
    }, this);
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const { return displayedImage().size(); }

} // namespace kit
