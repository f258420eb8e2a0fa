#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <optional>
#include <utility>

namespace devserver {

// One object of a streamed list: its members as they came, their names pointing into the body.
// The members are held apart (a list of ten thousand objects moves them as it grows).
struct StreamedObject
{
    QList<std::pair<QLatin1String, QJsonValue>> members;

    // The member of that name; undefined when there is none.
    QJsonValue value(const QString &name) const;
    QJsonObject toObject() const;
};

// A JSON object body read with its large lists of flat objects (the "learning_unit_logs" of a sync:
// thousands of attempts) taken out as they stream by, each list's objects as StreamedObjects
// instead of a QJsonObject each, and the rest of the body as a QJsonObject in which each such list
// is left empty. A list's entries: an object, or no value for JSON null. The lists are known by
// their path in the body ("profiles[0].progress.learning_unit_logs", as Fields names paths).
using StreamedLists = QHash<QString, QList<std::optional<StreamedObject>>>;
struct StreamedBody
{
    QByteArray source; // the body the members' names point into
    QJsonObject rest;
    StreamedLists lists;
};

// The body read so, with the arrays named `listName` streamed. No value when it holds no such array
// or holds anything the streamed reading does not take exactly as QJsonDocument would: a list entry
// other than a flat object or null (a nested value, a duplicate or escaped member name, text with
// an unusual escape, a number of an unusual form), or any error. Such a body is read as a
// QJsonDocument, which also words its errors.
std::optional<StreamedBody> readStreamedBody(const QByteArray &body, QLatin1String listName);

} // namespace devserver
