#pragma once

#include <QString>

class QObject;

namespace kit {

// Types text into an editor widget as the input method would: one commit per user-perceived
// character, so "ó" typed with a dead key or as one key arrives as one composed character, never
// as an accent followed by a letter.
void commitAsTyped(QObject *editor, const QString &text);

// Commits `text` in place of the `length` characters before the editor's cursor, in one edit, as
// an input method does when the syllable it composes changes.
void commitReplacing(QObject *editor, int length, const QString &text);

// Presses a key that types no character (backspace, return) in an editor, as the computer's
// keyboard does.
void pressKey(QObject *editor, int key);

} // namespace kit
