#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

class ConversationCardViewController;
namespace kit {
class Label;
}

// The words the tutorial lifts out of a conversation line: where a word sits in a card's target
// phrase, and a label laid exactly over it while the phrase leaves the word's place empty. The
// conversation screen answers the tutorial with these. Main thread only.
namespace ConversationWordLabels {

// Where the word sits in the label's text, as (start, length) in UTF-16 units, or nothing. The word
// is looked up without regard to case; when it is missing, its first two characters are (words of
// one character have no such fallback). The range then runs on from the match up to the next
// space, or else the next full stop, or else the end of the text, so a word followed by ", "
// keeps its comma ("coffee,"). The match itself is always inside the range.
std::optional<std::pair<qsizetype, qsizetype>> getRangeOfWord(const QString &word, const kit::Label *label);

// A label showing the word of the card's target phrase (the phonetic phrase when the target
// language has one) at the word's place in the phrase label's superview, in the phrase's font
// and colour, centred; the phrase label then draws that range in a clear colour so only the new
// label shows the word. The new label belongs to the phrase label's superview. Without a word or
// a card: a new empty label without a parent, which the caller owns. Nothing when the phrase does
// not contain the word or its place cannot be measured.
kit::Label *createLabelForWord(const QString &word, ConversationCardViewController *card);

} // namespace ConversationWordLabels
