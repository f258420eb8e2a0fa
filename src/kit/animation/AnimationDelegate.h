#pragma once

namespace kit {

class Animation;

// Told when a layer animation starts and when it stops (finished false: removed or replaced before
// its end). When the delegate is also a QObject it is held weakly; otherwise it must outlive the
// animation.
class AnimationDelegate
{
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation &animation) { (void)animation; }
    virtual void animationDidStop(Animation &animation, bool finished) { (void)animation, (void)finished; }
};

} // namespace kit
