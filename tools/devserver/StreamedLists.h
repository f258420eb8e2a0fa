#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>

namespace devserver {

// One member's value of a streamed object as it came, with no QJsonValue made for it: a literal, a
// number (a whole one that a qint64 holds as one, any other as a double, as QJsonDocument keeps
// them), or a text as its bytes between the quotes in the body (checked while the body was read).
struct StreamedValue
{
    enum class Kind : quint8 { Null, False, True, Integer, Real, Text };
    Kind kind = Kind::Null;
    bool plainText = false; // a text of ASCII without escapes: its bytes are its characters
    int textSize = 0;
    union {
        qint64 integer = 0;
        double real;
        const char *textBytes;
    };

    QLatin1String text() const { return kind == Kind::Text ? QLatin1String(textBytes, textSize) : QLatin1String(); }
    // A number, true or false: what a number member reads (true 1, false 0).
    bool isNumeric() const { return kind != Kind::Null && kind != Kind::Text; }
    double number() const;
    QJsonValue toJson() const;
};

// One object of a streamed list: its members as they came, their names pointing into the body.
// The members of the objects of a list are held in blocks the objects share, each object's one
// after another in one block: ten thousand objects make no allocation each.
struct StreamedObject
{
    using Member = std::pair<QLatin1String, StreamedValue>;
    std::shared_ptr<const QList<Member>> storage;
    qsizetype first = 0; // the object's first member in `storage`
    qsizetype count = 0;

    const Member *begin() const { return storage ? storage->constData() + first : nullptr; }
    const Member *end() const { return storage ? storage->constData() + first + count : nullptr; }
    // The member of that name, or null.
    const StreamedValue *find(QStringView name) const;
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
