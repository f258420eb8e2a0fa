#include "kit/text/KeyboardLayout.h"

#include <QStringView>

namespace kit {

namespace {

// A row of character keys, one per character of `keys`; `shifted` (same length, or empty) holds
// what they type with shift, `computer` (ASCII, same length, or empty) the computer keys in their
// places, written as they are labelled on a US keyboard.
KeyboardRow keyboardCharacterRow(QStringView keys, QStringView shifted = {}, QStringView computer = {})
{
    KeyboardRow row;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        KeyboardKey key;
        key.text = keys.mid(i, 1).toString();
        if (!shifted.isEmpty() && shifted[i] != keys[i])
            key.shifted = shifted.mid(i, 1).toString();
        // Qt's key codes of printable ASCII keys are the upper-case characters.
        if (!computer.isEmpty())
            key.computerKey = computer[i].toUpper().unicode();
        row.push_back(key);
    }
    return row;
}

KeyboardKey keyboardFunctionKey(KeyboardKey::Kind kind, double width, QString text = {}, QString shifted = {})
{
    KeyboardKey key;
    key.kind = kind;
    key.width = width;
    key.text = std::move(text);
    key.shifted = std::move(shifted);
    return key;
}

// The third row between shift and delete.
KeyboardRow keyboardShiftRow(KeyboardRow letters, double functionWidth, const QString &shiftText = {},
                             const QString &shiftedText = {})
{
    letters.insert(letters.begin(), keyboardFunctionKey(KeyboardKey::Kind::Shift, functionWidth, shiftText, shiftedText));
    letters.push_back(keyboardFunctionKey(KeyboardKey::Kind::Delete, functionWidth));
    return letters;
}

// Digits and the commonest signs; shift shows the rarer symbols. The third row's keys are wider,
// as on a phone.
std::vector<KeyboardRow> keyboardNumberRows(QStringView digits, QStringView signs, QStringView punctuation,
                                            const QString &numbersLabel)
{
    KeyboardRow third = keyboardCharacterRow(punctuation);
    for (KeyboardKey &key : third)
        key.width = 1.4;
    return {keyboardCharacterRow(digits, u"[]{}#%^*+="), keyboardCharacterRow(signs, u"_\\|~<>€£¥•"),
            keyboardShiftRow(third, 1.5, QStringLiteral("#+="), numbersLabel)};
}

KeyboardLayout makeEnglishKeyboard()
{
    KeyboardLayout layout;
    layout.language = QStringLiteral("en");
    layout.spaceLabel = QStringLiteral("space");
    layout.numbersLabel = QStringLiteral("123");
    layout.lettersLabel = QStringLiteral("ABC");
    layout.letters = {keyboardCharacterRow(u"qwertyuiop", u"QWERTYUIOP", u"qwertyuiop"),
                      keyboardCharacterRow(u"asdfghjkl", u"ASDFGHJKL", u"asdfghjkl"),
                      keyboardShiftRow(keyboardCharacterRow(u"zxcvbnm", u"ZXCVBNM", u"zxcvbnm"), 1.5)};
    layout.numbers = keyboardNumberRows(u"1234567890", u"-/:;()$&@\"", u".,?!'", layout.numbersLabel);
    return layout;
}

// The two-set (dubeolsik) layout: the jamo where the Korean computer keyboard has them, the tense
// consonants and the two y-vowels with shift.
KeyboardLayout makeKoreanKeyboard()
{
    KeyboardLayout layout;
    layout.language = QStringLiteral("ko");
    layout.spaceLabel = QStringLiteral("스페이스");
    layout.numbersLabel = QStringLiteral("123");
    layout.lettersLabel = QStringLiteral("한글");
    layout.letters = {keyboardCharacterRow(u"ㅂㅈㄷㄱㅅㅛㅕㅑㅐㅔ", u"ㅃㅉㄸㄲㅆㅛㅕㅑㅒㅖ", u"qwertyuiop"),
                      keyboardCharacterRow(u"ㅁㄴㅇㄹㅎㅗㅓㅏㅣ", {}, u"asdfghjkl"),
                      keyboardShiftRow(keyboardCharacterRow(u"ㅋㅌㅊㅍㅠㅜㅡ", {}, u"zxcvbnm"), 1.5)};
    layout.numbers = keyboardNumberRows(u"1234567890", u"-/:;()₩&@\"", u".,?!'", layout.numbersLabel);
    layout.composesHangul = true;
    return layout;
}

// The kana in the order of the syllabary: a column per consonant, a row per vowel, punctuation on
// the right. Shift gives the voiced and the small kana.
KeyboardLayout makeJapaneseKeyboard()
{
    KeyboardLayout layout;
    layout.language = QStringLiteral("ja");
    layout.spaceLabel = QStringLiteral("空白");
    layout.numbersLabel = QStringLiteral("123");
    layout.lettersLabel = QStringLiteral("あいう");
    layout.shiftLabel = QStringLiteral("゛゜小");
    layout.letters = {keyboardCharacterRow(u"あかさたなはまやらわ、", u"ぁがざだなばぱゃらゎ、"),
                      keyboardCharacterRow(u"いきしちにひみ「りを。", u"ぃぎじぢにびぴ『りを。"),
                      keyboardCharacterRow(u"うくすつぬふむゆるん！", u"ぅぐずっぬぶぷゅるん！"),
                      keyboardCharacterRow(u"えけせてねへめ」れー？", u"ぇげぜでねべぺ』れー？"),
                      keyboardCharacterRow(u"おこそとのほもよろ〜・", u"ぉごぞどのぼぽょろづ・")};
    layout.numbers = keyboardNumberRows(u"1234567890", u"-/:;()¥&@\"", u"、。？！'", layout.numbersLabel);
    layout.functionKeysInBottomRow = true;
    return layout;
}

// The letters where the Arabic computer keyboard has them; shift gives the short vowels and the
// hamza forms.
KeyboardLayout makeArabicKeyboard()
{
    KeyboardLayout layout;
    layout.language = QStringLiteral("ar");
    layout.spaceLabel = QStringLiteral("مسافة");
    layout.numbersLabel = QStringLiteral("١٢٣");
    layout.lettersLabel = QStringLiteral("أبج");
    layout.letters = {keyboardCharacterRow(u"ضصثقفغعهخحج", u"\u064e\u064b\u064f\u064c\u0650\u064d\u0651\u0652ـ«»", u"qwertyuiop["),
                      keyboardCharacterRow(u"شسيبلاتنمكط", u"أإآئؤءىة()؛", u"asdfghjkl;'"),
                      keyboardShiftRow(keyboardCharacterRow(u"ذءرىةوزظد", {}, u"`xvnm,./]"), 1.25)};
    layout.numbers = keyboardNumberRows(u"١٢٣٤٥٦٧٨٩٠", u"-/:؛()$&@\"", u".،؟!'", layout.numbersLabel);
    return layout;
}

KeyboardLayout makeNumberPad(bool decimal)
{
    KeyboardLayout layout;
    layout.language = QStringLiteral("en");
    layout.letters = {keyboardCharacterRow(u"123", {}, u"123"), keyboardCharacterRow(u"456", {}, u"456"),
                      keyboardCharacterRow(u"789", {}, u"789"), keyboardCharacterRow(u"0", {}, u"0")};
    KeyboardRow &last = layout.letters.back();
    if (decimal)
        last.insert(last.begin(), keyboardCharacterRow(u".", {}, u".").front());
    else
        last.insert(last.begin(), keyboardFunctionKey(KeyboardKey::Kind::Blank, 1));
    last.push_back(keyboardFunctionKey(KeyboardKey::Kind::Delete, 1));
    layout.isNumberPad = true;
    return layout;
}
} // namespace

const KeyboardLayout *KeyboardLayout::named(const QString &language)
{
    static const KeyboardLayout layouts[] = {makeEnglishKeyboard(), makeKoreanKeyboard(), makeJapaneseKeyboard(), makeArabicKeyboard()};
    for (const KeyboardLayout &layout : layouts)
        if (layout.language == language)
            return &layout;
    return nullptr;
}

const KeyboardLayout &KeyboardLayout::latin() { return *named(QStringLiteral("en")); }

const KeyboardLayout &KeyboardLayout::numberPad(bool decimal)
{
    static const KeyboardLayout digits = makeNumberPad(false);
    static const KeyboardLayout withPoint = makeNumberPad(true);
    return decimal ? withPoint : digits;
}

} // namespace kit
