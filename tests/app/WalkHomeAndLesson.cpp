#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::homeAndLesson()
{
}

} // namespace walk
