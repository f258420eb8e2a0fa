#pragma once

namespace kit {

class GestureRecognizer;
class Touch;

// Lets the app decide whether a recogniser may begin, sees a touch, or runs alongside another.
class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer &) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer &, Touch &) { return true; }
    // Either recogniser's delegate answering yes lets both recognise at once.
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer &, GestureRecognizer &) { return false; }
};

} // namespace kit
