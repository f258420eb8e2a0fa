/*
 * Draws random floats by counting whole steps in a range, and limits numbers to a range.
 */
#include "toolkit/foundation/NumberIOUtilities.h"

#include "toolkit/foundation/ArrayIOUtilities.h"

#include <cmath>

namespace IOUtilities {

float getRandomFloatBetween(float low, float high)
{
    const double steps = std::trunc((double(high) - double(low)) * 1024.0);
    // Also catches a reversed range and NaN; huge ranges are capped rather than wrapped.
    if (!(steps >= 1))
        return low;
    // The cap stays below the largest 64-bit integer, keeping the conversion defined.
    const qsizetype bound = qsizetype(std::min(steps, 9.0e18));
    return float(double(low) + double(detail::randomBelow(bound)) / 1024.0);
}

float getRandomFloatLowerThan(float high) { return getRandomFloatBetween(0, high); }

float constrainBetween(float number, float low, float high)
{
    if (number > high)
        number = high;
    // Tested last, so low wins over reversed bounds: 5 between 10 and 0 becomes 0, then 10. NaN
    // fails both tests and is returned unchanged.
    if (number < low)
        number = low;
    return number;
}

float constrainPercent(float number) { return constrainBetween(number, 0, 1); }

} // namespace IOUtilities
