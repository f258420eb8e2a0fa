#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::practice()
{
}

} // namespace walk
