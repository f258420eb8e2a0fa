#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The app's own text helpers: letters for the word-building tiles, English contractions for
// answer checking, and the bug-report folder.
namespace KVXUtilities {

// One row of the content database's contractions table: an expanded English form and its contraction.
struct Contraction
{
    QString expression;
    QString contraction;
};

// getCharacters without the right-to-left embedding marks, full stops and commas.
QStringList getTextCharacters(const QString &text);

// The English contraction of the text ("I am" -> "I'm", "will not" -> "won't"), or a null string;
// the forms are found whatever their case ("Do not" -> "Don't"). The contractions table's rows are passed in, in table order; an unreadable table is an empty list.
QString getContraction(const QString &text, const QList<Contraction> &contractions);

// The web address of the app's own page in the store, from the build's properties.
QString stringForAppStoreUrl();

// "<library>/Bug Report Screenshots", created when missing (a failure to create it is ignored).
QString stringForBugReportScreenshotsFolder();

} // namespace KVXUtilities
