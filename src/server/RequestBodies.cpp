#include "server/RequestBodies.h"

#include "server/RequestConfig.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QLocale>
#include <QNetworkRequest>
#include <QStringList>
#include <cmath>

namespace RequestBodies {

namespace {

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

QJsonValue jsonValueOf(const QVariant &value)
{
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

QList<FormField> formFieldsOf(const QVariantMap &parameters)
{
    QList<FormField> fields;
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

QHttpMultiPart *multipartOf(const RequestConfig &config)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const FormField &field : formFieldsOf(config.parameters))
        multipart->append(formPart(field.name, formText(field.value).toUtf8()));
    if (!config.picture.isNull()) {
        multipart->append(picturePart(QStringLiteral("picture"), QStringLiteral("picture.jpg"), config.picture));
    } else {
        for (auto it = config.pictures.begin(); it != config.pictures.end(); ++it)
            multipart->append(picturePart(it.key(), it.key(), it.value()));
    }
    return multipart;
}

} // namespace RequestBodies
