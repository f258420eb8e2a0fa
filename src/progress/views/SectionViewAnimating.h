#pragma once

// A section of the statistics tab or of a result screen. The host sends startAnimation when the
// section is entirely visible or its own entrance has ended; a section without an entrance of its
// own keeps the empty default.
class SectionViewAnimating
{
public:
    virtual ~SectionViewAnimating() = default;
    virtual void startAnimation() {}
};
