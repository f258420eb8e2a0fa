#pragma once

// A root screen that wants to hear when the controller manager has unwound the screens above it
// (once per unwinding pass, after resetViews).
class ChangesScreen
{
public:
    virtual ~ChangesScreen() = default;
    virtual void onChangeScreen() = 0;
};
