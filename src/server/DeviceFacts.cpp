/*
 * Gathers the facts about app, locale, time zone and device, from the system or from a function
 * set in its place. current() checks that function and its data folder generation under gLock,
 * which setProvider() also takes to write them. localeCodes() then splits the raw locale name a
 * caller finds in the facts.
 */
#include "server/DeviceFacts.h"

#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

QMutex gLock;
std::function<DeviceFacts()> gProvider;
quint64 gProviderGeneration = 0;

// The locale that names the user's language, in the order the C library takes it.
QString systemLocaleName()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

} // namespace

DeviceFacts DeviceFacts::fromSystem()
{
    DeviceFacts facts;
    const kit::Bundle &bundle = kit::Bundle::main();
    facts.bundleId = bundle.bundleIdentifier();
    facts.appVersion = Util::getAppVersion();
    facts.appBuild = Util::getAppBuild();
    facts.localeName = systemLocaleName();
    facts.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    facts.country = Util::getDeviceCountry();
    facts.deviceName = Util::getPlatformString();
    facts.osVersion = Util::getSystemVersion();
    return facts;
}

DeviceFacts DeviceFacts::current()
{
    std::function<DeviceFacts()> provider;
    {
        QMutexLocker lock(&gLock);
        // A changed generation means another data folder since setProvider(), so the provider is
        // cleared for good, not just passed over this once.
        if (gProvider && gProviderGeneration != kit::AppPaths::dataDirectoryGeneration())
            gProvider = nullptr;
        // Copied so that it runs after the lock is released: QMutex is not recursive, and a
        // provider that itself called current() would deadlock.
        provider = gProvider;
    }
    return provider ? provider() : fromSystem();
}

void DeviceFacts::setProvider(std::function<DeviceFacts()> provider)
{
    QMutexLocker lock(&gLock);
    gProvider = std::move(provider);
    gProviderGeneration = kit::AppPaths::dataDirectoryGeneration();
}

std::pair<QString, QString> DeviceFacts::localeCodes(const QString &localeName)
{
    // language[_territory][.codeset][@modifier]; BCP 47's "-" is taken as well.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z]{2,8})(?:[_-]([A-Za-z]{2}|[0-9]{3}))?(?:[.@].*)?$"));
    // "es-419" gives "es" and "419"; "zh_Hant_TW" does not match at all, as a script is no
    // territory here, and gives two empty codes.
    const QRegularExpressionMatch match = form.match(localeName.trimmed());
    if (!match.hasMatch())
        return {};
    const QString language = match.captured(1);
    if (language == QLatin1String("C") || language.compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0)
        return {};
    return {language, match.captured(2)};
}
