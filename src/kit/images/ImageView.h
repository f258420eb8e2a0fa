#pragma once

#include "kit/images/Image.h"
#include "kit/views/View.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Timer;

// A view showing an image placed by its content mode: template images take the tint colour, a
// highlighted image replaces the image while highlighted, and a list of images plays frame by
// frame on the kit clock.
class ImageView : public View
{
    Q_OBJECT
public:
    explicit ImageView(const QRectF &frame = QRectF());
    explicit ImageView(const Image &image);
    ~ImageView() override;

    const Image &image() const { return image_; }
    void setImage(const Image &image);
    const Image &highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image &image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &colour);

    void setAnimationImages(const std::vector<Image> &images) { animationImages_ = images; }
    const std::vector<Image> &animationImages() const { return animationImages_; }
    // Seconds for one pass over the images; 0 means 1/30 s per image.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // Passes to play; 0 plays until stopped.
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // The frame shown now while animating (-1 when not).
    int animationFrame() const { return timer_ ? frame_ : -1; }

    // Shows the placeholder, then the downloaded picture; a failed download keeps the placeholder.
    // `completion` gets the picture (null on failure) and the error text.
    void setImageWithURL(const QUrl &url, const Image &placeholder = Image(),
                         std::function<void(const Image &, const QString &)> completion = {});

    // The image currently drawn (animation frame, highlighted or plain), before tinting.
    const Image &displayedImage() const;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void directionDidChange() override;

private:
    void refresh();
    void step();

    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
    QColor tint_{0x00, 0x7a, 0xff};
    std::vector<Image> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    int frame_ = 0;
    int passes_ = 0;
    std::shared_ptr<Timer> timer_;
    QUrl loadingUrl_;
};

} // namespace kit
