#pragma once

#include <QString>

namespace testsupport {

// Speaks the text with espeak-ng (American English) into a WAV file in the test's temporary
// folder; returns its path, or a null string when the synthesiser failed.
QString speakToWav(const QString &text, const QString &fileName);

// Seconds of audio in a WAV file as its decoder reads it.
double audioDuration(const QString &path);

} // namespace testsupport
