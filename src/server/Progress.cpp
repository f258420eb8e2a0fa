/*
 * Picks the concrete progress container from the shape of the server's JSON and lets that
 * container fill itself, with malformed input logged and read as empty.
 */
#include "server/Progress.h"

#include "server/CompletedProgress.h"
#include "server/LogProgress.h"

namespace {

void log(const QString &error)
{
    qInfo("%s", qPrintable(QStringLiteral("AWS: %1:%2 error: %3").arg(QStringLiteral("Progress"), QStringLiteral("progressFromJSON"), error)));
}

} // namespace

std::unique_ptr<Progress> Progress::progressFromJSON(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return nullptr;
    if (!value.isObject()) {
        // A wrong type still yields a container, so a caller can tell it from null or absent
        // progress, which gives nullptr.
        log(QStringLiteral("\"progress\" is not an object; read as empty"));
        return std::make_unique<CompletedProgress>();
    }
    const QJsonObject object = value.toObject();
    std::unique_ptr<Progress> progress;
    if (object.contains(QStringLiteral("learning_unit_logs")))
        progress = std::make_unique<LogProgress>();
    else
        progress = std::make_unique<CompletedProgress>();
    // The virtual call reaches the container chosen above, so the choice must come first.
    progress->readProgressJSON(object);
    return progress;
}

QJsonArray Progress::listFromJSON(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isArray())
        return value.toArray();
    // A missing or null list is ordinary and stays silent; a string or an object under the key is
    // logged.
    if (!value.isNull() && !value.isUndefined())
        log(QStringLiteral("\"%1\" is not a list; read as empty").arg(key));
    return {};
}

void Progress::logSkipped(const QString &key, qsizetype index, const QString &error)
{
    log(QStringLiteral("%1[%2] skipped: %3").arg(key).arg(index).arg(error));
}
