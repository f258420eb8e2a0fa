#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::restart()
{
}

} // namespace walk
