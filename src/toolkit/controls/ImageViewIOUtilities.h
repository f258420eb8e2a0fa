#pragma once

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QRectF>
#include <QSizeF>

// Image views in the app's manner: made in one call, cross-faded to a new image, rounded pictures.
// Main thread only.
namespace IOUtilities {

// A new image view of the class asked for (kit::ImageView unless said) showing the image.
template <class V = kit::ImageView>
V *imageViewWithImage(const kit::Image &image, const QRectF &frame)
{
    V *view = viewWithFrame<V>(frame);
    view->setImage(image);
    return view;
}
template <class V = kit::ImageView>
V *imageViewWithImage(const kit::Image &image, const QSizeF &size)
{
    return imageViewWithImage<V>(image, QRectF(QPointF(), size));
}

// Sets the image inside the standard cross dissolve of the view.
void transitionWithImage(kit::ImageView *view, const kit::Image &image);
// The corner radius, with clipping to it switched on (a picture is cut to its rounded corners).
void setRoundedWithRadius(kit::ImageView *view, double radius);
// Half the width: a round picture.
void setRounded(kit::ImageView *view);
// Replaces the image with a copy drawn into the bounds (stretched) at the screen's scale, cut to a
// rounded rect of the radius (half the width here), transparent outside. Nothing changes while
// the view has no size or no image.
void makeRoundedImage(kit::ImageView *view);
void makeRoundedImageWithRadius(kit::ImageView *view, double radius);

} // namespace IOUtilities
