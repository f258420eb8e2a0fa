#pragma once

#include <QString>

// The app's bag of static helpers. Only the boolean user-default flags live here so far; the rest
// of the helpers join this class as their callers arrive.
class Util
{
public:
    // The stored value's boolean reading, or `defaultValue` when nothing is stored under `key`.
    static bool isUserDefaultActive(const QString &key, bool defaultValue);
    static bool isUserDefaultActive(const QString &key) { return isUserDefaultActive(key, false); }
    // Stores a boolean and writes the user defaults to storage at once. A null key stores nothing.
    static void setUserDefault(const QString &key, bool active);
};
