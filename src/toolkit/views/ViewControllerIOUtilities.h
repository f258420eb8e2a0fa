#pragma once

#include "kit/screens/ViewController.h"

// Helpers on view controllers. Main thread only.
namespace IOUtilities {

// Takes every child controller away, in order: its view leaves its superview, then the child
// leaves this controller.
void empty(kit::ViewController *controller);

} // namespace IOUtilities
