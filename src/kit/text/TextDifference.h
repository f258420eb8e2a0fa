#pragma once

#include <QList>
#include <QString>

namespace kit {

// The character-level difference of two texts as runs of kept, deleted and inserted characters:
// what answer checking counts and what the correction animation plays. Characters are UTF-16
// units, like the lengths and positions of QString.
class TextDifference
{
public:
    // The numbers are the ones callers store and compare with.
    enum class Kind { Deletion = 1, Insertion = 2, Equal = 3 };

    struct Run
    {
        Kind kind = Kind::Equal;
        QString text;

        bool operator==(const Run &other) const = default;
    };

    // The runs that turn `oldText` into `newText`: the common prefix and suffix are taken first;
    // a middle that one side lacks is one run; a one-character middle that the other side does
    // not contain is a deletion and an insertion; any other middle is a shortest edit script
    // (Myers). Then adjacent edits are merged: between two kept runs every deleted character
    // forms one deletion run, which comes before the one insertion run of the inserted ones.
    // Empty texts give no runs.
    static QList<Run> compute(const QString &oldText, const QString &newText);
};

} // namespace kit
