#pragma once

#include <QString>

// An instruction of the interface followed by a word of the course, both in the mother language
// ("Elige la imagen de" and "el agua"). Where the language contracts the instruction's last word
// with the word's article ("de" + "el" is "del" in Spanish), the two are written as one, so the
// page reads "Elige la imagen del agua" and not "de el agua".
namespace InstructionText {

struct Joined
{
    // The instruction and the space after it, less a preposition taken into the contraction.
    QString instruction;
    // The word, starting with the contracted form where there is one.
    QString word;

    QString text() const { return instruction + word; }
};

// Contractions are looked up in the table of `language` (a language id); a language without one,
// or an instruction and a word that do not meet in a listed pair, are joined by one space as they
// are. Only whole words in lower case contract: "de El Salvador" and "de elefante" stay.
Joined join(const QString &instruction, const QString &word, qint64 language);

} // namespace InstructionText
