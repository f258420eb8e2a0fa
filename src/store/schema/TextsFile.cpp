/*
 * Turns the bytes of a text file into a key-to-text table with a list of complaints, and lists the
 * format placeholders found in a text. load reads the bytes and hands them to parse, which goes
 * line by line so that one bad line costs only itself. Bad lines and duplicates become warnings,
 * while invalid UTF-8 or a failed read also sets the error. placeholders needs no parsed file and
 * works on the text it is given.
 */
#include "store/schema/TextsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Goes left to right and consumes both characters of a known pair, so an escaped backslash
// followed by "n" gives a backslash and an "n", not a line break. Unknown pairs and a lone
// backslash at the end stay as written.
QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                out.append(QLatin1Char('\n'));
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                out.append(QLatin1Char('\t'));
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out.append(QLatin1Char('\\'));
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

TextsFile TextsFile::parse(const QByteArray &utf8, const QString &fileName)
{
    TextsFile file;
    // Splitting before decoding cannot cut a character in two, because the byte for "\n" does not
    // occur inside a multi-byte UTF-8 sequence.
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Decoded line by line, so a bad byte is named by its line instead of showing up later
        // as a replacement character on screen.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder(lines[index]);
        if (decoder.hasError()) {
            const QString message = QStringLiteral("%1:%2: not valid UTF-8").arg(fileName).arg(index + 1);
            file.warnings.append(message);
            if (file.error.isNull())
                file.error = message;
            continue;
        }
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (index == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(index + 1);
        qsizetype separator = line.indexOf(QStringLiteral(" = "));
        QString value;
        if (separator < 0 && line.endsWith(QStringLiteral(" ="))) {
            separator = line.size() - 2; // "KEY =": an empty text
        } else if (separator >= 0) {
            value = unescape(line.mid(separator + 3));
        }
        // Zero means an empty key, as in " = text", and is refused like a missing separator.
        if (separator <= 0) {
            file.warnings.append(where + QStringLiteral("not a \"KEY = text\" line"));
            continue;
        }
        const QString key = line.left(separator);
        // A repeated key keeps its first place in keys; only its text changes.
        if (file.texts.contains(key))
            file.warnings.append(where + QStringLiteral("duplicate key \"%1\" replaces the earlier text").arg(key));
        else
            file.keys.append(key);
        file.texts.insert(key, value);
    }
    return file;
}

TextsFile TextsFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TextsFile empty;
        empty.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        empty.warnings.append(empty.error);
        return empty;
    }
    return parse(file.readAll(), path);
}

QStringList TextsFile::placeholders(const QString &text)
{
    // Groups 1 to 3 are the argument number, the length modifier and the conversion. Flags, width
    // and precision are matched but dropped, so "%5.2f" gives "1:f".
    static const QRegularExpression pattern(QStringLiteral(
        "%(?:(\\d+)\\$)?[-+ #0']*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(hh|h|ll|l|q|L|z|t|j)?([@dDiuUxXoOfFeEgGcCsSpaA%])"));
    QList<std::pair<int, QString>> found;
    int next = 1;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(3) == QLatin1String("%"))
            continue;
        // Only unnumbered placeholders advance the counter: "%@ %d" gives "1:@" and "2:d".
        const int argument = match.captured(1).isEmpty() ? next++ : match.captured(1).toInt();
        found.append({argument, match.captured(2) + match.captured(3)});
    }
    // Stable, so placeholders sharing an argument number keep their order in the text.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList result;
    for (const auto &[argument, conversion] : found)
        result.append(QStringLiteral("%1:%2").arg(argument).arg(conversion));
    return result;
}
