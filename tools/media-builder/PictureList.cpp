/*
 * Turns the text of the picture list into lookups from file name or id to emoji. Each line is
 * trimmed, split at blanks and sorted by its first field and field count. A malformed line adds a
 * message and reading goes on, so one run reports them all.
 */
#include "PictureList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool PictureList::load(const QString &path, PictureList &list, QStringList &errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        auto fail = [&](const QString &message) { errors << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(message); };
        bool numberOk = false;
        if ((fields[0] == QLatin1String("category") || fields[0] == QLatin1String("chatbot")) && fields.size() == 3) {
            const int id = fields[1].toInt(&numberOk);
            // Ids start at 1, which also keeps the hues computed from them from going negative.
            if (!numberOk || id <= 0) {
                fail(QStringLiteral("\"%1\" is not an id").arg(fields[1]));
                continue;
            }
            (fields[0] == QLatin1String("category") ? list.categories : list.chatbots).insert(id, fields[2]);
        } else if (fields[0] == QLatin1String("daily") && fields.size() == 2) {
            list.daily = fields[1];
        } else if (fields.size() == 2 && fields[0].endsWith(QLatin1String(".jpg"))) {
            // Only picture names are checked for repeats; a repeated id or daily line replaces the
            // earlier one.
            if (list.words.contains(fields[0]))
                fail(QStringLiteral("\"%1\" is listed twice").arg(fields[0]));
            list.words.insert(fields[0], fields[1]);
        } else {
            fail(QStringLiteral("expected \"<name>.jpg <emoji>\", \"category <id> <emoji>\", \"chatbot <id> <emoji>\" or \"daily <emoji>\""));
        }
    }
    // The list of errors belongs to the caller, so messages already in it also make this false.
    return errors.isEmpty();
}
