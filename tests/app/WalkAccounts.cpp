#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::accounts()
{
}

} // namespace walk
