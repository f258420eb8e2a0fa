#pragma once

#include "shell/ControllerManager.h"

// The exercise screens of the lesson engine's factory: one maker per type code, each handing its
// screen the type code and the quiz item. The app registers them once at start; tests too.
namespace ExerciseScreens {

// The maker of a type code's screen; empty for a code without one.
ControllerManager::ExerciseMaker makerFor(int code);
void registerMakers();
// Takes every maker this registers away again.
void unregisterMakers();

} // namespace ExerciseScreens
