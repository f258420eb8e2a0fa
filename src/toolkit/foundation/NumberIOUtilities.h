#pragma once

// Random positions and limits for animated views.
namespace IOUtilities {

// low + r / 1024, r uniform in [0, (high - low) * 1024): steps of 1/1024; low when the range holds
// less than one step (also when high is below low).
float getRandomFloatBetween(float low, float high);
float getRandomFloatLowerThan(float high);
// high when above it, then low when below it.
float constrainBetween(float number, float low, float high);
float constrainPercent(float number);

} // namespace IOUtilities
