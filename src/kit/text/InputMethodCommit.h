#pragma once

#include <QString>

class QObject;

namespace kit {

// Types text into an editor widget as the input method would: one commit per user-perceived
// character, so "ó" typed with a dead key or as one key arrives as one composed character, never
// as an accent followed by a letter.
void commitAsTyped(QObject *editor, const QString &text);

} // namespace kit
