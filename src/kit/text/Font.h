#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kit {

// Fonts by the face names the app asks for ("HelveticaNeue-Light", "Courier-Bold"), mapped onto
// free families installed from Debian (Roboto, Roboto Condensed, DejaVu Sans Mono) with Noto
// fallbacks, so every script and colour emoji draws whatever the face.
class Font
{
public:
    // What a face name resolves to.
    struct Face
    {
        QString family;
        int weight = QFont::Normal; // QFont::Weight values
        bool italic = false;
        bool known = false; // false: the name was not recognised and the system face is used
    };

    // The face behind a name; unknown names give the system face.
    static Face face(const QString &name);
    // A font of the named face at `pointSize` (points of the emulated screen, i.e. pixels at scale 1).
    static QFont named(const QString &name, double pointSize);
    static QFont systemFont(double pointSize);
    // The system font for a text the system face cannot draw: the first fallback face that draws
    // all of it goes first, so a mark and the letter it sits on come from one face (an Arabic
    // vowel sign on a tatweel).
    static QFont systemFontForText(const QString &text, double pointSize);
    static QFont boldSystemFont(double pointSize);
    static QFont italicSystemFont(double pointSize);
    // The same font at another size.
    static QFont withSize(const QFont &font, double pointSize);
    // The size in screen points of a font made here (or any QFont).
    static double size(const QFont &font);
    // Families tried in order after the face's own when a character is missing from it.
    static QStringList fallbackFamilies();
};

} // namespace kit
