#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// Why a request failed. The error blocks of the request operations receive it beside the message
// key they show.
struct RequestError
{
    enum class Kind {
        Transport,  // no connection, time-out, connection dropped, cancelled
        HttpStatus, // a reply whose status lies outside 200 to 299
        NotJSON,    // an API reply whose body is not a JSON object or array
    };

    Kind kind = Kind::Transport;
    int networkError = 0; // QNetworkReply::NetworkError; 0 when the transfer itself went well
    int httpStatus = 0;   // 0 without a reply
    QString description;  // for people; never shown as the learner's message
    QString url;          // the address asked for
    QString mimeType;     // the reply's content type; null without one
};

// What a download into a file came to (UserManager::downloadFileAtURL with a path): the count and
// the MD5 (lower-case hex) of the bytes, taken as they arrived, or why the file could not be written
// (`fileError`, a QFileDevice::FileError, and its text). An empty body leaves no file.
struct DownloadedFile
{
    qint64 size = 0;
    QString md5;
    int fileError = 0;
    QString errorString;
    bool written() const { return fileError == 0; }
};

// One request to the server, described by its caller and handed to
// UserManager::createApiRequest or createResourcesRequest. A plain record, created empty.
struct RequestConfig
{
    // 0 GET, 1 POST; any other value sends nothing and runs no block.
    int type = 0;
    // The path below the API prefix ("user/sync", "resources/category").
    QString endpoint;
    // A path parameter appended as "/<basename>" when not null; it may hold "/".
    QString basename;
    // The complete address of a file (resources requests only).
    QString fullURL;
    // Query parameters of a GET, JSON body of a POST, form fields of a multipart POST. A missing
    // value (an invalid QVariant, a null string, nullptr) is sent as JSON null.
    QVariantMap parameters;
    // One JPEG picture (null: none); makes a POST multipart.
    QByteArray picture;
    // Several JPEG pictures by name; make a POST multipart when `picture` is null and this is not
    // empty.
    QMap<QString, QByteArray> pictures;
    // The complete Authorization value, or null (empty) for none.
    QString basicAuthorization;
    // The reply: a QJsonObject or QJsonArray (API), or the raw QByteArray (resources).
    std::function<void(const QVariant &reply)> success;
    // The fraction of a download completed, 0 to 1 (resources only).
    std::function<void(float fraction)> progress;
    // The body piece by piece as it arrives, in order, on the main thread (resources only); with it
    // the reply keeps nothing and `success` gets no bytes.
    std::function<void(const QByteArray &piece)> received;
    std::function<void(const RequestError &error)> error;
    // Set by the A/B-test request: its reply is not to be written to a debug log.
    bool debugResponseLogDisabled = false;
};
