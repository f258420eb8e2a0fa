#pragma once

// A screen that can put its views back to their starting look; the controller manager sends it
// when the screen is registered and when the screen is the root after an unwinding pass.
class ResetsViews
{
public:
    virtual ~ResetsViews() = default;
    virtual void resetViews() = 0;
};
