#pragma once

#include <QDateTime>
#include <QString>

namespace kit {
class UserDefaults;
}

// Counters and one-time values in the user defaults, addressed by number: 2 units completed since
// the rating prompt ("udRCLUC"), 3 sessions ("udSC"), 4 the once-drawn A/B group ("udIIHABG"),
// 5 first-run screen loads ("udTSC"). Other numbers have no key and read as false, 0 or null.
// The setters leave writing to storage to the user defaults.
class UserDefaultsManager
{
public:
    enum Number : int { RatingCompletedUnits = 2, Sessions = 3, ABGroup = 4, FirstScreenLoads = 5 };

    static UserDefaultsManager &sharedManager();

    kit::UserDefaults &userDefaults() const;

    static QString getKeyNameForUserDefault(int number);
    bool existsUserDefault(int number) const;
    bool getBoolForUserDefault(int number) const;
    void setBool(bool value, int number);
    int getIntegerForUserDefault(int number) const;
    void setInteger(int value, int number);
    // Reads and writes in two steps: main thread only.
    void incrementIntegerForUserDefault(int number);
    // The stored date, or an invalid date when another kind of value (or none) is stored.
    QDateTime getDateForUserDefault(int number) const;
    void setDate(const QDateTime &date, int number);

private:
    UserDefaultsManager() = default;
};
