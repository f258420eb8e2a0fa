/*
 * Builds Hangul syllables from single jamo by keeping the typed parts of one syllable and working
 * out its character anew from them after each key. A key either extends those parts, moves the
 * last final consonant on to a new syllable, or starts afresh. The result goes back as an edit:
 * how many characters before the cursor to replace, and with what. The text itself is not held
 * here, so the caller has to apply the edits in order.
 */
#include "kit/text/HangulComposer.h"

#include <QStringView>

namespace kit {

namespace {
// The compatibility jamo in the order of the syllable block (U+AC00 + (initial * 21 + vowel) * 28 + final).
constexpr QStringView kHangulInitials = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
constexpr QStringView kHangulFinals = u"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"; // final index - 1
constexpr char16_t kHangulFirstVowel = u'ㅏ';
constexpr char16_t kHangulLastVowel = u'ㅣ';
constexpr char16_t kHangulSyllableBase = 0xAC00;

// Two jamo typed one after the other that make one: first, second, together.
constexpr QStringView kHangulDoubleVowels[] = {u"ㅗㅏㅘ", u"ㅗㅐㅙ", u"ㅗㅣㅚ", u"ㅜㅓㅝ", u"ㅜㅔㅞ", u"ㅜㅣㅟ", u"ㅡㅣㅢ"};
constexpr QStringView kHangulDoubleFinals[] = {u"ㄱㅅㄳ", u"ㄴㅈㄵ", u"ㄴㅎㄶ", u"ㄹㄱㄺ", u"ㄹㅁㄻ", u"ㄹㅂㄼ",
                                               u"ㄹㅅㄽ", u"ㄹㅌㄾ", u"ㄹㅍㄿ", u"ㄹㅎㅀ", u"ㅂㅅㅄ"};

template <size_t N>
QChar joinedJamo(const QStringView (&pairs)[N], QChar first, QChar second)
{
    for (QStringView pair : pairs)
        if (pair[0] == first && pair[1] == second)
            return pair[2];
    // A null character means the two do not join; type() tests for it before it stores a second
    // jamo.
    return QChar();
}

bool isHangulVowel(QChar c) { return c.unicode() >= kHangulFirstVowel && c.unicode() <= kHangulLastVowel; }
bool isHangulConsonant(QChar c) { return c.unicode() >= u'ㄱ' && c.unicode() < kHangulFirstVowel; }
} // namespace

bool HangulComposer::isJamo(QChar c) { return isHangulConsonant(c) || isHangulVowel(c); }

QString HangulComposer::composing() const
{
    // Two vowels are stored only after type() found them in the table, so this lookup finds its
    // pair.
    const QChar vowel = vowels_.size() == 2 ? joinedJamo(kHangulDoubleVowels, vowels_[0], vowels_[1])
                                            : vowels_.isEmpty() ? QChar() : vowels_[0];
    if (initial_.isNull())
        return vowel.isNull() ? QString() : QString(vowel);
    if (vowel.isNull())
        return QString(initial_);
    const QChar final = finals_.size() == 2 ? joinedJamo(kHangulDoubleFinals, finals_[0], finals_[1])
                                            : finals_.isEmpty() ? QChar() : finals_[0];
    const qsizetype initialIndex = kHangulInitials.indexOf(initial_);
    const qsizetype finalIndex = final.isNull() ? 0 : kHangulFinals.indexOf(final) + 1;
    // For 한: ㅎ is initial 18, ㅏ is vowel 0 and ㄴ is final 4, so 0xAC00 + (18 * 21 + 0) * 28 + 4 =
    // 0xD55C.
    return QString(QChar(char16_t(kHangulSyllableBase + (initialIndex * 21 + (vowel.unicode() - kHangulFirstVowel)) * 28 + finalIndex)));
}

HangulComposer::Edit HangulComposer::type(QChar c)
{
    // Measured before the parts change: it is the length of what now stands before the cursor, 0
    // or 1.
    const int before = int(composing().size());
    auto inPlace = [&] { return Edit{before, composing()}; };
    auto startWith = [&](QChar jamo) {
        reset();
        if (isHangulVowel(jamo))
            vowels_ = QString(jamo);
        else
            initial_ = jamo;
        // Replaces nothing: the syllable finished before stays in the text as it is.
        return Edit{0, QString(jamo)};
    };
    if (!isJamo(c)) {
        reset();
        return Edit{0, QString(c)};
    }
    const bool syllable = !initial_.isNull() && !vowels_.isEmpty();
    if (isHangulConsonant(c)) {
        // ㄸ, ㅃ and ㅉ are not in the table of finals, so after 하 they start a new syllable.
        if (syllable && finals_.isEmpty() && kHangulFinals.contains(c)) {
            finals_ = c;
            return inPlace();
        }
        if (syllable && finals_.size() == 1 && !joinedJamo(kHangulDoubleFinals, finals_[0], c).isNull()) {
            finals_ += c;
            return inPlace();
        }
        return startWith(c);
    }
    if (!initial_.isNull() && vowels_.isEmpty()) {
        vowels_ = c;
        return inPlace();
    }
    // Needs no initial: ㅗ then ㅏ typed alone give ㅘ.
    if (!vowels_.isEmpty() && finals_.isEmpty() && vowels_.size() == 1 && !joinedJamo(kHangulDoubleVowels, vowels_[0], c).isNull()) {
        vowels_ += c;
        return inPlace();
    }
    if (syllable && !finals_.isEmpty()) {
        // The last consonant of the final begins the next syllable.
        const QChar moved = finals_.back();
        // Of a double final just the second half moves: 값 + ㅏ keeps 갑 and composes 사, and the edit
        // replaces one character with 갑사.
        finals_.chop(1);
        const QString kept = composing();
        initial_ = moved;
        vowels_ = c;
        finals_.clear();
        return Edit{before, kept + composing()};
    }
    return startWith(c);
}

std::optional<HangulComposer::Edit> HangulComposer::deleteBackward()
{
    const int before = int(composing().size());
    if (before == 0)
        return std::nullopt;
    // Finals, then vowels, then the initial, the reverse of typing: 한, 하, ㅎ, and at last an empty
    // text that replaces the ㅎ.
    if (!finals_.isEmpty())
        finals_.chop(1);
    else if (!vowels_.isEmpty())
        vowels_.chop(1);
    else
        initial_ = QChar();
    return Edit{before, composing()};
}

void HangulComposer::reset()
{
    initial_ = QChar();
    vowels_.clear();
    finals_.clear();
}

} // namespace kit
