/*
 * Pairs a word's text with its stretch of audio, held by value, so changing a returned segment has
 * no effect until it is set back.
 */
#pragma once

#include "speech/AudioSegment.h"

#include <QString>

// One recognised word and where it is spoken.
class ResultSegment
{
public:
    ResultSegment() = default;
    ResultSegment(QString text, AudioSegment audioSegment) : text_(std::move(text)), audioSegment_(audioSegment) {}

    QString text() const { return text_; }
    void setText(const QString &text) { text_ = text; }
    AudioSegment audioSegment() const { return audioSegment_; }
    void setAudioSegment(const AudioSegment &segment) { audioSegment_ = segment; }

    // Times are compared as exact doubles, the stored end included.
    bool operator==(const ResultSegment &other) const = default;

private:
    QString text_;
    AudioSegment audioSegment_;
};
