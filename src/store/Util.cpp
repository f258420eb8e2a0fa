#include "store/Util.h"

#include "store/schema/LanguageTable.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/StoredFile.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/View.h"
#include "kit/services/Analytics.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/URLOpener.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <atomic>

namespace {

QString fromView(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// The table as QStrings, built once: lookups copy implicitly shared strings and touch no storage.
const QHash<qint64, LanguageInfo> &languageInfos()
{
    static const QHash<qint64, LanguageInfo> infos = [] {
        QHash<qint64, LanguageInfo> map;
        for (const LanguageTable::Row &row : LanguageTable::kRows)
            map.insert(row.id, LanguageInfo{fromView(row.countryAppIconName), fromView(row.countryFlagImageName),
                                            fromView(row.defaultLanguageName), fromView(row.languageTagName),
                                            fromView(row.doviriCode), fromView(row.languageISOTagName),
                                            fromView(row.languageCode), fromView(row.languageNameKey)});
        return map;
    }();
    return infos;
}

std::atomic<bool> gInternetConnectionActive{false};

QMutex gServicesLock;
Util::NotificationsServices gNotificationsServices;
std::function<int(int)> gRandomSource;
std::function<int()> gPeriodicLessonType;

Util::NotificationsServices notificationsServices()
{
    QMutexLocker lock(&gServicesLock);
    return gNotificationsServices;
}

int randomBelow(int bound)
{
    std::function<int(int)> source;
    {
        QMutexLocker lock(&gServicesLock);
        source = gRandomSource;
    }
    const int value = source ? source(bound) : int(QRandomGenerator::global()->bounded(bound));
    return qBound(0, value, bound - 1);
}

void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

kit::UserDefaults &defaults() { return kit::UserDefaults::standard(); }

const QString kEnabledKey = QStringLiteral("localNotificationsEnabled");
const QString kScheduledKey = QStringLiteral("localNotificationsScheduled");
const QString kHourKey = QStringLiteral("localNotificationsHour");
const QString kMinuteKey = QStringLiteral("localNotificationsMinute");
const QString kDayOffsetKey = QStringLiteral("localNotificationsDayOffset");

} // namespace

// ---- Languages table ----

std::optional<LanguageInfo> Util::getInfoForLanguage(qint64 languageId)
{
    const auto &infos = languageInfos();
    const auto found = infos.constFind(languageId);
    if (found == infos.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<LanguageInfo> Util::getInfoForTargetLanguage() { return getInfoForLanguage(MultiLang::getTargetLanguage()); }

// ---- User-default flags ----

bool Util::isUserDefaultActive(const QString &key, bool defaultValue)
{
    if (key.isEmpty())
        return defaultValue;
    return defaults().exists(key) ? defaults().boolForKey(key) : defaultValue;
}

void Util::setUserDefault(const QString &key, bool active)
{
    if (key.isEmpty())
        return;
    defaults().setBool(active, key);
    defaults().synchronize();
}

QString Util::getKeyNameFor(int index)
{
    static const char *const keys[] = {"ftFC", "ftFCFLFQ", "ftFDIS", "ftSDIS", "ftCBI"};
    return index >= 0 && index < 5 ? QString::fromLatin1(keys[index]) : QString();
}

bool Util::isFirstTime(int index)
{
    const QString key = getKeyNameFor(index);
    return key.isNull() || !isUserDefaultActive(key);
}

void Util::updateFirstTime(int index) { setUserDefault(getKeyNameFor(index), true); }

bool Util::isTutorialCompleted() { return defaults().stringForKey(QStringLiteral("Runned")) == QLatin1String("YES"); }

void Util::setTutorialCompleted(bool completed)
{
    defaults().setString(completed ? QStringLiteral("YES") : QStringLiteral("NO"), QStringLiteral("Runned"));
    defaults().synchronize();
}

void Util::setInternetConnectionActive(bool active) { gInternetConnectionActive = active; }
bool Util::isInternetConnectionActive() { return gInternetConnectionActive; }

// ---- Texts and dates ----

QString Util::removeSpacesAroundSpecialChars(const QString &text)
{
    return QString(text).replace(QStringLiteral(" ~ "), QStringLiteral("~"));
}

QString Util::uppercaseFirstLetter(const QString &text)
{
    QString lower = text.toLower();
    if (lower.size() > 1)
        lower.replace(0, 1, lower.left(1).toUpper());
    return lower;
}

int Util::getTodayWeekDay() { return kit::Clock::shared().currentDateTime().date().dayOfWeek(); }

QString Util::getBeforeDate(int days)
{
    return kit::Clock::shared().currentDateTime().addSecs(-qint64(days) * 86400).toString(QStringLiteral("yyyy-MM-dd"));
}

QString Util::getStringFromDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

// ---- Device and app facts ----

QString Util::getDeviceCountry() { return QLocale::territoryToCode(QLocale::system().territory()); }
QString Util::getAppName() { return MultiLang::appNameLocalized(); }
QString Util::getAppVersion() { return kit::Bundle::main().version(); }
QString Util::getAppBuild() { return kit::Bundle::main().build(); }
QString Util::platform() { return QSysInfo::currentCpuArchitecture(); }
QString Util::getPlatformString() { return getPlatformString(platform()); }

QString Util::getPlatformString(const QString &identifier)
{
    static const std::pair<const char *, const char *> names[] = {
        {"iPhone1,1", "iPhone 2G"}, {"iPhone1,2", "iPhone 3G"}, {"iPhone2,1", "iPhone 3GS"}, {"iPhone3,1", "iPhone 4 (GSM)"},
        {"iPhone3,2", "iPhone 4 (GSM/2012)"}, {"iPhone3,3", "iPhone 4 (CDMA)"}, {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"}, {"iPhone5,2", "iPhone 5 (Global)"}, {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (Global)"}, {"iPhone6,1", "iPhone 5s (GSM)"}, {"iPhone6,2", "iPhone 5s (Global)"},
        {"iPhone7,2", "iPhone 6"}, {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone8,1", "iPhone 6s"}, {"iPhone8,2", "iPhone 6s Plus"},
        {"iPhone8,4", "iPhone SE"}, {"iPhone9,1", "iPhone 7 (Global)"}, {"iPhone9,3", "iPhone 7 (GSM)"},
        {"iPhone9,2", "iPhone 7 Plus (Global)"}, {"iPhone9,4", "iPhone 7 Plus (GSM)"}, {"iPad1,1", "iPad 1"},
        {"iPad2,1", "iPad 2 (WiFi)"}, {"iPad2,2", "iPad 2 (GSM)"}, {"iPad2,3", "iPad 2 (CDMA)"}, {"iPad2,4", "iPad 2 (Mid 2012)"},
        {"iPad3,1", "iPad 3 (WiFi)"}, {"iPad3,2", "iPad 3 (CDMA)"}, {"iPad3,3", "iPad 3 (GSM)"}, {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"}, {"iPad3,6", "iPad 4 (Global)"}, {"iPad4,1", "iPad Air (WiFi)"},
        {"iPad4,2", "iPad Air (Cellular)"}, {"iPad4,3", "iPad Air (China)"}, {"iPad5,3", "iPad Air 2 (WiFi)"},
        {"iPad5,4", "iPad Air 2 (Cellular)"}, {"iPad2,5", "iPad Mini (WiFi)"}, {"iPad2,6", "iPad Mini (GSM)"},
        {"iPad2,7", "iPad Mini (Global)"}, {"iPad4,4", "iPad Mini 2 (WiFi)"}, {"iPad4,5", "iPad Mini 2 (Cellular)"},
        {"iPad4,6", "iPad Mini 2 (China)"}, {"iPad4,7", "iPad Mini 3 (WiFi)"}, {"iPad4,8", "iPad Mini 3 (Cellular)"},
        {"iPad4,9", "iPad Mini 3 (China)"}, {"iPad5,1", "iPad Mini 4 (WiFi)"}, {"iPad5,2", "iPad Mini 4 (Cellular)"},
        {"iPad6,3", "iPad Pro (9.7 inch/WiFi)"}, {"iPad6,4", "iPad Pro (9.7 inch/Cellular)"},
        {"iPad6,7", "iPad Pro (12.9 inch/WiFi)"}, {"iPad6,8", "iPad Pro (12.9 inch/Cellular)"}, {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"}, {"iPod3,1", "iPod Touch 3G"}, {"iPod4,1", "iPod Touch 4G"}, {"iPod5,1", "iPod Touch 5G"},
        {"iPod7,1", "iPod Touch 6G"}, {"i386", "Simulator"}, {"x86_64", "Simulator"},
    };
    for (const auto &[id, name] : names)
        if (identifier == QLatin1String(id))
            return QString::fromLatin1(name);
    return identifier;
}

QString Util::getSystemVersion() { return QSysInfo::productVersion(); }
double Util::getSystemVersionNumber() { return getSystemVersion().toDouble(); }

// ---- Files ----

void Util::deleteFile(const QString &path)
{
    const bool exists = QFileInfo::exists(path);
    logLine(QStringLiteral("Path to file: %1").arg(path));
    logLine(QStringLiteral("File exists: %1").arg(int(exists)));
    logLine(QStringLiteral("Is deletable file at path: %1").arg(int(exists && QFileInfo(QFileInfo(path).absolutePath()).isWritable())));
    if (!exists)
        return;
    QFile file(path);
    if (!file.remove())
        logLine(QStringLiteral("%1:%2: Error: %3").arg(QStringLiteral("Util"), QStringLiteral("deleteFile:"), file.errorString()));
}

QString Util::downloadableContentPathFor(const QString &name)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty()) {
        logFlurryEventFromMethod(QStringLiteral("downloadableContentPathFor:"), QStringLiteral("Util"));
        return QString();
    }
    const QString path = documents + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(path))
            logLine(QStringLiteral("%1:%2: Error: Unable to create directory: %3")
                        .arg(QStringLiteral("Util"), QStringLiteral("downloadableContentPathFor:"), path));
        if (!addSkipBackupAttributeToItemAtURL(path))
            logLine(QStringLiteral("%1:%2: Error: Unable to exclude directory from backup: %3")
                        .arg(QStringLiteral("Util"), QStringLiteral("downloadableContentPathFor:"), path));
    }
    return path;
}

QString Util::getDocumentPath(const QString &name)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty()) {
        logFlurryEventFromMethod(QStringLiteral("getDocumentPath:"), QStringLiteral("Util"));
        return QString();
    }
    return documents + QLatin1Char('/') + name;
}

