/*
 * Maps a style number to a face name and asks kit for that font, falling back to the system font.
 */
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/text/Font.h"

#include <array>

namespace KVXUtilities {

namespace {
const QString kFamily = QStringLiteral("HelveticaNeue");
// The position is the style number, so reordering or inserting entries changes the face callers
// get.
constexpr std::array<const char *, 14> kSuffixes = {
    "",           "-Bold",         "-BoldItalic",   "-CondensedBlack",   "-CondensedBold",
    "-Italic",    "-Light",        "-LightItalic",  "-Medium",           "-MediumItalic",
    "-UltraLight", "-UltraLightItalic", "-Thin",    "-ThinItalic",
};
} // namespace

QString getFontStyleNameFor(int style)
{
    if (style < 0 || style >= int(kSuffixes.size()))
        return {};
    return QLatin1String(kSuffixes[size_t(style)]);
}

QFont fontWithStyle(int style, double size)
{
    const QString suffix = getFontStyleNameFor(style);
    const QString name = kFamily + suffix;
    // The null test comes first because a null suffix leaves the bare family name, which could
    // itself be a known face.
    if (suffix.isNull() || !kit::Font::face(name).known)
        return kit::Font::systemFont(size);
    return kit::Font::named(name, size);
}

QFont regularFontWithSize(double size) { return fontWithStyle(0, size); }

// Index 6 in the table is "-Light".
QFont lightFontWithSize(double size) { return fontWithStyle(6, size); }

} // namespace KVXUtilities
