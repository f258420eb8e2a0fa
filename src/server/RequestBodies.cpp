/*
 * Turns a request's parameter map into a JSON body, a query string or a multipart form. The JSON
 * body is streamed straight into a JSONWriter. The two form encodings first build a QJsonObject
 * and flatten it into named fields, which formText then renders as text. Record lists travel
 * inside the parameters as RecordForms and are expanded on either path. The tree builder and the
 * streaming writer map the same types, so a change to one mapping belongs in the other too.
 */
#include "server/RequestBodies.h"

#include "server/RequestConfig.h"
#include "store/BaseJSONAdapter.h"
#include "store/JSONWriter.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QLocale>
#include <QNetworkRequest>
#include <QStringList>
#include <cmath>

namespace RequestBodies {

namespace {

// Walks the value depth first, building bracketed names on the way down: {"a": {"b": [1, 2]}}
// gives a[b][] = 1 and a[b][] = 2. The starting name is empty, so top-level keys stand without
// brackets. An empty object or list adds no field at all.
void appendFields(QList<FormField> &fields, const QString &name, const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // QJsonObject keeps its keys in ascending order.
        for (auto it = object.begin(); it != object.end(); ++it)
            appendFields(fields, name.isEmpty() ? it.key() : name + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
    } else if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray())
            appendFields(fields, name + QStringLiteral("[]"), entry);
    } else {
        fields.append({name, value});
    }
}

// The line a record that cannot be written leaves in the log (its list is sent as null).
void logUnwritableForm(const QString &error)
{
    qInfo("%s", qPrintable(QStringLiteral("AWS: UserManager:serverForm error: %1").arg(error)));
}

// All or nothing: one null or unwritable record turns the whole list into JSON null, dropping the
// forms already collected. An empty field list selects the Doviri form of a record, a filled one
// restricts the form to those fields.
QJsonValue recordFormsJSON(const RecordForms &forms)
{
    QJsonArray array;
    for (const std::shared_ptr<const BaseModel> &record : forms.records) {
        QString error;
        const std::optional<QJsonObject> form = !record ? std::nullopt
            : forms.fields.isEmpty()                    ? BaseJSONAdapter::DoviriJSONDictionaryFromModel(*record, &error)
                                                        : BaseJSONAdapter::JSONDictionaryFromModel(*record, &error, forms.fields);
        if (!form) {
            logUnwritableForm(record ? error : QStringLiteral("no record"));
            return QJsonValue::Null;
        }
        array.append(*form);
    }
    return array;
}

void writeRecordForms(JSONWriter &writer, const RecordForms &forms)
{
    // Taken before the opening bracket, so that rewinding on a failure removes the bracket and the
    // records already written, leaving room for a plain null in the same place.
    const JSONWriter::Mark start = writer.mark();
    writer.beginArray();
    for (const std::shared_ptr<const BaseModel> &record : forms.records) {
        QString error;
        const bool written = record
            && (forms.fields.isEmpty() ? BaseJSONAdapter::writeDoviriJSON(writer, *record, &error)
                                       : BaseJSONAdapter::writeJSON(writer, *record, &error, forms.fields));
        if (!written) {
            logUnwritableForm(record ? error : QStringLiteral("no record"));
            writer.rewind(start);
            writer.null();
            return;
        }
    }
    writer.endArray();
}

// Whether a map's keys are all ASCII: QMap and QJsonObject order those alike.
bool asciiKeys(const QVariantMap &map)
{
    for (auto it = map.keyBegin(); it != map.keyEnd(); ++it)
        for (QChar c : *it)
            if (c.unicode() >= 0x80)
                return false;
    return true;
}

void writeMap(JSONWriter &writer, const QVariantMap &map)
{
    // With other keys the two orders can differ, so the map goes through a QJsonObject to keep
    // that type's key order in the output.
    if (!asciiKeys(map)) {
        writer.value(jsonObjectOf(map));
        return;
    }
    writer.beginObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        writer.key(it.key());
        writeJSONValue(writer, it.value());
    }
    writer.endObject();
}

QHttpPart formPart(const QString &name, const QByteArray &data)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(data);
    return part;
}

QHttpPart picturePart(const QString &name, const QString &fileName, const QByteArray &data)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, fileName));
    // The server expects this type, not "image/jpeg".
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("picture/jpeg"));
    part.setBody(data);
    return part;
}

} // namespace

