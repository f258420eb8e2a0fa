#include "kit/controls/RatingView.h"

namespace kit {

RatingView::RatingView(const QRectF &frame) : View(frame) {}

RatingView::~RatingView() = default;

void RatingView::setEmptyImage(const Image &image) { emptyImage_ = image; }

void RatingView::setFullImage(const Image &image) { fullImage_ = image; }

void RatingView::setImageContentMode(ContentMode mode) { imageContentMode_ = mode; }

void RatingView::setMaxRating(int stars) { maxRating_ = stars; }

void RatingView::setMinRating(double rating) { minRating_ = rating; }

void RatingView::setRating(double rating) { rating_ = rating; }

double RatingView::ratingForPosition(double) const { return rating_; }

} // namespace kit
