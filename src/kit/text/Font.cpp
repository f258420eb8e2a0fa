/*
 * Maps the app's font names and sizes to fonts the program draws with. face() splits a name into
 * family and face suffix and looks both up, and make() turns the result into a QFont with the
 * fallback families behind it. Sizes come in as screen points and are stored in Qt's points, so
 * code that sets or reads a size must convert with the same factor, as size() and withSize() do.
 */
#include "kit/text/Font.h"

#include <QHash>
#include <QRawFont>
#include <algorithm>

namespace kit {

namespace {
// Screen points are scene pixels (the window scales them); Qt's points are 1/72 inch at 96 dpi,
// which is what images and the offscreen screen report. Fractional sizes stay exact (shrink-to-fit).
constexpr double kPointsPerPixel = 72.0 / 96.0;
const QString kSans = QStringLiteral("Roboto");
const QString kCondensed = QStringLiteral("Roboto Condensed");
const QString kMono = QStringLiteral("DejaVu Sans Mono");

// One face suffix and what it stands for. The suffix is compared whole and without regard to case,
// so the order of the rows does not matter.
struct Weight
{
    const char *suffix;
    int weight;
    bool italic;
};

// Face suffixes after the family's dash, as the app spells them.
const Weight kWeights[] = {
    {"", QFont::Normal, false},
    {"Italic", QFont::Normal, true},
    {"UltraLight", QFont::ExtraLight, false},
    {"UltraLightItalic", QFont::ExtraLight, true},
    {"Thin", QFont::Thin, false},
    {"ThinItalic", QFont::Thin, true},
    {"Light", QFont::Light, false},
    {"LightItalic", QFont::Light, true},
    {"Regular", QFont::Normal, false},
    {"Medium", QFont::Medium, false},
    {"MediumItalic", QFont::Medium, true},
    {"Bold", QFont::Bold, false},
    {"BoldItalic", QFont::Bold, true},
    {"Oblique", QFont::Normal, true},
    {"BoldOblique", QFont::Bold, true},
    {"Heavy", QFont::Black, false},
    {"Black", QFont::Black, false},
    {"CondensedBold", QFont::Bold, false},
    {"CondensedBlack", QFont::Black, false},
};

// Keys are lower case, to match the lowered name. An unlisted family gives an empty string, which
// face() takes as unknown.
QString familyFor(const QString &base)
{
    static const QHash<QString, QString> families = {
        {QStringLiteral("helveticaneue"), kSans},
        {QStringLiteral("helvetica"), kSans},
        {QStringLiteral("arial"), kSans},
        {QStringLiteral("arialmt"), kSans},
        {QStringLiteral("roboto"), kSans},
        {QStringLiteral("courier"), kMono},
        {QStringLiteral("couriernew"), kMono},
        {QStringLiteral("menlo"), kMono},
    };
    return families.value(base.toLower());
}
} // namespace

// Qt reports a pixel size of -1 for a font set in points, so those are converted back: 9 Qt points
// are 9 / 0.75 = 12 screen points.
double Font::size(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() / kPointsPerPixel;
}

// The order counts: systemFontForText() takes the first family that has all the characters.
QStringList Font::fallbackFamilies()
{
    // Persian and Urdu share the Arabic face; Korean, Chinese and Japanese the CJK collection.
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans Hebrew"),
            QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Bengali"), QStringLiteral("Noto Sans Thai"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")};
}

// "HelveticaNeue-CondensedBlack" splits at the first dash, finds the sans family and the
// CondensedBlack row, and ends as Roboto Condensed in bold. A name without a dash has an empty
// suffix and matches the first row, normal weight. An unknown family or suffix gives plain sans
// with the last field false; a match sets it to true.
Font::Face Font::face(const QString &name)
{
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    const QString base = dash < 0 ? name : name.left(dash);
    const QString suffix = dash < 0 ? QString() : name.mid(dash + 1);
    const QString family = familyFor(base);
    if (family.isEmpty())
        return Face{kSans, QFont::Normal, false, false};
    for (const Weight &w : kWeights) {
        if (suffix.compare(QLatin1String(w.suffix), Qt::CaseInsensitive) != 0)
            continue;
        const bool condensed = suffix.startsWith(QLatin1String("Condensed"), Qt::CaseInsensitive);
        // Roboto Condensed stops at bold; its bold is the nearest to a condensed black.
        const int weight = condensed ? std::min(w.weight, int(QFont::Bold)) : w.weight;
        return Face{condensed ? kCondensed : family, weight, w.italic, true};
    }
    return Face{kSans, QFont::Normal, false, false};
}

namespace {
// The face's own family leads the list and the fallbacks follow, for characters it lacks. A size
// of 16 is stored as 12 Qt points.
QFont make(const Font::Face &face, double pointSize)
{
    QFont font(face.family);
    QStringList families{face.family};
    families += Font::fallbackFamilies();
    font.setFamilies(families);
    font.setPointSizeF(pointSize * kPointsPerPixel);
    font.setWeight(QFont::Weight(face.weight));
    font.setItalic(face.italic);
    font.setKerning(true);
    // Hinting would fit glyphs to the pixel grid, which works against exact fractional sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
} // namespace

QFont Font::named(const QString &name, double pointSize) { return make(face(name), pointSize); }
QFont Font::systemFont(double pointSize) { return make(Face{kSans, QFont::Normal, false, true}, pointSize); }

// Puts one family that can draw the whole text in front, so that its characters need not come from
// several faces. If the sans face has them all, or no fallback does, the plain system font is
// returned.
QFont Font::systemFontForText(const QString &text, double pointSize)
{
    QFont font = systemFont(pointSize);
    // Which face draws a text does not change: asked once per text and thread.
    thread_local QHash<QString, QString> firstFaces;
    auto known = firstFaces.constFind(text);
    if (known == firstFaces.constEnd()) {
        // Works on whole code points, so an emoji stored as a surrogate pair is asked about once,
        // as one character.
        auto drawsAll = [&text](const QString &family) {
            const QRawFont face = QRawFont::fromFont(QFont(family));
            const QList<uint> characters = text.toUcs4();
            return face.isValid() && std::all_of(characters.begin(), characters.end(), [&face](uint c) { return face.supportsCharacter(c); });
        };
        // Stays empty when no change is needed or none helps; that answer is stored as well, so
        // the search is not repeated.
        QString first;
        if (!drawsAll(kSans)) {
            const QStringList fallbacks = fallbackFamilies();
            const auto found = std::find_if(fallbacks.begin(), fallbacks.end(), drawsAll);
            if (found != fallbacks.end())
                first = *found;
        }
        known = firstFaces.insert(text, first);
    }
    // The rest of the list stays behind the chosen family.
    if (!known->isEmpty())
        font.setFamilies(QStringList{*known} + font.families());
    return font;
}
QFont Font::boldSystemFont(double pointSize) { return make(Face{kSans, QFont::Bold, false, true}, pointSize); }
QFont Font::italicSystemFont(double pointSize) { return make(Face{kSans, QFont::Normal, true, true}, pointSize); }

QFont Font::withSize(const QFont &font, double pointSize)
{
    QFont sized(font);
    // Setting a point size also clears any pixel size the copy had, so size() reads the new value.
    // Family, weight and slant stay.
    sized.setPointSizeF(pointSize * kPointsPerPixel);
    return sized;
}

} // namespace kit
