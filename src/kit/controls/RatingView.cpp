/*
 * Shows a rating as a row of stars, each an empty image with a clipped full image above it, and
 * lets touches change it when editable. buildStars() recreates the views when the star count
 * changes, while placeStars() only sets frames from the current rating and size. A touch goes
 * through ratingForPosition() to setRating(), then to the change handler. Calls to setRating()
 * from code do not reach that handler.
 */
#include "kit/controls/RatingView.h"

#include "kit/gestures/Touch.h"
#include "kit/images/ImageView.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Keeps a position that lands exactly on a star's edge (or half) from rounding up past it.
constexpr double kEdgeTolerance = 1e-9;

} // namespace

RatingView::RatingView(const QRectF &frame) : View(frame)
{
    buildStars();
}

RatingView::~RatingView() = default;

void RatingView::setEmptyImage(const Image &image)
{
    emptyImage_ = image;
    for (const Star &star : stars_)
        star.empty->setImage(image);
}

void RatingView::setFullImage(const Image &image)
{
    fullImage_ = image;
    for (const Star &star : stars_)
        star.full->setImage(image);
}

void RatingView::setImageContentMode(ContentMode mode)
{
    imageContentMode_ = mode;
    for (const Star &star : stars_) {
        star.empty->setContentMode(mode);
        star.full->setContentMode(mode);
    }
}

void RatingView::setMaxRating(int stars)
{
    maxRating_ = std::max(0, stars);
    // The rating is lowered to the new maximum before the rebuild, since placeStars() at its end
    // reads it.
    rating_ = std::clamp(rating_, 0.0, double(maxRating_));
    buildStars();
}

// Limits only ratings that come from a position; the current rating and values passed to
// setRating() are not raised to it.
void RatingView::setMinRating(double rating) { minRating_ = rating; }

void RatingView::setRating(double rating)
{
    rating_ = std::clamp(rating, 0.0, double(maxRating_));
    placeStars();
}

double RatingView::ratingForPosition(double x) const
{
    const double width = bounds().width();
    // Avoids dividing by zero; giving back the current rating makes such a touch count as no
    // change.
    if (maxRating_ <= 0 || width <= 0)
        return rating_;
    // With 5 stars over a width of 100, x = 52 is 2.6 stars and gives 3 in either mode, while x =
    // 45 is 2.25 stars and gives 3 whole or 2.5 in halves.
    const double stars = x / (width / maxRating_);
    // A finger anywhere on a star (or on its half) gives that whole star (or half).
    const double rating = halfRatings_ ? std::ceil(stars * 2 - kEdgeTolerance) / 2 : std::ceil(stars - kEdgeTolerance);
    // std::clamp needs its lower bound not above the upper one, so a minimum beyond the star count
    // is cut to it first.
    return std::clamp(rating, std::min(minRating_, double(maxRating_)), double(maxRating_));
}

void RatingView::buildStars()
{
    // The full image view is a subview of fullHolder, so only the holder is taken out of the row
    // here.
    for (const Star &star : stars_) {
        star.empty->removeFromSuperview();
        delete star.empty;
        star.fullHolder->removeFromSuperview();
        delete star.fullHolder;
    }
    stars_.clear();
    for (int i = 0; i < maxRating_; ++i) {
        Star star;
        star.empty = new ImageView(emptyImage_);
        star.fullHolder = new View;
        star.fullHolder->setClipsToBounds(true);
        star.full = new ImageView(fullImage_);
        for (View *view : {static_cast<View *>(star.empty), star.fullHolder, static_cast<View *>(star.full)})
            view->setUserInteractionEnabled(false); // touches go to the row
        star.empty->setContentMode(imageContentMode_);
        star.full->setContentMode(imageContentMode_);
        star.fullHolder->addSubview(star.full);
        addSubview(star.empty);
        // Added after the empty image so that it lies on top of it.
        addSubview(star.fullHolder);
        stars_.push_back(star);
    }
    placeStars();
}

void RatingView::placeStars()
{
    if (stars_.empty())
        return;
    // Equal slots across the width, a square star centred in each.
    const double slot = bounds().width() / double(stars_.size());
    const double side = std::max(0.0, std::min(slot, bounds().height()));
    for (size_t i = 0; i < stars_.size(); ++i) {
        const QRectF cell(i * slot + (slot - side) / 2, (bounds().height() - side) / 2, side, side);
        // A rating of 2.5 fills stars 0 and 1 completely, star 2 by 0.5 and the later ones by 0.
        const double fill = std::clamp(rating_ - double(i), 0.0, 1.0);
        stars_[i].empty->setFrame(cell);
        stars_[i].fullHolder->setFrame(QRectF(cell.topLeft(), QSizeF(side * fill, side)));
        // The image keeps the full square whatever the fill, so the narrower holder cuts it
        // instead of squeezing it.
        stars_[i].full->setFrame(QRectF(0, 0, side, side));
    }
}

void RatingView::layoutSubviews() { placeStars(); }

void RatingView::ratingTouched(Touch &touch)
{
    const double rating = ratingForPosition(touch.locationInView(this).x());
    // A drag reports many positions on the same star; stopping here calls the handler once per new
    // rating, not once per move.
    if (rating == rating_)
        return;
    setRating(rating);
    if (changed_)
        changed_(rating_);
}

void RatingView::touchesBegan(Touch &touch)
{
    if (editable_)
        ratingTouched(touch);
    else
        View::touchesBegan(touch);
}

void RatingView::touchesMoved(Touch &touch)
{
    if (editable_)
        ratingTouched(touch);
    else
        View::touchesMoved(touch);
}

void RatingView::touchesEnded(Touch &touch)
{
    if (editable_)
        ratingTouched(touch);
    else
        View::touchesEnded(touch);
}

} // namespace kit
