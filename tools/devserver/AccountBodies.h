#pragma once

#include "devserver/Http.h"
#include "devserver/StreamedLists.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace devserver {

// What was wrong with a request body, by member path ("profiles[0].score": ["wrong type"]): the
// "errors" of a 400 reply. Paths and problems only, never the values, so the log can carry them.
class BodyProblems
{
public:
    void add(const QString &path, const QString &problem);
    bool any() const { return !errors_.isEmpty(); }
    const QJsonObject &errors() const { return errors_; }
    QString summary() const; // "profiles[0].score: wrong type; user: missing"

private:
    QJsonObject errors_;
};

// Typed reading of one JSON object's members. JSON null counts as absent (the app sends every
// missing value as null). Numbers are also read from numeric text and booleans, since a multipart
// form carries every value as text and the app's own records read numbers that leniently. A member
// of the wrong type, or a required one that is absent, is noted in the problems and read as absent.
class Fields
{
public:
    // `lists`: the lists of the body read as it streamed by (readAccountBody); objects() hands out
    // their entries where the object holds them as empty lists.
    Fields(QJsonObject object, QString path, BodyProblems &problems, const StreamedLists *lists = nullptr);

    bool has(const QString &key) const; // present and not null
    std::optional<qint64> integer(const QString &key, bool required = false) const;
    std::optional<double> number(const QString &key, bool required = false) const;
    std::optional<QString> text(const QString &key, bool required = false) const;
    // Text or a whole number, as text: keys the app writes as text but that hold numbers.
    std::optional<QString> identifier(const QString &key, bool required = false) const;
    std::optional<Fields> object(const QString &key, bool required = false) const;
    std::optional<QJsonArray> array(const QString &key, bool required = false) const;
    // The object entries of an array member; null entries are skipped, others noted.
    QList<Fields> objects(const QString &key, bool required = false) const;
    // The whole-number entries of an array member.
    QList<qint64> integers(const QString &key) const;

    QString pathOf(const QString &key) const;
    BodyProblems &problems() const { return *problems_; }

private:
    // An entry of a list: its path ("list[3]") is made only when a problem names it.
    Fields(QJsonObject object, QString listPath, qsizetype index, BodyProblems &problems, const StreamedLists *lists);
    Fields(const StreamedObject &object, QString listPath, qsizetype index, BodyProblems &problems);
    QString ownPath() const;
    QJsonValue valueOf(const QString &key) const;
    // A streamed member that is a number, true or false (read without its QJsonValue); null for
    // anything else, which takes the QJsonValue's way.
    const StreamedValue *streamedNumber(const QString &key) const;
    QJsonValue present(const QString &key, bool required) const;
    void wrongType(const QString &key) const;
    // The streamed list at the member's path, or null.
    const QList<std::optional<StreamedObject>> *streamedList(const QString &path) const;

    QJsonObject object_;
    const StreamedObject *streamed_ = nullptr; // the members, when they were streamed (not object_)
    QString path_;                             // the object's path, or for a list's entry the list's path
    qsizetype index_ = -1;                     // a list's entry: its index in the list
    BodyProblems *problems_;
    const StreamedLists *lists_ = nullptr;
};

// A POST body read as one object: JSON, or a multipart form whose bracketed field names
// ("user[name]", "facebook[friends][]") become nested objects and lists again (an empty field is
// null). The form's "picture" file part is kept apart. A JSON body's "learning_unit_logs" lists
// are read as the body streams by (readStreamedBody) when they can be: a sync's thousands of
// attempts make no QJsonObject each. They are then empty in `object`, and Fields made with
// `lists` hands them out.
struct AccountBody
{
    QJsonObject object;
    QByteArray picture; // empty: none
    QByteArray source;  // the body the streamed lists point into
    StreamedLists lists;
};
std::optional<AccountBody> readAccountBody(const Request &request, QString *error);

} // namespace devserver
