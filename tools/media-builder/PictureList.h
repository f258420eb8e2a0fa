#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// resources/media/pictures.txt: which emoji each picture of the course shows.
struct PictureList
{
    QMap<QString, QString> words;  // picture file name -> emoji
    QMap<int, QString> categories; // category id -> emoji
    QMap<int, QString> chatbots;   // chatbot id -> emoji
    QString daily;

    // Returns false and fills `errors` ("file:line: message") for a malformed line.
    static bool load(const QString &path, PictureList &list, QStringList &errors);
};
