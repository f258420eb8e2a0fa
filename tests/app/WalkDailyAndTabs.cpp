#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::dailyAndTabs()
{
}

} // namespace walk
