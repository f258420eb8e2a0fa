#include "kit/text/InputMethodCommit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextBoundaryFinder>

namespace kit {

void commitAsTyped(QObject *editor, const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(start, end - start));
        QCoreApplication::sendEvent(editor, &commit);
        start = end;
    }
}

} // namespace kit
