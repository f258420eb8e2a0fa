/*
 * Builds attributed texts in two ways: appendText grows a given string piece by piece, while the
 * attributedStringWithText overloads return one whole text or no value. The shorter overloads fill
 * in a font or colour and hand on to the one taking optionals, which alone checks the input and
 * sets the attributes.
 */
#include "toolkit/labels/AttributedStringIOUtilities.h"
#include "toolkit/labels/AttributedStringKVXUtilities.h"
#include "toolkit/graphics/FontIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

namespace IOUtilities {

kit::AttributedString attributedString() { return {}; }

void appendText(kit::AttributedString &string, const QString &text, const std::optional<QFont> &font,
                const std::optional<QColor> &colour, const std::optional<kit::AttributedString::Attributes> &extraAttributes)
{
    if (!font) {
        string.append(kit::AttributedString(text));
        return;
    }
    kit::AttributedString::Attributes attributes = getAttributes(*font);
    if (colour)
        attributes.foregroundColor = *colour;
    // Laid over last, so a foreground colour among the extras wins over `colour`.
    if (extraAttributes)
        attributes.overlay(*extraAttributes);
    string.append(kit::AttributedString(text, attributes));
}

} // namespace IOUtilities

namespace KVXUtilities {

std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const QFont &font, const QColor &colour)
{
    // The explicit optionals pick the checking overload; the plain font and colour would match
    // this function again and recurse without end.
    return attributedStringWithText(text, std::optional<QFont>(font), std::optional<QColor>(colour));
}

std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const std::optional<QFont> &font,
                                                              const std::optional<QColor> &colour)
{
    // Only a null text is refused; an empty one that is not null still gives a value.
    if (text.isNull() || !font || !colour || !colour->isValid())
        return std::nullopt;
    kit::AttributedString::Attributes attributes = IOUtilities::getAttributes(*font);
    attributes.foregroundColor = *colour;
    return kit::AttributedString(text, attributes);
}

std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const QColor &colour)
{
    return attributedStringWithText(text, lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)), colour);
}

std::optional<kit::AttributedString> attributedStringWithText(const QString &text)
{
    QColor white(Qt::white);
    white.setAlphaF(0.5);
    return attributedStringWithText(text, white);
}

} // namespace KVXUtilities