QString Util::getBlurredImagesPath()
{
    const QString path = QStringLiteral("%1/%2").arg(kit::AppPaths::documentsDirectory(), QStringLiteral("BlurredImages"));
    if (!QFileInfo::exists(path) && QDir().mkdir(path))
        addSkipBackupAttributeToItemAtURL(path);
    return path;
}

QString Util::getBlurredImagePathForCategory(int category)
{
    return QStringLiteral("%1/blurred_category_background_%2.jpg").arg(getBlurredImagesPath()).arg(category);
}

QString Util::getCommonBlurredImagePathForCategory(int category)
{
    return QStringLiteral("%1/blurred_conversation_background_%2.jpg").arg(getBlurredImagesPath()).arg(category);
}

QString Util::getBlurredImagePathForChatBotWithId(int chatBotId, bool light)
{
    return QStringLiteral("%1/blurred_chat_bot_background%2_%3.jpg")
        .arg(getBlurredImagesPath(), light ? QStringLiteral("_light") : QString())
        .arg(chatBotId);
}

bool Util::existsBlurredImageForCategory(int category) { return QFileInfo::exists(getBlurredImagePathForCategory(category)); }
bool Util::existsBlurredImageForConversation(int category) { return QFileInfo::exists(getBlurredImagePathForConversationInCategory(category)); }
bool Util::existsBlurredImageForVocabulary(int category) { return QFileInfo::exists(getBlurredImagePathForVocabularyInCategory(category)); }
bool Util::existsBlurredImageForChatBotWithId(int chatBotId, bool light)
{
    return QFileInfo::exists(getBlurredImagePathForChatBotWithId(chatBotId, light));
}

