/*
 * Prepares the topics and the text of a feedback mail. Setting the topics also picks a default
 * one, and the body is put together anew at each call from the device, the app bundle, the current
 * languages and the user manager's records. The machine identifier passes through a lookup table
 * to become a readable device name. Facts that cannot be found leave an empty value or a
 * placeholder, so the body keeps the same lines in the same order.
 */
#include "settings/CTFeedbackViewController.h"

#include "server/Installation.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Bundle.h"

#include <sys/utsname.h>

namespace {

// Languages are named in English on the mail, whatever the learner reads.
QString englishNameOfLanguage(qint64 language)
{
    // An unknown language, or one without a name key, gives an empty string, and its line in the
    // mail then ends after the colon.
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
    if (!info || info->languageNameKey.isEmpty())
        return QString();
    return MultiLang::localizedStringForKey(info->languageNameKey, LanguageTable::kEnglish);
}

} // namespace

CTFeedbackViewController::CTFeedbackViewController(const QStringList &topics, const QStringList &localizedTopics)
{
    // Goes through the setter so that a topic is selected from the start. The localized texts are
    // matched to the topics by position, and nothing checks that the lists are equally long.
    setTopics(topics);
    localizedTopics_ = localizedTopics;
}

std::unique_ptr<CTFeedbackViewController> CTFeedbackViewController::controllerWithTopics(const QStringList &topics,
                                                                                         const QStringList &localizedTopics)
{
    return std::make_unique<CTFeedbackViewController>(topics, localizedTopics);
}

QStringList CTFeedbackViewController::defaultTopics()
{
    // The order must match defaultLocalizedTopics(), and the second place matters: setTopics()
    // selects it.
    return {QStringLiteral("Question"), QStringLiteral("Feedback"), QStringLiteral("Request"), QStringLiteral("Bug Report"),
            QStringLiteral("Other")};
}

QStringList CTFeedbackViewController::defaultLocalizedTopics()
{
    return {MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_QUESTION")),
            MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_FEEDBACK")),
            MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_REQUEST")),
            MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_BUGREPORT")),
            MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_OTHER"))};
}

void CTFeedbackViewController::setTopics(const QStringList &topics)
{
    // A new list replaces any earlier choice, even one made with setSelectedTopic(): {"A", "B",
    // "C"} selects "B" and {"A"} selects "A". The localized texts stay as they were and have to be
    // set separately.
    topics_ = topics;
    // The second topic ("Feedback" of the defaults) is the likeliest; a one-entry list has only its own.
    if (topics.isEmpty())
        selectedTopic_ = QStringLiteral("");
    else
        selectedTopic_ = topics.size() > 1 ? topics.at(1) : topics.first();
}

QString CTFeedbackViewController::mailBody() const
{
    UserManager &users = UserManager::sharedManager();
    // Either record can be null. A missing installation leaves its values empty, while a missing
    // user, or one with an empty id, is written as "n/a".
    const Installation *installation = users.currentInstallation();
    const User *user = users.currentUser();
    const QString userId = user && !user->userId().isEmpty() ? user->userId() : QStringLiteral("n/a");
    const QString app = kit::Bundle::main().stringForKey(QStringLiteral("Target Language String"));

    QString body = QStringLiteral("\n\n\n");
    // This reads the identifier through the virtual platform(), so a subclass that overrides it
    // changes the device named in the mail.
    body += QStringLiteral("Device: %1\n").arg(platformString());
    body += QStringLiteral("iOS: %1\n").arg(systemVersion());
    body += QStringLiteral("App: %1\n").arg(app);
    body += QStringLiteral("Mother: %1\n").arg(englishNameOfLanguage(MultiLang::getMotherLanguage()));
    body += QStringLiteral("Target: %1\n").arg(englishNameOfLanguage(MultiLang::getTargetLanguage()));
    // The first value comes from the running app's bundle, the one in brackets from the
    // installation record, so a mail can show "5.2 (5.1)" when the two differ. Passing both to one
    // arg() call keeps a "%2" inside the first value from being replaced.
    body += QStringLiteral("Version: %1 (%2)\n").arg(appVersion(), installation ? installation->appVersion() : QString());
    body += QStringLiteral("Build: %1 (%2)\n").arg(appBuild(), installation ? installation->appBuild() : QString());
    body += QStringLiteral("ID: %1\n").arg(installation ? installation->installationId() : QString());
    body += QStringLiteral("User ID: %1").arg(userId);
    qInfo("FEEDBACK: body: %s", qPrintable(body));
    return body;
}

QString CTFeedbackViewController::platform() const
{
    utsname system{};
    // If the system call fails the identifier is empty; platformString() finds no match for it and
    // returns it, so the device line has no name.
    if (uname(&system) != 0)
        return QString();
    return QString::fromLatin1(system.machine);
}

QString CTFeedbackViewController::platformString(const QString &platform)
{
    // First match wins, in this order.
    static const std::pair<const char *, const char *> names[] = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,3", "Verizon iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (Global)"},
        {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone6,2", "iPhone 5s (Global)"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPod7,1", "iPod touch 6G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (W i)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,4", "iPad 2"},
        {"iPad3,1", "iPad-3G (W i)"},
        {"iPad3,2", "iPad-3G (4G)"},
        {"iPad3,3", "iPad-3G (4G)"},
        {"iPad3,4", "iPad-4G (W i)"},
        {"iPad3,5", "iPad-4G (GSM)"},
        {"iPad3,6", "iPad-4G (GSM+CDMA)"},
        {"iPad4,1", "iPad Air (W i)"},
        {"iPad4,2", "iPad Air (Cellular)"},
        {"iPad4,3", "iPad Air"},
        {"iPad5,3", "iPad Air 2"},
        {"iPad5,4", "iPad Air 2"},
        {"iPad2,5", "iPad mini-1G (W i)"},
        {"iPad2,6", "iPad mini-1G (GSM)"},
        {"iPad2,7", "iPad mini-1G (GSM+CDMA)"},
        {"iPad4,4", "iPad mini-2G (W i)"},
        {"iPad4,5", "iPad mini-2G (Cellular)"},
        {"iPad4,6", "iPad mini 2"},
        {"iPad4,7", "iPad mini 3"},
        {"iPad4,8", "iPad mini 3"},
        {"iPad4,9", "iPad mini 3"},
        {"iPad5,1", "iPad mini 4"},
        {"iPad5,2", "iPad mini 4"},
        {"iPad6,7", "iPad Pro"},
        {"iPad6,8", "iPad Pro"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
    };
    // The whole identifier must match, including case: "iPhone8,1" gives "iPhone 6s", but
    // "iPhone8" matches nothing.
    for (const auto &[identifier, name] : names)
        if (platform == QLatin1String(identifier))
            return QString::fromLatin1(name);
    // A model missing from the table, such as "iPhone9,1", still reaches the mail under its raw
    // identifier.
    return platform;
}

QString CTFeedbackViewController::systemVersion() const { return Util::getSystemVersion(); }

QString CTFeedbackViewController::appVersion() const { return kit::Bundle::main().version(); }

QString CTFeedbackViewController::appBuild() const { return kit::Bundle::main().build(); }

// Not part of the mail body, whose "App" line uses the bundle's "Target Language String" instead.
QString CTFeedbackViewController::appName() const { return kit::Bundle::main().displayName(); }
