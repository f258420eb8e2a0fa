/*
 * Reads two credentials from a JSON file and keeps the repository's own copy for the life of the
 * process. Problems are reported through an optional string and empty values, never by an
 * exception of its own.
 */
#include "devserver/DeploymentFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

DeploymentValues readDeploymentFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the deployment file %1").arg(path);
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = QStringLiteral("the deployment file %1 is not a JSON object").arg(path);
        return {};
    }
    const QJsonObject object = document.object();
    DeploymentValues values;
    // A missing key or a value that is not a string becomes empty here, which the check below
    // reports.
    values.basicAuthorization = object.value(QStringLiteral("basic_authorization")).toString().toLatin1();
    values.googleApiKey = object.value(QStringLiteral("google_api_key")).toString();
    // One missing value does not discard the other: both are returned as found. `error` is left
    // untouched on success, so a caller testing it must start with an empty string.
    if (error && (values.basicAuthorization.isEmpty() || values.googleApiKey.isEmpty()))
        *error = QStringLiteral("the deployment file %1 lacks basic_authorization or google_api_key").arg(path);
    return values;
}

QString repositoryDeploymentPath() { return QStringLiteral(ZENTRA_DEVSERVER_DEPLOYMENT); }

const DeploymentValues &repositoryDeployment()
{
    // The static's initialiser runs once, on the first call, even with several threads calling.
    // Later edits to the file take effect only after a restart.
    static const DeploymentValues values = [] {
        QString error;
        DeploymentValues read = readDeploymentFile(repositoryDeploymentPath(), &error);
        if (!error.isEmpty())
            qWarning("devserver: %s: requests that need its values are refused", qPrintable(error));
        return read;
    }();
    return values;
}

} // namespace devserver
