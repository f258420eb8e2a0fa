/*
 * Turns text and key presses into Qt events sent straight to an editor, so they are handled in
 * order before the call returns.
 */
#include "kit/text/InputMethodCommit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace kit {

void commitAsTyped(QObject *editor, const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder gives -1 past the end, which also ends the loop for empty text.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(start, end - start));
        QCoreApplication::sendEvent(editor, &commit);
        start = end;
    }
}

void commitReplacing(QObject *editor, int length, const QString &text)
{
    QInputMethodEvent commit;
    // The start counts from the cursor, hence the minus sign.
    commit.setCommitString(text, -length, length);
    QCoreApplication::sendEvent(editor, &commit);
}

void pressKey(QObject *editor, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
}

} // namespace kit
