#pragma once

#include "kit/animation/Animation.h"

#include <QPointer>

namespace kit {

// A layer transition: what the layer showed when the transition was added gives way to what it
// shows after the changes that follow (fade, push, move in, reveal; the subtype says from which
// side). The old picture is taken when the transition is added and the new one at the first
// frame after, so add the transition first and then make the changes (changes made before adding
// show at once, without the effect).
class Transition : public Animation
{
public:
    enum class Type { Fade, MoveIn, Push, Reveal };
    enum class Subtype { FromRight, FromLeft, FromTop, FromBottom };

    static std::shared_ptr<Transition> make() { return std::shared_ptr<Transition>(new Transition); }
    std::shared_ptr<Animation> copy() const override;

    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    Subtype subtype() const { return subtype_; }
    void setSubtype(Subtype subtype) { subtype_ = subtype; }

    void apply(LayerState &, const LayerState &, double) const override {}
    void attach(Layer &layer) override;
    void update(Layer &layer, std::optional<double> time) override;
    void detach(Layer &layer) override;

private:
    Transition() = default;
    Transition(const Transition &other);
    void layoutOverlay(const QRectF &bounds, double progress);

    Type type_ = Type::Fade;
    Subtype subtype_ = Subtype::FromLeft;
    QPointer<Layer> overlay_;
    QPointer<Layer> oldPicture_;
    QPointer<Layer> newPicture_;
    bool hasNewPicture_ = false;
};

} // namespace kit
