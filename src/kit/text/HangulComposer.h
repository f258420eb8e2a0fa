#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace kit {

// Puts the jamo typed on a two-set (dubeolsik) Korean keyboard together into Hangul syllables, as
// they are typed: ㅎ, then ㅏ turns it into 하, then ㄴ into 한; a vowel after a final consonant
// takes that consonant into the next syllable (한 + ㅏ = 하나). Only the syllable being composed
// changes; delete takes its jamo off one by one, last typed first. Pure: the keyboard applies the
// edits to the text input.
class HangulComposer
{
public:
    // What the input does for one key: `replaced` characters before the cursor (the syllable being
    // composed, so 0 or 1) give way to `text`.
    struct Edit
    {
        int replaced = 0;
        QString text;

        bool operator==(const Edit &other) const = default;
    };

    // Whether a character is a jamo of the keyboard (a compatibility jamo, U+3131 to U+3163).
    static bool isJamo(QChar c);

    // The edit for a jamo key; any other character ends the syllable and is typed as it is.
    Edit type(QChar c);
    // The edit for the delete key while a syllable is being composed (its last jamo goes); no
    // value when none is, and the delete key deletes as usual.
    std::optional<Edit> deleteBackward();
    // The syllable being composed as it stands before the cursor; empty when none is.
    QString composing() const;
    // Nothing is being composed any more: the next jamo starts a syllable of its own.
    void reset();

private:
    // The jamo of the syllable being composed, in the order typed: an initial consonant, one or two
    // vowels (ㅗ + ㅏ = ㅘ), a final of one or two consonants (ㅂ + ㅅ = ㅄ).
    QChar initial_;
    QString vowels_;
    QString finals_;
};

} // namespace kit
