/*
 * Starts from default attributes and sets the font alone, leaving the other fields untouched.
 */
#include "toolkit/graphics/FontIOUtilities.h"

namespace IOUtilities {

kit::AttributedString::Attributes getAttributes(const QFont &font)
{
    kit::AttributedString::Attributes attributes;
    attributes.font = font;
    return attributes;
}

} // namespace IOUtilities