bool Util::addSkipBackupAttributeToItemAtURL(const QString &path) { return kit::AppPaths::excludeFromBackup(path); }

QString Util::getCachePathForFile(const QString &name) { return kit::AppPaths::cachesDirectory() + QLatin1Char('/') + name; }

bool Util::saveImage(const QImage &image, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    QString error;
    if (kit::StoredFile::write(path, png, &error))
        return true;
    qWarning("Util: cannot write %s: %s", qPrintable(path), qPrintable(error));
    return false;
}

bool Util::saveImageToCache(const QImage &image, const QString &name) { return saveImage(image, getCachePathForFile(name)); }

QImage Util::getScreenshotOfView(const kit::View *view)
{
    return view ? view->renderImage(kit::Device::scale()) : QImage();
}

// ---- Names by device ----

QString Util::getNibByDevice(const QString &name)
{
    return IOUtilitiesGlobals::isPad() ? name + QStringLiteral("_ipad") : name;
}

QString Util::getNibByDevice(const QString &name, bool havingPhone4)
{
    if (havingPhone4 && !IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        return name + QStringLiteral("480");
    return getNibByDevice(name);
}

QString Util::getImageByDevice(const QString &name)
{
    if (!IOUtilitiesGlobals::isPad())
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QStringLiteral("png") : name.mid(dot + 1);
    return QStringLiteral("%1_ipad.%2").arg(base, extension);
}

// ---- Backgrounds, push token, analytics ----

QString Util::getLessonBackgroundNameForCategory(int) { return QStringLiteral("lesson_background_1.jpg"); }

QString Util::getVocabularyBackgroundNameForCategory(int category)
{
    const int picture = (category == 15 || category == 17) ? 16 : (category == 0 ? 5 : category);
    return QStringLiteral("dialogue_background_%1.jpg").arg(picture);
}

QString Util::getCategoryBackgroundNameForCategory(int category)
{
    return QStringLiteral("category_background_%1.jpg").arg(category);
}

QString Util::getStringFromDeviceTokenData(const QByteArray &data)
{
    return data.isEmpty() ? QString() : QString::fromLatin1(data.toHex());
}

void Util::logFlurryEventFromMethod(const QString &method, const QString &className)
{
    kit::Analytics::shared().logEvent(QStringLiteral("Bug: %1: %2").arg(className, method));
}

// ---- Periodic lesson tables ----

QString Util::getNameForPeriodicLessonType(int type)
{
    return type == 0 ? QStringLiteral("daily") : (type == 1 ? QStringLiteral("weekly") : QString());
}
QString Util::getPeriodicLessonTableNameForType(int type) { return type == 0 ? QStringLiteral("daily_lesson") : QStringLiteral("weekly_lesson"); }
QString Util::getPeriodicLessonQuizTableNameForType(int type)
{
    return type == 0 ? QStringLiteral("daily_lesson_quiz") : QStringLiteral("weekly_lesson_quiz");
}
QString Util::getPeriodicQuizTableNameForType(int type) { return type == 0 ? QStringLiteral("daily_quiz") : QStringLiteral("weekly_quiz"); }
QString Util::getPeriodicLessonsCompletedTableNameForType(int type)
{
    return type == 0 ? QStringLiteral("daily_lessons_completed") : QStringLiteral("weekly_lessons_completed");
}
int Util::getPeriodicLessonScreenSourceForType(int type) { return type == 0 ? 2 : 3; }

int Util::getCurrentPeriodicLessonType()
{
    std::function<int()> provider;
    {
        QMutexLocker lock(&gServicesLock);
        provider = gPeriodicLessonType;
    }
    return provider ? provider() : 0;
}

void Util::setCurrentPeriodicLessonTypeProvider(std::function<int()> provider)
{
    QMutexLocker lock(&gServicesLock);
    gPeriodicLessonType = std::move(provider);
}

// ---- User-database table helpers ----

bool Util::tableExists(const QString &table)
{
    return ZivSQLiteHelper::readFromDBForUser(
               true, {QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}})
               .size() == 1;
}

