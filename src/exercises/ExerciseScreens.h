#pragma once

// The exercise screens of the lesson engine's factory: one maker per type code, each handing its
// screen the type code and the quiz item. The app registers them once at start; tests too.
namespace ExerciseScreens {

void registerMakers();
// Takes every maker this registers away again.
void unregisterMakers();

} // namespace ExerciseScreens
