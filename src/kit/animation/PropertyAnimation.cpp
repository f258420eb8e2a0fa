/*
 * Binds an animation to a layer property by name and writes computed values there, doing nothing
 * when the name is unknown.
 */
#include "kit/animation/PropertyAnimation.h"

#include <QDebug>

namespace kit {

void PropertyAnimation::setKeyPath(const QString &keyPath)
{
    path_ = KeyPath::parse(keyPath);
    if (!path_)
        qWarning() << "kit: no layer property has the key path" << keyPath;
}

void PropertyAnimation::write(LayerState &state, const QVariant &value) const
{
    if (!path_ || !value.isValid())
        return;
    // Additive values build on what state already holds, including earlier animations' results.
    path_->write(state, additive_ ? LayerValues::add(path_->read(state), value) : value);
}

} // namespace kit
