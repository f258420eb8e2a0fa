#pragma once

#include <QStringList>

// The sub-commands of media-builder; each takes the arguments after its name and returns the
// process exit code (0 success, 1 failure, 2 wrong usage).
int runSpeech(const QStringList &args);
int runSounds(const QStringList &args);
int runPictures(const QStringList &args);
int runArt(const QStringList &args);
int runPackage(const QStringList &args);
int runSegments(const QStringList &args);
int runBrain(const QStringList &args);
int runContactSheet(const QStringList &args);
