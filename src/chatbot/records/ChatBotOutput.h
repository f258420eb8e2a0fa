#pragma once

#include "store/Model.h"

#include <QList>

// One line of a chatbot conversation as the server sends it: something the bot says, one part of a
// suggested answer, or the bot's fallback line. Its texts in the target language (and romanised),
// in the learner's mother language and in English, and the key of its audio on the audio host.
// Exchanged with the server only, never stored.
class ChatBotOutput : public Model<ChatBotOutput>
{
public:
    static const RecordClass &staticClass();

    int outputId() const { return outputId_; }
    void setOutputId(int id) { outputId_ = id; }
    QString audioKey() const { return audioKey_; }
    void setAudioKey(const QString &key) { audioKey_ = key; }
    QString targetText() const { return targetText_; }
    void setTargetText(const QString &text) { targetText_ = text; }
    QString targetPhonetic() const { return targetPhonetic_; }
    void setTargetPhonetic(const QString &text) { targetPhonetic_ = text; }
    QString motherText() const { return motherText_; }
    void setMotherText(const QString &text) { motherText_ = text; }
    QString englishText() const { return englishText_; }
    void setEnglishText(const QString &text) { englishText_ = text; }

private:
    int outputId_ = 0;
    QString audioKey_;
    QString targetText_;
    QString targetPhonetic_;
    QString motherText_;
    QString englishText_;
};

// A suggested answer: the outputs said one after another.
using ChatBotSuggestion = QList<ChatBotOutput>;
