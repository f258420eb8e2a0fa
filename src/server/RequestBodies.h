#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class BaseModel;
class JSONWriter;
class QHttpMultiPart;
struct RequestConfig;

// How a request's parameters travel: as a JSON body, in the query string, or as the fields of a
// multipart form (the common form encoding: keys ascending, a nested dictionary's entries named
// "outer[inner]", a list's entries "key[]").
namespace RequestBodies {

// Records as a parameter value (QVariant::fromValue), in their server form (BaseJSONAdapter, each
// with `fields`, or with its class's upload fields when that is empty): a JSON array, or JSON
// null when one of them cannot be written. In a JSON body they are written member by member as
// the body is (no QJsonObject per record: a sync carries thousands of logs).
struct RecordForms
{
    QList<std::shared_ptr<const BaseModel>> records;
    QStringList fields;
};

// A parameter value as JSON. A missing value (an invalid QVariant, nullptr, a null string) is
// JSON null; maps and lists are converted entry by entry.
QJsonValue jsonValueOf(const QVariant &value);
QJsonObject jsonObjectOf(const QVariantMap &parameters);
// The JSON body of a POST: the text QJsonDocument(jsonObjectOf(parameters)) writes in its compact
// form, written straight from the parameters.
QByteArray jsonBodyOf(const QVariantMap &parameters);
void writeJSONValue(JSONWriter &writer, const QVariant &value);

// One field of the form encoding.
struct FormField
{
    QString name;
    QJsonValue value; // a string, number, bool or null
};
QList<FormField> formFieldsOf(const QVariantMap &parameters);
// A field's text: null is empty, a flag "1" or "0", a whole number without a fraction.
QString formText(const QJsonValue &value);

// "name=value&..." with names and values percent-escaped; a null value is the name alone.
QByteArray queryStringOf(const QVariantMap &parameters);

// The multipart body of a POST with a picture: the form fields, then the "picture" part, or one
// part per entry of `pictures` when there is no picture. The caller owns the result.
QHttpMultiPart *multipartOf(const RequestConfig &config);

} // namespace RequestBodies

Q_DECLARE_METATYPE(RequestBodies::RecordForms)
