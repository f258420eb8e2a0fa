#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Text boundaries from ICU: words (Chinese, Japanese and Thai segmented by dictionary) and
// user-perceived characters. Each thread keeps its own iterators.
class IcuBoundaries
{
public:
    IcuBoundaries() = delete;

    // A word's place in the text, in UTF-16 units.
    struct Range
    {
        qsizetype position;
        qsizetype length;
    };

    // The words of the text in order; white space and punctuation between them are left out.
    static QList<Range> words(const QString &text);
    // The composed character sequences (grapheme clusters) of the text, in order.
    static QStringList characters(const QString &text);
};
