#pragma once

// A section of the statistics tab or of a result screen whose entrance the host starts once the
// section is entirely visible (or the previous entrance has ended).
class SectionViewAnimating
{
public:
    virtual ~SectionViewAnimating() = default;
    virtual void startAnimation() {}
};
