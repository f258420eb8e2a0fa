#pragma once

// A section of the statistics tab or of a result screen. Its host sends startAnimation once the
// section is entirely visible or its entrance has ended; a section without an entrance ignores it.
class SectionViewAnimating
{
public:
    virtual ~SectionViewAnimating() = default;
    virtual void startAnimation() {}
};
