#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// One language's interface texts as stored in Texts.bundle/<tag>.lproj/Localizable.strings:
// "KEY = text" lines (the key is everything before the first " = "), "#" comment lines, blank lines;
// "\n", "\t" and "\\" in a text stand for a line break, a tab and a backslash. A later line with
// the same key replaces the earlier one. The texts loader and the checks of the shipped texts
// both read files through this parser.
struct TextsFile
{
    QHash<QString, QString> texts;
    QStringList keys;     // in file order, each key once
    QStringList warnings; // "file:line: message" for duplicates and malformed lines
    // Why the file as a whole cannot be trusted (it cannot be read, or is not valid UTF-8), also
    // among the warnings; null when it can.
    QString error;

    // Parses UTF-8 text; `fileName` names the file in warnings. A line that is not valid UTF-8
    // is left out and sets the error.
    static TextsFile parse(const QByteArray &utf8, const QString &fileName = QString());

    // Reads and parses a file; a file that cannot be read gives no texts, one warning and the error.
    static TextsFile load(const QString &path);

    // The format placeholders of a text, as "argument:conversion" in argument order ("1:@",
    // "2:ld"), positional ones ("%2$@") under their own argument number; "%%" is no placeholder.
    // Two texts can be formatted with the same arguments when these lists are equal.
    static QStringList placeholders(const QString &text);
};
