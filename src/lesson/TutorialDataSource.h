#pragma once

#include <QList>

namespace kit {
class View;
}

// Gives a TutorialView the views it points at, one step each, in order.
class TutorialDataSource
{
public:
    virtual ~TutorialDataSource() = default;
    // Views of the screen below the overlay; the overlay does not take them.
    virtual QList<kit::View *> addMoreSteps() = 0;
};
