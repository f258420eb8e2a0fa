#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::offline()
{
}

} // namespace walk
