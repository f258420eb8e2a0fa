/*
 * Picks the address and key of the speech service for a language id. A pair from the A/B tests
 * wins; otherwise the id is mapped to an entry name and that entry is read from the JSON resource.
 * The file is opened and parsed anew on each load that gets that far. Address and key are taken
 * together from one source, so they are never mixed.
 */
#include "speech/NuanceKeyInfo.h"

#include "server/ABTestingManager.h"

#include "kit/foundation/AppPaths.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qint32 kAddressTest = 14;
constexpr qint32 kKeyTest = 15;
const char *kConfigurationFile = "speech-services.json";

// The entry of the configuration file, or an empty object (with the reason logged).
QJsonObject configuredEntry(const QString &name)
{
    const QString path = kit::AppPaths::pathForResource(QString::fromLatin1(kConfigurationFile));
    QFile file(path);
    if (path.isNull() || !file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << "Speech services: no configuration file" << kConfigurationFile;
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qInfo().noquote() << "Speech services: unreadable configuration" << path << ":" << error.errorString();
        return {};
    }
    // A missing or wrongly typed level turns into an empty object at each step, so an unknown name
    // ends as an empty entry without a log line.
    return document.object().value(QStringLiteral("entries")).toObject().value(name).toObject();
}

} // namespace

NuanceKeyInfo NuanceKeyInfo::nuanceKeyInfoForLanguage(qint32 languageId)
{
    NuanceKeyInfo info;
    // The manager must be set before loading for it to be the one asked; with none set, loading
    // falls back to the shared one.
    info.setAbTestingManager(&ABTestingManager::sharedManager());
    info.loadKeysForLanguage(languageId);
    return info;
}

QString NuanceKeyInfo::serviceEntryForLanguage(qint32 languageId)
{
    // Grouped ids share one entry, so 3 gives "shared-a", while 7 gets its own "language-7". An id
    // added to a case here also needs an entry of that name in the configuration.
    switch (languageId) {
    case 1: case 3: case 5:
        return QStringLiteral("shared-a");
    case 2: case 4: case 19:
        return QStringLiteral("shared-b");
    case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 20:
    case 21: case 22: case 23: case 24: case 25: case 27: case 28: case 29: case 30: case 31: case 33: case 34: case 35:
        return QStringLiteral("language-%1").arg(languageId);
    default:
        return QString(); // Thai, Bengali and unknown ids
    }
}

void NuanceKeyInfo::loadKeysForLanguage(qint32 languageId)
{
    ABTestingManager *manager = abTestingManager_ ? abTestingManager_ : &ABTestingManager::sharedManager();
    const QString address = manager->getStringForABTestWithId(kAddressTest);
    const QString key = manager->getStringForABTestWithId(kKeyTest);
    // Both values must be present: an address with an empty key is ignored, and both then come
    // from the file.
    if (!address.isEmpty() && !key.isEmpty()) {
        appURL_ = address;
        appKey_ = key;
        return;
    }
    const QString entryName = serviceEntryForLanguage(languageId);
    if (entryName.isNull())
        return;
    const QJsonObject entry = configuredEntry(entryName);
    // Both members must be strings before either is stored. Otherwise a fresh object keeps its
    // null address and key.
    if (entry.value(QStringLiteral("address")).isString() && entry.value(QStringLiteral("key")).isString()) {
        appURL_ = entry.value(QStringLiteral("address")).toString();
        appKey_ = entry.value(QStringLiteral("key")).toString();
    }
}
