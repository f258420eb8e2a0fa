#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::firstRun()
{
}

} // namespace walk
