#pragma once

#include <functional>

// Puts back what one test may leave behind in the process (a pending quit request, entries on the
// clock, animation engine modes, the device class, the layer change hook, audio devices), so the
// next test starts as the first one did, whatever order they run in.
void resetProcessState();

// Adds what the app's own libraries keep for the whole process (caches of a data folder's
// contents) to what resetProcessState() puts back; the app's test executables register it.
void addProcessReset(std::function<void()> reset);
