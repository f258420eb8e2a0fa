/*
 * Plays a layer change by covering the layer with an overlay that holds a picture of its old look.
 * attach takes that picture and builds the overlay, update moves or fades the pictures by the
 * eased progress, and detach removes the overlay. Push and MoveIn also need a picture of the new
 * look; Fade and Reveal let the live layer show from beneath.
 */
#include "kit/animation/Transition.h"

#include "kit/layers/Layer.h"

namespace kit {

namespace {
constexpr double kPictureScale = 2;
} // namespace

// The overlay pointers and hasNewPicture_ are left at their defaults: a copy that shared the
// overlay would move and delete another transition's layers.
Transition::Transition(const Transition &other) : Animation(other), type_(other.type_), subtype_(other.subtype_) {}

std::shared_ptr<Animation> Transition::copy() const { return std::shared_ptr<Transition>(new Transition(*this)); }

void Transition::attach(Layer &layer)
{
    // Must come before the overlay is added, or the overlay would be part of the picture.
    const QImage before = layer.renderImage(kPictureScale);
    auto *overlay = new Layer;
    overlay->setFrame(layer.presentation().bounds);
    // The sliding types move pictures beyond the bounds, where they have to be clipped; a fade
    // moves nothing.
    overlay->setMasksToBounds(type_ != Type::Fade);
    auto *old = new Layer;
    old->setContents(before);
    overlay->addSublayer(old);
    if (type_ == Type::Push || type_ == Type::MoveIn) {
        auto *incoming = new Layer;
        overlay->addSublayer(incoming);
        newPicture_ = incoming;
    }
    if (type_ == Type::MoveIn) // the old picture stays put beneath the incoming one
        overlay->insertSublayer(old, 0);
    layer.addSublayer(overlay);
    overlay_ = overlay;
    oldPicture_ = old;
    layoutOverlay(layer.presentation().bounds, 0);
}

void Transition::layoutOverlay(const QRectF &bounds, double p)
{
    // The pictures lie inside the overlay, so their frames start at zero even when the layer's
    // bounds do not. For a Push FromRight at width 320 and p = 0.25, the old picture sits at x =
    // -80 and the new one at 240, edge to edge.
    const QRectF local(QPointF(), bounds.size());
    QPointF away; // where the side the subtype names lies, one bounds size off
    switch (subtype_) {
    case Subtype::FromRight: away = {local.width(), 0}; break;
    case Subtype::FromLeft: away = {-local.width(), 0}; break;
    case Subtype::FromTop: away = {0, -local.height()}; break;
    case Subtype::FromBottom: away = {0, local.height()}; break;
    }
    if (oldPicture_) {
        QRectF frame = local;
        if (type_ == Type::Push || type_ == Type::Reveal)
            frame.translate(-away * p); // leaves towards the opposite side
        oldPicture_->setFrame(frame);
        oldPicture_->setOpacity(type_ == Type::Fade ? 1 - p : 1);
    }
    if (newPicture_)
        newPicture_->setFrame(local.translated(away * (1 - p)));
}

void Transition::update(Layer &layer, std::optional<double> time)
{
    if (!overlay_)
        return;
    overlay_->setHidden(!time.has_value());
    if (!time)
        return;
    if (newPicture_ && !hasNewPicture_ && *time > 0) {
        // The changes after adding the transition are made by now: picture them without the overlay.
        hasNewPicture_ = true;
        overlay_->setHidden(true);
        newPicture_->setContents(layer.renderImage(kPictureScale));
        overlay_->setHidden(false);
    }
    // Read again on each update, so the overlay follows bounds that change during the transition.
    overlay_->setFrame(layer.presentation().bounds);
    layoutOverlay(layer.presentation().bounds, easedProgress(*time));
}

void Transition::detach(Layer &)
{
    // The QPointer becomes null with the deletion, so a later update returns at once; if the
    // overlay is already gone, this deletes null, which does nothing.
    delete overlay_.data();
}

} // namespace kit
