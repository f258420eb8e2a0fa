/*
 * Turns a failed resource download into the JSON report for the server. The transfer or file step
 * that failed is condensed into a Failure by one of two factories, and the record carries it as a
 * QVariant beside the code, languages, type and unit. staticClass describes the record as a list
 * of field specs, and jsonForm hands the record to BaseJSONAdapter. Four fields map straight onto
 * members, while the code and the details have writers of their own, because the report holds a
 * name for the first and a list for the second.
 */
#include "server/ResourceError.h"

#include "server/RequestBodies.h"
#include "store/BaseJSONAdapter.h"

#include <QJsonArray>

namespace {

// A QJsonValue built from a null QString would be an empty string, so null has to be picked out
// here to reach the report as JSON null.
QJsonValue textOrNull(const QString &text) { return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

// "error": the code by its name.
FieldSpec errorCodeField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("errorCode");
    spec.key = QStringLiteral("error");
    spec.type = FieldType::Json;
    spec.get = [](const BaseModel &model) { return QVariant(static_cast<const ResourceError &>(model).errorCode()); };
    // The downcasts hold because this spec is listed only in ResourceError's own class. A value
    // that is not a number becomes 0, which has no name.
    spec.set = [](BaseModel &model, const QVariant &value) { static_cast<ResourceError &>(model).setErrorCode(value.toInt()); };
    // Code 4 is written as "checksum validation failed"; a code without a name, such as the
    // initial 0, is written as null.
    spec.writeJSON = [](const QVariant &value) { return textOrNull(ResourceError::nameForErrorCode(value.toInt())); };
    return spec;
}

// "data": always a list: an error object as {"error": {...}}, nothing as [], anything else itself.
FieldSpec userInfoField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("userInfo");
    spec.key = QStringLiteral("data");
    spec.type = FieldType::Json;
    spec.get = [](const BaseModel &model) { return static_cast<const ResourceError &>(model).userInfo(); };
    spec.set = [](BaseModel &model, const QVariant &value) { static_cast<ResourceError &>(model).setUserInfo(value); };
    spec.writeJSON = [](const QVariant &value) -> QJsonValue {
        // Only a variant holding exactly a Failure takes this branch, and the Q_DECLARE_METATYPE
        // in the header is what lets it be recognised. A checksum map goes the plain way below and
        // comes out as [{"checksums": {...}}].
        if (value.typeId() == qMetaTypeId<ResourceError::Failure>()) {
            const auto failure = value.value<ResourceError::Failure>();
            const QJsonObject response{{QStringLiteral("mimeType"), textOrNull(failure.mimeType)},
                                       {QStringLiteral("statusCode"), failure.statusCode}};
            const QJsonObject error{{QStringLiteral("code"), failure.code},
                                    {QStringLiteral("domain"), textOrNull(failure.domain)},
                                    {QStringLiteral("localizedDescription"), textOrNull(failure.localizedDescription)},
                                    {QStringLiteral("failingURL"), textOrNull(failure.failingURL)},
                                    {QStringLiteral("response"), response}};
            return QJsonArray{QJsonObject{{QStringLiteral("error"), error}}};
        }
        const QJsonValue plain = RequestBodies::jsonValueOf(value);
        return plain.isNull() || plain.isUndefined() ? QJsonArray() : QJsonArray{plain};
    };
    return spec;
}

} // namespace

ResourceError::Failure ResourceError::Failure::fromRequestError(const RequestError &error)
{
    Failure failure;
    // The network error wins over the status: 203 with status 404 gives code 203, while 0 with
    // status 500 gives code 500. The status is kept separately in statusCode either way.
    failure.code = error.networkError != 0 ? error.networkError : error.httpStatus;
    switch (error.kind) {
    case RequestError::Kind::Transport:
        failure.domain = QStringLiteral("transport");
        break;
    case RequestError::Kind::HttpStatus:
        failure.domain = QStringLiteral("http status");
        break;
    case RequestError::Kind::NotJSON:
        failure.domain = QStringLiteral("not json");
        break;
    }
    failure.localizedDescription = error.description;
    // Empty texts are made null so that textOrNull writes them as JSON null instead of "".
    failure.failingURL = error.url.isEmpty() ? QString() : error.url;
    failure.mimeType = error.mimeType.isEmpty() ? QString() : error.mimeType;
    failure.statusCode = error.httpStatus;
    return failure;
}

ResourceError::Failure ResourceError::Failure::fileFailure(const QString &domain, int code, const QString &description)
{
    // The address, MIME type and status keep their defaults, so the report shows null, null and 0
    // for them.
    Failure failure;
    failure.code = code;
    failure.domain = domain;
    failure.localizedDescription = description;
    return failure;
}

const RecordClass &ResourceError::staticClass()
{
    // These are the specs' property names, not the JSON keys. A field added to the class below
    // must be named here too if it is to be part of this upload list.
    static const QStringList uploadFields{QStringLiteral("motherLanguage"), QStringLiteral("targetLanguage"), QStringLiteral("type"),
                                          QStringLiteral("unitId"),         QStringLiteral("errorCode"),      QStringLiteral("userInfo")};
    static const RecordClass cls(
        QStringLiteral("ResourceError"),
        {fields::make(QStringLiteral("motherLanguage"), QStringLiteral("mother_lang"), &ResourceError::motherLanguage_),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_lang"), &ResourceError::targetLanguage_),
         fields::make(QStringLiteral("type"), QStringLiteral("type"), &ResourceError::type_),
         fields::make(QStringLiteral("unitId"), QStringLiteral("unit_id"), &ResourceError::unitId_), errorCodeField(), userInfoField()},
        QString(), QString(), uploadFields, [] { return std::make_unique<ResourceError>(); });
    return cls;
}

QString ResourceError::nameForErrorCode(int code)
{
    switch (code) {
    case DownloadFailed:
        return QStringLiteral("download failed");
    case FileDataEmpty:
        return QStringLiteral("file data empty");
    case SaveFailed:
        return QStringLiteral("save failed");
    case ChecksumValidationFailed:
        return QStringLiteral("checksum validation failed");
    case FileExistsCheckFailed:
        return QStringLiteral("file exists check failed");
    default:
        return QString();
    }
}

std::optional<QJsonObject> ResourceError::jsonForm() const
{
    return BaseJSONAdapter::DoviriJSONDictionaryFromModel(*this);
}
