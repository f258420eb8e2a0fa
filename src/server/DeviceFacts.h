#pragma once

#include <QString>
#include <functional>
#include <utility>

// What the installation records tell the server about the app and the device, read once per
// call: from the app's properties and the system, or from what a test put in their place.
struct DeviceFacts
{
    QString bundleId;   // the app's identifier
    QString appVersion; // short version ("5.6")
    QString appBuild;
    // The current locale's name as the system gives it ("en_GB.UTF-8", "de", "C").
    QString localeName;
    QString timeZone;   // name of the system time zone ("Europe/Berlin")
    QString country;    // Util::getDeviceCountry()
    QString deviceName; // Util::getPlatformString()
    QString osVersion;  // Util::getSystemVersion()

    // The facts of this moment: the provider's when one is set for the current data folder,
    // else the system's.
    static DeviceFacts current();
    static DeviceFacts fromSystem();
    // Tests: facts in place of the system's, for the current data folder (a new folder, as each
    // test gets, goes back to the system's). Null goes back at once.
    static void setProvider(std::function<DeviceFacts()> provider);

    // A locale name's language and country codes: "en_GB.UTF-8" gives ("en", "GB"), "de" gives
    // ("de", ""). The "C" and "POSIX" locales and an empty name have no language: ("", "").
    static std::pair<QString, QString> localeCodes(const QString &localeName);
};
