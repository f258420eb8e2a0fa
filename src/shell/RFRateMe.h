#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Asks the learner to rate the app in the store, remembering the answer in the user defaults:
// never again once rated; after "remind me later" from the 2nd day on, after "no thanks" from the
// 4th day on (and every later answer then waits 4 days).
class RFRateMe
{
public:
    RFRateMe() = delete;

    // The alert's buttons, in the order of their indexes.
    enum Answer : int { NoThanks = 0, Rate = 1, RemindMeLater = 2 };

    // Shows the prompt when the rules allow.
    static void showRateAlert();
    // Unless rated: counts one more opening, and asks once there were at least `times`.
    static void showRateAlertAfterTimesOpened(int times);
    // Unless rated: asks once `days` whole days have passed since the first call.
    static void showRateAlertAfterDays(int days);

    // What the prompt does with the pressed button (the alert's handler).
    static void handleAnswer(int buttonIndex);
    // The store's page of the app's reviews: the app property "StoreReviewURL" with the app's store
    // id ("AppStore ID") and the page's fixed query.
    static QUrl reviewPageURL();
    // Whole days from a stored "yyyy-MM-dd" day to today; no value for an unreadable day.
    static std::optional<qint64> daysSince(const QString &day);
};
