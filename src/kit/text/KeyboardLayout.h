#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kit {

// One key of an on-screen keyboard layout: a character it types, or one of the keys that type none.
struct KeyboardKey
{
    enum class Kind { Character, Shift, Delete, Pages, Globe, Space, Return, Blank };

    Kind kind = Kind::Character;
    // What a character key types and shows, and with shift; an empty `shifted` types `text`. On
    // the numbers page's shift key, the labels it shows (the symbols page's key, then the way back).
    QString text;
    QString shifted;
    // Width in keys of the widest row; 0 takes what the row leaves.
    double width = 1;
    // The key in the same place on the computer's keyboard (a Qt::Key): it lights this one; 0 for none.
    int computerKey = 0;
};

using KeyboardRow = std::vector<KeyboardKey>;

// The keys of one language as tables of rows: the letters page and the numbers-and-symbols page
// (shift shows the symbols), both above the bottom row that the keyboard view adds (page key,
// globe, space, return, and whatever the input's traits ask for).
struct KeyboardLayout
{
    QString language; // BCP 47 tag: "en", "ko", "ja", "ar"
    QString spaceLabel;
    QString numbersLabel; // the page key on the letters page
    QString lettersLabel; // the page key on the numbers page
    QString shiftLabel; // shown on the shift key instead of the arrow
    std::vector<KeyboardRow> letters;
    std::vector<KeyboardRow> numbers;
    // Jamo typed are joined into syllables (Korean).
    bool composesHangul = false;
    // The letter rows are full: shift and delete stand on the bottom row (the kana table).
    bool functionKeysInBottomRow = false;
    // Digits only, in a grid of equal keys with no bottom row and no other page.
    bool isNumberPad = false;

    // The layout of a language, or nullptr where there is none.
    static const KeyboardLayout *named(const QString &language);
    // The English layout: the one of e-mail addresses, passwords and languages without their own.
    static const KeyboardLayout &latin();
    // The number pad; `decimal` puts the decimal point in its empty bottom-left key.
    static const KeyboardLayout &numberPad(bool decimal);
};

} // namespace kit
