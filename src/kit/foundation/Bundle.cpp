/*
 * Loads a JSON object into a variant map and answers lookups from it. Failures to find, open or
 * parse the file log a warning and give an empty map, so callers need no error path.
 */
#include "kit/foundation/Bundle.h"

#include "kit/foundation/AppPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

const Bundle &Bundle::main()
{
    // Runs once and keeps its result, even an empty one; resource folders must be set before the
    // first call.
    static const Bundle bundle = [] {
        const QString path = AppPaths::pathForResource(QStringLiteral("Info.json"));
        if (path.isNull()) {
            qWarning("kit::Bundle: no Info.json among the resource folders; app properties are empty");
            return Bundle();
        }
        return fromFile(path);
    }();
    return bundle;
}

Bundle Bundle::fromFile(const QString &path)
{
    Bundle bundle;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("kit::Bundle: cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return bundle;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object, such as an array, is refused too; the warning then carries
    // the parser's "no error" text.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("kit::Bundle: %s is not a JSON object (%s at offset %d); app properties are empty", qPrintable(path),
                 qPrintable(error.errorString()), int(error.offset));
        return bundle;
    }
    bundle.info_ = document.object().toVariantMap();
    return bundle;
}

QString Bundle::stringForKey(const QString &key) const
{
    const QVariant value = info_.value(key);
    // Numbers are converted, so 42 reads as "42".
    return value.isValid() ? value.toString() : QString();
}

} // namespace kit
