#pragma once

#include "store/schema/CourseSource.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

namespace devserver {

// The lesson screens' word-by-word translations, taken from the course: each word of a sentence
// is looked up among the course's words written the same way in the sentence's language (case and
// surrounding punctuation aside), or, when none is, among two-word entries ending in it ("hombre"
// finds "el hombre"); its translations are those words' texts in the other language.
class Dictionary
{
public:
    bool load(const QString &courseFolder, QStringList *errors);
    bool isLoaded() const { return loaded_; }

    // One entry per word of `text`, in order, as the app reads them: {"id", "original", "text",
    // "phonetic"}; "text" and "phonetic" are lists of the same length (a translation without
    // phonetic spelling has null there); both are empty for a word the course does not know.
    QJsonArray entries(const QString &text, const QString &fromTag, const QString &toTag) const;

    // The pieces of a sentence the app makes word buttons of, in order.
    static QStringList words(const QString &text);

private:
    struct Index
    {
        QHash<QString, QList<int>> whole; // normalised one-word text -> word ids
        QHash<QString, QList<int>> last;  // last word of a two-word text -> word ids
    };
    const Index &indexOf(const QString &tag) const;

    bool loaded_ = false;
    Course course_;
    QHash<QString, Index> indexes_; // by language tag, made when the course is read
};

} // namespace devserver
