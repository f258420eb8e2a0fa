#pragma once

#include "kit/text/Label.h"

// A word of the course as a round coloured bubble on the intro's first pages. Main thread only.
class WordBubbleLabel : public kit::Label
{
    Q_OBJECT
public:
    using kit::Label::Label;
    QPointF locationSnapshot() const { return locationSnapshot_; }

private:
    QPointF locationSnapshot_;
};
