#pragma once

// Puts back what one test may leave behind in the process (a pending quit request, entries on the
// clock, animation engine modes, the device class, the layer change hook, audio devices), so the
// next test starts as the first one did, whatever order they run in.
void resetProcessState();
