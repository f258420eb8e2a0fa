/*
 * Strips what both texts share at the front and back, compares only the middles, and passes the
 * pieces in text order to one RunBuilder. The builder holds deletions and insertions back until
 * kept text or the end arrives, so the order in which the comparison reports them inside a stretch
 * does not matter.
 */
#include "kit/text/TextDifference.h"

#include <dtl/dtl.hpp>

#include <vector>

namespace kit {

namespace {

using Kind = TextDifference::Kind;
using Run = TextDifference::Run;

// Appends one character's edit, joining it to the run it continues. Within a stretch of edits
// deletions gather in the first run and insertions in the second.
class RunBuilder
{
public:
    void keep(const QString &text)
    {
        // Returning before the flush keeps an empty piece from adding an empty run or splitting a
        // stretch of edits.
        if (text.isEmpty())
            return;
        // Pending edits belong before this text. If there were none, the last run may still be
        // Equal and is extended.
        flushEdits();
        if (!runs_.isEmpty() && runs_.last().kind == Kind::Equal)
            runs_.last().text += text;
        else
            runs_.append({Kind::Equal, text});
    }
    void keep(QChar c) { keep(QString(c)); }
    void remove(const QString &text) { deleted_ += text; }
    void remove(QChar c) { deleted_ += c; }
    void insert(const QString &text) { inserted_ += text; }
    void insert(QChar c) { inserted_ += c; }

    QList<Run> finish()
    {
        flushEdits();
        return std::move(runs_);
    }

private:
    void flushEdits()
    {
        if (!deleted_.isEmpty())
            runs_.append({Kind::Deletion, deleted_});
        if (!inserted_.isEmpty())
            runs_.append({Kind::Insertion, inserted_});
        deleted_.clear();
        inserted_.clear();
    }

    QList<Run> runs_;
    QString deleted_;
    QString inserted_;
};

qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

qsizetype commonSuffix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

void editMiddle(QStringView oldMiddle, QStringView newMiddle, RunBuilder &runs)
{
    if (oldMiddle.isEmpty() || newMiddle.isEmpty()) {
        runs.remove(oldMiddle.toString());
        runs.insert(newMiddle.toString());
        return;
    }
    const QStringView shorter = oldMiddle.size() < newMiddle.size() ? oldMiddle : newMiddle;
    const QStringView longer = oldMiddle.size() < newMiddle.size() ? newMiddle : oldMiddle;
    // With no unit in common nothing can be kept, so the comparison is skipped: "x" against "abc"
    // is one deletion and one insertion.
    if (shorter.size() == 1 && !longer.contains(shorter[0])) {
        runs.remove(oldMiddle.toString());
        runs.insert(newMiddle.toString());
        return;
    }

    const std::vector<char16_t> a(oldMiddle.utf16(), oldMiddle.utf16() + oldMiddle.size());
    const std::vector<char16_t> b(newMiddle.utf16(), newMiddle.utf16() + newMiddle.size());
    dtl::Diff<char16_t, std::vector<char16_t>> diff(a, b);
    diff.compose();
    // For "kitten" to "sitting" the runs come out as -k +s =itt -e +i =n +g.
    for (const auto &[unit, info] : diff.getSes().getSequence()) {
        const QChar c(unit);
        switch (info.type) {
        case dtl::SES_DELETE: runs.remove(c); break;
        case dtl::SES_ADD: runs.insert(c); break;
        default: runs.keep(c); break;
        }
    }
}

} // namespace

QList<Run> TextDifference::compute(const QString &oldText, const QString &newText)
{
    RunBuilder runs;
    const qsizetype prefix = commonPrefix(oldText, newText);
    const QStringView oldRest = QStringView(oldText).mid(prefix);
    const QStringView newRest = QStringView(newText).mid(prefix);
    // Measured on what the prefix left over, so no character counts twice: "aa" to "aaa" has
    // prefix 2, rests "" and "a", suffix 0, and inserts one "a".
    const qsizetype suffix = commonSuffix(oldRest, newRest);

    runs.keep(oldText.left(prefix));
    editMiddle(oldRest.chopped(suffix), newRest.chopped(suffix), runs);
    runs.keep(oldRest.right(suffix).toString());
    return runs.finish();
}

} // namespace kit
