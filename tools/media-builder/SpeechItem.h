#pragma once

#include "SpeechSynthesiser.h"

#include <QList>
#include <QPair>
#include <QString>

struct Course;

// The MP3 bit rate of spoken audio. At 22,050 Hz LAME needs 64 kbit/s or more to fit its tag
// frame, which tells decoders the exact length (encoder delay and padding).
inline constexpr int kSpeechKbps = 64;

// One timed word of a spoken item, in seconds.
struct SpeechSegment
{
    double start = 0;
    double duration = 0;
};

// One word or sentence of the course in one language, as the synthesiser gets it.
struct SpeechItem
{
    int wordId = 0;
    QString audioName;   // file name inside lesson_<tag>/
    QString voice;
    QString text;        // as the app shows it
    QString spokenText;  // as the synthesiser reads it (Japanese with kanji: kana from the romaji)
    QList<QPair<int, int>> tokenRanges; // [start, end) in `text` of each word token of the app

    // Changes whenever the audio or the timings would change.
    QString cacheKey() const;

    // Every item of the course with a text in the language, in word id order.
    static QList<SpeechItem> itemsForLanguage(const Course &course, const QString &tag);
    // The audio file name of a word: its own, or "<id>.mp3" (as the content database has it).
    static QString audioNameForWord(const Course &course, int wordId);
    static QString voiceForTag(const QString &tag);

    // One segment per token: a token starts where the synthesiser's first word inside it starts
    // and lasts until the next token starts (the last until the speech ends). Tokens the
    // synthesiser did not mark are placed between their neighbours by their place in the text.
    static QList<SpeechSegment> alignSegments(const SpeechItem &item, const SpeechResult &result);
};