bool Util::table(const QString &table, const QString &hasColumn)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (const SQLRow &row : rows)
        if (row.value(QStringLiteral("name")) == hasColumn)
            return true;
    return false;
}

QString Util::getNameForColumnType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("INTEGER");
    case 1: return QStringLiteral("REAL");
    case 2: return QStringLiteral("TEXT");
    case 3:
    case 4: return QStringLiteral("NUMERIC");
    default: return QString();
    }
}

bool Util::addColumn(const QString &column, const QString &table, int type)
{
    return addColumn(column, table, type, true, false, QString());
}

QString Util::addColumnStatement(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                                 const QString &defaultValue)
{
    const QString notNull = isNullable ? QString() : QStringLiteral("NOT NULL");
    const QString defaultClause = !hasDefaultValue ? QString()
        : QStringLiteral("DEFAULT ") + (defaultValue.isNull() ? QStringLiteral("NULL") : defaultValue);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 %4 %5").arg(table, column, getNameForColumnType(type), notNull, defaultClause);
}

bool Util::addColumn(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                     const QString &defaultValue)
{
    return ZivSQLiteHelper::executeQuery(addColumnStatement(column, table, type, isNullable, hasDefaultValue, defaultValue));
}

// ---- Difficulty names ----

QString Util::getEnglishDifficultyLevelName(int level)
{
    switch (level) {
    case 0:
    case 1: return QStringLiteral("beginner");
    case 2: return QStringLiteral("intermediate");
    case 3: return QStringLiteral("advanced");
    default: return QString();
    }
}

