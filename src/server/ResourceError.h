#pragma once

#include "server/RequestConfig.h"
#include "store/Model.h"

#include <QMetaType>
#include <QVariant>

// The report of a failed resource download, sent to the server ("data/resource-error") and never
// stored: the languages of the moment, what was downloaded ("category", "daily", "weekly") and
// which one, the failed step's code and its details.
class ResourceError : public Model<ResourceError>
{
public:
    // The steps that can fail, by the code the server keeps.
    enum Code { DownloadFailed = 1, FileDataEmpty = 2, SaveFailed = 3, ChecksumValidationFailed = 4, FileExistsCheckFailed = 5 };

    // An error object of a failed step, as the report writes it: a transfer's (its address and
    // the reply's type and status) or a file step's (no address, no reply).
    struct Failure
    {
        int code = 0;
        QString domain;
        QString localizedDescription;
        QString failingURL;  // null: none
        QString mimeType;    // null without a reply
        int statusCode = 0;  // 0 without a reply

        static Failure fromRequestError(const RequestError &error);
        // A file that could not be written or an archive that could not be unpacked.
        static Failure fileFailure(const QString &domain, int code, const QString &description);
    };

    static const RecordClass &staticClass();

    // "download failed", "file data empty", "save failed", "checksum validation failed", "file
    // exists check failed"; null for any other code.
    static QString nameForErrorCode(int code);

    int motherLanguage() const { return motherLanguage_; }
    void setMotherLanguage(int language) { motherLanguage_ = language; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    QString type() const { return type_; }
    void setType(const QString &type) { type_ = type; }
    QString unitId() const { return unitId_; }
    void setUnitId(const QString &unitId) { unitId_ = unitId; }
    int errorCode() const { return errorCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    // A Failure, any plain value (a map of details), or nothing (invalid or null).
    QVariant userInfo() const { return userInfo_; }
    void setUserInfo(const QVariant &userInfo) { userInfo_ = userInfo; }

    // The report's upload form: exactly "mother_lang", "target_lang", "type", "unit_id", "error"
    // and "data"; nullopt when it cannot be written.
    std::optional<QJsonObject> jsonForm() const;

private:
    int motherLanguage_ = 0;
    int targetLanguage_ = 0;
    QString type_;
    QString unitId_;
    int errorCode_ = 0;
    QVariant userInfo_;
};

Q_DECLARE_METATYPE(ResourceError::Failure)
