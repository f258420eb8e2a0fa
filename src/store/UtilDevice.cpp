// Util: device and app facts, names by device, backgrounds and push token.

#include "store/Util.h"

#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/Bundle.h"

#include <QLocale>
#include <QSysInfo>

// ---- Device and app facts ----

QString Util::getDeviceCountry() { return QLocale::territoryToCode(QLocale::system().territory()); }
QString Util::getAppName() { return MultiLang::appNameLocalized(); }
QString Util::getAppVersion() { return kit::Bundle::main().version(); }
QString Util::getAppBuild() { return kit::Bundle::main().build(); }
// This is the processor architecture of the running system and not a model name. On a 64-bit Intel
// machine it is "x86_64", which the table below maps to "Simulator"; "arm64" has no entry and is
// displayed as it stands.
QString Util::platform() { return QSysInfo::currentCpuArchitecture(); }
QString Util::getPlatformString() { return getPlatformString(platform()); }

// Looks for an exact, case-sensitive match from the top of the table.
QString Util::getPlatformString(const QString &identifier)
{
    // The pairs point to string literals and the array is static, so it is set up once and nothing
    // is copied until a match is found.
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
// Works for versions of one or two parts: "22.04" gives 22.04. A text that is not a plain number,
// such as "14.2.1", gives 0, and "13.10" equals 13.1, so compare with care.
double Util::getSystemVersionNumber() { return getSystemVersion().toDouble(); }

// ---- Names by device ----

QString Util::getNibByDevice(const QString &name)
{
    // The suffix is part of the resource's name, so each name passed here needs a second resource
    // ending in "_ipad" for tablets.
    return IOUtilitiesGlobals::isPad() ? name + QStringLiteral("_ipad") : name;
}

QString Util::getNibByDevice(const QString &name, bool havingPhone4)
{
    // The tablet test comes before the small-phone test, so a tablet gets "_ipad" and never "480".
    // Callers pass true only for names that have a "480" variant; with false the small phone
    // shares the ordinary phone name.
    if (havingPhone4 && !IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        return name + QStringLiteral("480");
    return getNibByDevice(name);
}

QString Util::getImageByDevice(const QString &name)
{
    // On a phone the name is returned untouched, so a name without an extension gets none here,
    // unlike on a tablet.
    if (!IOUtilitiesGlobals::isPad())
        return name;
    // The last dot separates the extension, so earlier dots stay in the base: "photo.v2.jpg"
    // becomes "photo.v2_ipad.jpg". Without a dot, "png" is assumed and "icon" becomes
    // "icon_ipad.png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QStringLiteral("png") : name.mid(dot + 1);
    return QStringLiteral("%1_ipad.%2").arg(base, extension);
}

// ---- Backgrounds, push token ----

QString Util::getLessonBackgroundNameForCategory(int) { return QStringLiteral("lesson_background_1.jpg"); }

QString Util::getVocabularyBackgroundNameForCategory(int category)
{
    // Categories 15 and 17 share picture 16, and category 0 borrows picture 5. Any other number is
    // used as it is, without a range check, so 7 gives "dialogue_background_7.jpg".
    const int picture = (category == 15 || category == 17) ? 16 : (category == 0 ? 5 : category);
    return QStringLiteral("dialogue_background_%1.jpg").arg(picture);
}

QString Util::getCategoryBackgroundNameForCategory(int category)
{
    // No pictures are shared here, unlike in the vocabulary backgrounds: category 15 gives
    // "category_background_15.jpg", so each category in use needs its own image.
    return QStringLiteral("category_background_%1.jpg").arg(category);
}

QString Util::getStringFromDeviceTokenData(const QByteArray &data)
{
    // Leading zeros are kept, so the bytes 0x0A and 0xFF give "0aff" and the text is always twice
    // as long as the data.
    return data.isEmpty() ? QString() : QString::fromLatin1(data.toHex());
}
