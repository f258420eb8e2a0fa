#pragma once

#include "store/Model.h"

#include <QStringList>

// One word of a sentence as the server's dictionary translates it: the word as the server read it,
// its translations and their phonetic writing, element by element (an element may be null). Read
// from dictionary replies, never stored.
class LessonDictionaryWord : public Model<LessonDictionaryWord>
{
public:
    static const RecordClass &staticClass();

    // The entries of a reply's "words"; nullopt when it is not a list or an entry does not read.
    static std::optional<QList<LessonDictionaryWord>> wordsFromJSON(const QJsonValue &words);

    QString original() const { return original_; }
    void setOriginal(const QString &original) { original_ = original; }
    QStringList text() const { return text_; }
    void setText(const QStringList &text) { text_ = text; }
    QStringList phonetic() const { return phonetic_; }
    void setPhonetic(const QStringList &phonetic) { phonetic_ = phonetic; }

private:
    QString original_;
    QStringList text_;
    QStringList phonetic_;
};