// Builds the value as a JSON tree, recursing through maps and lists. A null QString becomes JSON
// null, while an empty but non-null one stays a string.
QJsonValue jsonValueOf(const QVariant &value)
{
    // Compared by meta type ahead of the switch, because a custom type's id is assigned at run
    // time and cannot be a case label.
    if (value.metaType() == QMetaType::fromType<RecordForms>())
        return recordFormsJSON(value.value<RecordForms>());
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QString:
        return value.toString().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
    case QMetaType::QVariantMap:
        return jsonObjectOf(value.toMap());
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return jsonObjectOf(map);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QVariant &entry : value.toList())
            array.append(jsonValueOf(entry));
        return array;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QJsonObject jsonObjectOf(const QVariantMap &parameters)
{
    QJsonObject object;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        object.insert(it.key(), jsonValueOf(it.value()));
    return object;
}

// Streaming counterpart of jsonValueOf: it writes maps, lists and record forms as it meets them
// instead of building a tree first. Exactly one value is written per call, as the surrounding key
// or array expects.
void writeJSONValue(JSONWriter &writer, const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<RecordForms>()) {
        writeRecordForms(writer, *static_cast<const RecordForms *>(value.constData()));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        writer.null();
        return;
    case QMetaType::QString: {
        // Reading the variant's storage in place avoids a copy; the cast is valid only because the
        // case has already established the stored type. The same holds for the other constData
        // casts here.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            writer.null();
        else
            writer.string(text);
        return;
    }
    case QMetaType::QVariantMap:
        writeMap(writer, *static_cast<const QVariantMap *>(value.constData()));
        return;
    case QMetaType::QVariantHash: {
        // A hash iterates in no fixed order; copying it into a map sorts the keys, so equal
        // parameters give equal bodies.
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        writeMap(writer, map);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        writer.beginArray();
        for (const QVariant &entry : value.toList())
            writeJSONValue(writer, entry);
        writer.endArray();
        return;
    case QMetaType::Bool:
        writer.boolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Integers are passed on as 64-bit values rather than through a double, which could not
        // hold each one above 2^53 exactly.
        writer.integer(value.toLongLong());
        return;
    case QMetaType::Double:
        writer.number(value.toDouble());
        return;
    case QMetaType::QJsonValue:
        writer.value(*static_cast<const QJsonValue *>(value.constData()));
        return;
    case QMetaType::QJsonObject:
        writer.value(*static_cast<const QJsonObject *>(value.constData()));
        return;
    case QMetaType::QJsonArray:
        writer.value(*static_cast<const QJsonArray *>(value.constData()));
        return;
    default:
        writer.value(QJsonValue::fromVariant(value));
    }
}

// The body is an object even without parameters.
QByteArray jsonBodyOf(const QVariantMap &parameters)
{
    JSONWriter writer;
    writeMap(writer, parameters);
    return writer.take();
}

QList<FormField> formFieldsOf(const QVariantMap &parameters)
{
    QList<FormField> fields;
    // Converting to JSON first expands record forms and leaves only JSON types for the flattening;
    // fields come out in QJsonObject key order.
    appendFields(fields, QString(), jsonObjectOf(parameters));
    return fields;
}

QString formText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 2^53 a whole double converts to qint64 exactly, so 3.0 is sent as "3". Fractions
        // and larger values take the line below, where the 'f' format keeps exponents out: 0.5
        // gives "0.5".
        if (std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// Names are percent-encoded with their brackets, and a null value leaves the name without an
// equals sign: {"a": [1, null]} gives a%5B%5D=1&a%5B%5D. An empty string keeps the sign.
QByteArray queryStringOf(const QVariantMap &parameters)
{
    QByteArrayList items;
    for (const FormField &field : formFieldsOf(parameters)) {
        QByteArray item = QUrl::toPercentEncoding(field.name);
        if (!field.value.isNull())
            item += '=' + QUrl::toPercentEncoding(formText(field.value));
        items << item;
    }
    return items.join('&');
}

// The result has no parent, so the caller takes ownership and must keep it alive until the upload
// has finished. A null parameter is sent here as a part with an empty body.
QHttpMultiPart *multipartOf(const RequestConfig &config)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const FormField &field : formFieldsOf(config.parameters))
        multipart->append(formPart(field.name, formText(field.value).toUtf8()));
    // A single picture takes precedence and the map of pictures is then ignored. In the map, each
    // key serves as both the part's name and its file name.
    if (!config.picture.isNull()) {
        multipart->append(picturePart(QStringLiteral("picture"), QStringLiteral("picture.jpg"), config.picture));
    } else {
        for (auto it = config.pictures.begin(); it != config.pictures.end(); ++it)
            multipart->append(picturePart(it.key(), it.key(), it.value()));
    }
    return multipart;
}

} // namespace RequestBodies
