#pragma once

#include "kit/images/Image.h"
#include "kit/views/View.h"

#include <functional>
#include <vector>

namespace kit {

class ImageView;

// A row of stars showing a rating, drawn with an empty and a full star image; a star can be half
// full. When editable, a tap or a drag sets the rating from where the finger is (in halves when
// half ratings are on), kept between the minimum and the maximum. Main thread only.
class RatingView : public View
{
    Q_OBJECT
public:
    explicit RatingView(const QRectF &frame = QRectF());
    ~RatingView() override;

    Image emptyImage() const { return emptyImage_; }
    void setEmptyImage(const Image &image);
    Image fullImage() const { return fullImage_; }
    void setFullImage(const Image &image);
    // How each star image fills its square.
    ContentMode imageContentMode() const { return imageContentMode_; }
    void setImageContentMode(ContentMode mode);

    int maxRating() const { return maxRating_; }
    void setMaxRating(int stars);
    double minRating() const { return minRating_; }
    void setMinRating(double rating);
    bool halfRatings() const { return halfRatings_; }
    void setHalfRatings(bool halves) { halfRatings_ = halves; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }

    // 0 shows no star full; a set rating is kept within [0, maxRating].
    double rating() const { return rating_; }
    void setRating(double rating);
    // Told of every change the learner makes.
    void setRatingChangedHandler(std::function<void(double rating)> handler) { changed_ = std::move(handler); }

    // The rating a touch at `x` (own coordinates) gives.
    double ratingForPosition(double x) const;

    void layoutSubviews() override;
    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;

private:
    // ---- implementation (RatingView.cpp) ----
    Image emptyImage_;
    Image fullImage_;
    ContentMode imageContentMode_ = ContentMode::ScaleAspectFit;
    int maxRating_ = 5;
    double minRating_ = 0;
    bool halfRatings_ = false;
    bool editable_ = false;
    double rating_ = 0;
    std::function<void(double)> changed_;

    // Each star: the empty image, and over it the full one in a holder cut to the star's fill.
    struct Star
    {
        ImageView *empty = nullptr;
        View *fullHolder = nullptr;
        ImageView *full = nullptr;
    };
    void buildStars();
    void placeStars();
    void ratingTouched(Touch &touch);
    std::vector<Star> stars_;
};

} // namespace kit
