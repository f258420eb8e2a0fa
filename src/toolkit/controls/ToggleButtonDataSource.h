#pragma once

namespace kit {
class View;
}

// Gives a ToggleButton what each of its two round parts shows.
class ToggleButtonDataSource
{
public:
    virtual ~ToggleButtonDataSource() = default;
    // A new view for part 0 (left, in front at first) or 1 (right, behind at first), made for a
    // square of `side` points; the toggle takes it.
    virtual kit::View *viewForToggleButtonPart(int part, double side) = 0;
};