QString Util::getKeyForDifficultyLevelName(int level)
{
    switch (level) {
    case 0:
    case 1: return QStringLiteral("SETTING_BEGINNER");
    case 2: return QStringLiteral("SETTING_INTERMEDIATE");
    case 3: return QStringLiteral("SETTING_ADVANCED");
    default: return QString();
    }
}

QString Util::getDifficultyLevelName(int level)
{
    const QString key = getKeyForDifficultyLevelName(level);
    return key.isNull() ? QString() : MultiLang::localizedStringForKey(key);
}

// ---- Notification permission ----

int Util::getNotificationsAlertStateFor(const QString &key) { return int(defaults().integerForKey(key)); }
int Util::getCustomNotificationsAlertState() { return getNotificationsAlertStateFor(QStringLiteral("cNAS")); }
int Util::getStandardNotificationsAlertState() { return getNotificationsAlertStateFor(QStringLiteral("sNAS")); }

bool Util::isNotificationsEnabled()
{
    return kit::LocalNotificationCenter::shared().authorizationStatus() == kit::LocalNotificationCenter::AuthorizationStatus::Authorized;
}

bool Util::shouldRequestNotificationsPermissions() { return !isNotificationsEnabled(); }

void Util::showStandardNotificationsAlert()
{
    kit::LocalNotificationCenter::shared().requestAuthorization([](bool granted) {
        if (granted)
            // The token reaches the application delegate through the push client itself.
            kit::PushNotifications::shared().registerForRemoteNotifications([](const QByteArray &, const QString &) {});
    });
}

void Util::setNotificationsServices(NotificationsServices services)
{
    QMutexLocker lock(&gServicesLock);
    gNotificationsServices = std::move(services);
}

void Util::showNotificationsRequestAlertIn(std::function<void(bool)> completion)
{
    if (!shouldRequestNotificationsPermissions()) {
        if (completion)
            completion(true);
        return;
    }
    const NotificationsServices services = notificationsServices();
    const NotificationsAlert alert{
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_TITLE")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_BODY_1")) + QLatin1Char('\n')
            + MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_BODY_2")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_ACCEPT")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_DENY")),
    };
    if (!services.presentAlert) {
        logLine(QStringLiteral("NOTIFICATIONS: no alert presenter; \"%1\" not shown").arg(alert.title));
        return;
    }
    services.presentAlert(alert, [services, completion](bool accepted) {
        if (!accepted) {
            logLine(QStringLiteral("NOTIFICATIONS: CA Declined"));
            if (services.setCustomAlertState)
                services.setCustomAlertState(2);
            if (completion)
                completion(false);
        } else {
            logLine(QStringLiteral("NOTIFICATIONS: CA Accepted"));
            if (services.setCustomAlertState)
                services.setCustomAlertState(1);
            const int standard = services.standardAlertState ? services.standardAlertState() : getStandardNotificationsAlertState();
            if (standard == 0) {
                logLine(QStringLiteral("NOTIFICATIONS: SA NotShown"));
                showStandardNotificationsAlert();
            } else if (standard == 1 || standard == 2) {
                if (standard == 1)
                    logLine(QStringLiteral("NOTIFICATIONS: SA Accepted"));
                logLine(QStringLiteral("NOTIFICATIONS: SA Declined"));
                if (completion)
                    completion(false);
                kit::URLOpener::shared().openURL(QUrl(QStringLiteral("app-settings:")));
            }
        }
        if (services.saveInstallationAnalytics)
            services.saveInstallationAnalytics();
    });
}

