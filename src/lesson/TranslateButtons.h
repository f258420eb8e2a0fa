#pragma once

#include <QList>

namespace kit {
class Button;
}

// Takes the word buttons that tap-to-translate lays out over a sentence, so that a tutorial can
// point at one of them.
class TranslateButtons
{
public:
    virtual ~TranslateButtons() = default;
    // The buttons of words with a dictionary entry.
    virtual void translateButtons(const QList<kit::Button *> &buttons) = 0;
    // The buttons of verbs with a conjugation table.
    virtual void verbButtons(const QList<kit::Button *> &buttons) = 0;
};
