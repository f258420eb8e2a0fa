#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

// What the server takes from the app's deployment file (resources/deployment.json, which the app
// reads too): the Basic value of the dictionary and resource look-ups and the Google API key of
// the people look-up. A value the file lacks stays empty, and an empty value lets no request in.
struct DeploymentValues
{
    QByteArray basicAuthorization;
    QString googleApiKey;
};

// The file's values; empty ones with the reason in `error` when it cannot be read.
DeploymentValues readDeploymentFile(const QString &path, QString *error = nullptr);
// The repository's deployment file, read once (a problem is logged once).
const DeploymentValues &repositoryDeployment();
QString repositoryDeploymentPath();

} // namespace devserver