// ---- Daily reminder ----

void Util::setLocalNotificationsEnabled(bool enabled) { defaults().setBool(enabled, kEnabledKey); }

bool Util::isLocalNotificationsEnabled()
{
    return defaults().exists(kEnabledKey) ? defaults().boolForKey(kEnabledKey) : !shouldRequestNotificationsPermissions();
}

void Util::setLocalNotificationsScheduled(bool scheduled) { defaults().setBool(scheduled, kScheduledKey); }
bool Util::isLocalNotificationsScheduled() { return defaults().boolForKey(kScheduledKey); }

QDateTime Util::getLocalNotificationsTime()
{
    const QDateTime now = kit::Clock::shared().currentDateTime().toLocalTime();
    const QDate today = now.date();
    if (defaults().exists(kDayOffsetKey) || defaults().exists(kHourKey) || defaults().exists(kMinuteKey)) {
        const int offset = int(defaults().integerForKey(kDayOffsetKey));
        const int hour = int(defaults().integerForKey(kHourKey));
        const int minute = int(defaults().integerForKey(kMinuteKey));
        return QDateTime(today.addDays(offset), QTime(hour, minute), Qt::LocalTime);
    }
    // First use: an evening time from 19:30 to 20:30 in steps of ten minutes.
    const QDateTime drawn = QDateTime(today, QTime(20, 0), Qt::LocalTime).addSecs(10 * 60 * randomBelow(7) - 30 * 60);
    setLocalNotificationsTime(drawn);
    return QDateTime(today, QTime(drawn.time().hour(), drawn.time().minute()), Qt::LocalTime);
}

void Util::setLocalNotificationsTime(const QDateTime &time)
{
    const QTime local = time.toLocalTime().time();
    defaults().setInteger(local.hour(), kHourKey);
    defaults().setInteger(local.minute(), kMinuteKey);
    defaults().setInteger(0, kDayOffsetKey);
}

void Util::setLocalNotificationsDayOffset(int offset) { defaults().setInteger(offset, kDayOffsetKey); }

void Util::scheduleLocalNotifications() { scheduleLocalNotificationsAtDate(getLocalNotificationsTime()); }

void Util::scheduleLocalNotificationsAtDate(const QDateTime &date)
{
    logLine(QStringLiteral("NOTIFICATIONS: scheduleLocalNotificationsAtDate: %1").arg(date.toString(Qt::ISODate)));
    removeLocalNotifications();
    kit::LocalNotification notification;
    notification.alertBody = MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY"));
    notification.soundName = QStringLiteral("app_notification.mp3");
    notification.fireDate = date;
    notification.repeatInterval = kit::LocalNotification::Repeat::Daily;
    logLine(QStringLiteral("DAILY_NOTIFICATIONS: %1:%2 localNotification: %3")
                .arg(QStringLiteral("Util"), QStringLiteral("scheduleLocalNotificationsAtDate:"),
                     QStringLiteral("{fire date = %1, repeat = day, body = %2, sound = %3}")
                         .arg(date.toString(Qt::ISODate), notification.alertBody, notification.soundName)));
    kit::LocalNotificationCenter::shared().schedule(notification);
    setLocalNotificationsScheduled(true);
}

void Util::removeLocalNotifications()
{
    logLine(QStringLiteral("NOTIFICATIONS: removeLocalNotifications"));
    kit::LocalNotificationCenter::shared().cancelAll();
    setLocalNotificationsScheduled(false);
}

void Util::setRandomSource(std::function<int(int)> source)
{
    QMutexLocker lock(&gServicesLock);
    gRandomSource = std::move(source);
}
