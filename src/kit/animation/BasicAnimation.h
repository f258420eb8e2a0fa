#pragma once

#include "kit/animation/PropertyAnimation.h"

namespace kit {

// Animates a property from one value to another. From and to, from and by, or by and to give the
// values; a missing start is what is shown when the animation is added, a missing end the model value.
class BasicAnimation : public PropertyAnimation
{
public:
    static std::shared_ptr<BasicAnimation> make(const QString &keyPath) { return std::shared_ptr<BasicAnimation>(new BasicAnimation(keyPath)); }
    std::shared_ptr<Animation> copy() const override { return std::shared_ptr<BasicAnimation>(new BasicAnimation(*this)); }

    QVariant fromValue() const { return from_; }
    void setFromValue(const QVariant &value) { from_ = normalised(value); }
    QVariant toValue() const { return to_; }
    void setToValue(const QVariant &value) { to_ = normalised(value); }
    QVariant byValue() const { return by_; }
    void setByValue(const QVariant &value) { by_ = normalised(value); }

    void resolve(const LayerState &presented) override;
    void apply(LayerState &state, const LayerState &model, double time) const override;

protected:
    BasicAnimation(const QString &keyPath) : PropertyAnimation(keyPath) {}
    BasicAnimation(const BasicAnimation &) = default;
    // The value at eased progress p, between the resolved ends (or from the model's value).
    QVariant valueAt(const LayerState &model, double progress) const;

private:
    QVariant from_, to_, by_;
    QVariant presented_; // the presented value when added, for a missing start
};

} // namespace kit
