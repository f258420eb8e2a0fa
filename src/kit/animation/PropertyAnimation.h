#pragma once

#include "kit/animation/Animation.h"
#include "kit/animation/KeyPath.h"

namespace kit {

// An animation of one layer property named by a key path ("opacity", "transform.rotation.z").
class PropertyAnimation : public Animation
{
public:
    QString keyPath() const { return path_ ? path_->name : QString(); }
    // Unknown names leave the animation without effect (and say so in the log).
    void setKeyPath(const QString &keyPath);
    const std::optional<KeyPath> &parsedKeyPath() const { return path_; }
    // Adds the animated value to the value below it instead of replacing it.
    bool isAdditive() const { return additive_; }
    void setAdditive(bool additive) { additive_ = additive; }

    // Called on the layer's copy when it is added, with the values shown at that moment, so
    // animations without a start value start from what is on screen.
    virtual void resolve(const LayerState &presented) { (void)presented; }

protected:
    PropertyAnimation() = default;
    explicit PropertyAnimation(const QString &keyPath) { setKeyPath(keyPath); }
    // Writes `value` (plain or additive) for the key path into state.
    void write(LayerState &state, const QVariant &value) const;
    QVariant normalised(const QVariant &value) const { return path_ ? path_->normalised(value) : value; }

private:
    std::optional<KeyPath> path_;
    bool additive_ = false;
};

} // namespace kit
