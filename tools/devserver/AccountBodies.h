#pragma once

#include "devserver/Http.h"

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
    Fields(QJsonObject object, QString path, BodyProblems &problems);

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
    QJsonValue present(const QString &key, bool required) const;
    void wrongType(const QString &key) const;

    QJsonObject object_;
    QString path_;
    BodyProblems *problems_;
};

// A POST body read as one object: JSON, or a multipart form whose bracketed field names
// ("user[name]", "facebook[friends][]") become nested objects and lists again (an empty field is
// null). The form's "picture" file part is kept apart.
struct AccountBody
{
    QJsonObject object;
    QByteArray picture; // empty: none
};
std::optional<AccountBody> readAccountBody(const Request &request, QString *error);

} // namespace devserver
