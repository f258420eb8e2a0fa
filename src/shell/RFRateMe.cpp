/*
 * Decides when to ask for a rating and turns the answer into stored flags and days that steer the
 * next decision. One entry point counts openings and another counts days; both end in
 * showRateAlert(), which applies the rules for earlier answers again. The pressed button reaches
 * handleAnswer(), which writes what later calls read. This state is kept in the user defaults and
 * not in memory.
 */
#include "shell/RFRateMe.h"

#include "store/MultiLang.h"

#include "kit/screens/AlertView.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"

#include <QLocale>
#include <QUrlQuery>

namespace {

const QString kRateCompleted = QStringLiteral("RFRateCompleted");
const QString kRemindMeLater = QStringLiteral("RFRemindMeLater");
const QString kNoThanks = QStringLiteral("RFNoThanks");
const QString kStartDate = QStringLiteral("RFStartDate");
const QString kTimesOpened = QStringLiteral("timesOpened");
const QString kShowAfterXDays = QStringLiteral("RFShowAfterXDays");
const QString kGeneralStartDate = QStringLiteral("RFGeneralStartDate");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

kit::UserDefaults &defaults() { return kit::UserDefaults::standard(); }

QDate today() { return kit::Clock::shared().currentDateTime().date(); }

// Days are written with Latin digits whatever the device's language, so they always read back.
QString todayText() { return QLocale::c().toString(today(), kDayFormat); }

// The texts are formats with at most one "%@"; the app's name fills it, so a text never shows a
// bare placeholder.
QString filled(const QString &format, const QString &value)
{
    QString text = format;
    // The numbered form needs its own replacement, because "%@" does not occur within "%1$@".
    text.replace(QStringLiteral("%1$@"), value);
    text.replace(QStringLiteral("%@"), value);
    return text;
}

QString localized(const QString &key) { return MultiLang::localizedStringForKey(key); }

} // namespace

// Counts calendar days, not spans of 24 hours: from Monday evening to Tuesday morning is 1. A
// stored day that lies in the future gives a negative number.
std::optional<qint64> RFRateMe::daysSince(const QString &day)
{
    const QDate start = QDate::fromString(day, kDayFormat);
    if (!start.isValid())
        return std::nullopt;
    return start.daysTo(today());
}

void RFRateMe::showRateAlert()
{
    if (defaults().boolForKey(kRateCompleted))
        return;
    if (defaults().boolForKey(kRemindMeLater)) {
        // kNoThanks is not cleared by a later answer, so the longer wait stays. After "remind me
        // later" on a Monday, Tuesday gives 1 < 2 and stays silent, and Wednesday may ask; with
        // kNoThanks set it is Friday.
        const qint64 needed = defaults().boolForKey(kNoThanks) ? 4 : 2;
        // A day that cannot be read would silence the prompt for good: then it may ask again.
        const std::optional<qint64> days = daysSince(defaults().stringForKey(kStartDate));
        if (days && *days < needed)
            return;
    }
    const QString appName = MultiLang::appNameLocalized();
    // The button order is a contract with the `Answer` enum: the cancel text is index 0, then the
    // listed texts follow as 1 and 2. Reordering them here alone would store the wrong answer.
    auto alert = kit::AlertView::make(localized(appName), filled(localized(QStringLiteral("Rate_TEXT")), appName),
                                      localized(QStringLiteral("No, Thanks_NEW")),
                                      {filled(localized(QStringLiteral("Rate_NEW")), appName), localized(QStringLiteral("Remind me later"))});
    alert->setClickedHandler([](int index) { handleAnswer(index); });
    alert->show();
}

void RFRateMe::showRateAlertAfterTimesOpened(int times)
{
    if (defaults().boolForKey(kRateCompleted))
        return;
    // Includes the current opening, so with `times` = 5 the fifth call is the first to ask. The
    // counter is not reset, so each later opening asks too, unless showRateAlert() holds it back.
    const qint64 opened = defaults().integerForKey(kTimesOpened) + 1;
    defaults().setInteger(opened, kTimesOpened);
    defaults().synchronize();
    qInfo("App has been opened %d times", int(opened));
    if (opened >= times)
        showRateAlert();
}

void RFRateMe::showRateAlertAfterDays(int days)
{
    if (defaults().boolForKey(kRateCompleted))
        return;
    // The flag makes sure the first day is written once; without it every call would restart the
    // wait. On the first call `passed` is 0, so a positive `days` does not prompt yet.
    if (!defaults().boolForKey(kShowAfterXDays)) {
        defaults().setString(todayText(), kGeneralStartDate);
        defaults().setBool(true, kShowAfterXDays);
        defaults().synchronize();
    }
    const std::optional<qint64> passed = daysSince(defaults().stringForKey(kGeneralStartDate));
    // An unreadable day means no prompt here, while in showRateAlert() it lets the prompt through.
    if (passed && *passed >= days)
        showRateAlert();
}

void RFRateMe::handleAnswer(int buttonIndex)
{
    switch (buttonIndex) {
    case RemindMeLater:
        qInfo("Remind me later");
        kit::Analytics::shared().logEvent(QStringLiteral("Rate: Remind me later"));
        defaults().setString(todayText(), kStartDate);
        // showRateAlert() looks at the stored day only when this flag is set, so "no thanks" sets
        // it as well.
        defaults().setBool(true, kRemindMeLater);
        defaults().synchronize();
        break;
    case Rate:
        qInfo("Rate it now");
        kit::Analytics::shared().logEvent(QStringLiteral("Rate: Rate"));
        // Stored before the page opens, so the prompt ends for good with the press, whether or not
        // a review is written.
        defaults().setBool(true, kRateCompleted);
        defaults().synchronize();
        kit::URLOpener::shared().openURL(reviewPageURL());
        break;
    case NoThanks:
        qInfo("No, thanks");
        kit::Analytics::shared().logEvent(QStringLiteral("Rate: No thanks"));
        defaults().setString(todayText(), kStartDate);
        defaults().setBool(true, kRemindMeLater);
        defaults().setBool(true, kNoThanks);
        defaults().synchronize();
        break;
    // Another index stores nothing, so the next call decides by the same rules as before.
    default:
        break;
    }
}

QUrl RFRateMe::reviewPageURL()
{
    // The store's review page is an app property (a missing "AppStore ID" gives a page without an id).
    QUrl url(kit::Bundle::main().stringForKey(QStringLiteral("StoreReviewURL")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), kit::Bundle::main().stringForKey(QStringLiteral("AppStore ID")));
    query.addQueryItem(QStringLiteral("pageNumber"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("sortOrdering"), QStringLiteral("2"));
    // QUrlQuery does not treat a plus sign as a space, so the plus stays in the address as
    // written.
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("Purple+Software"));
    query.addQueryItem(QStringLiteral("mt"), QStringLiteral("8"));
    // Replaces any query that the "StoreReviewURL" property already has.
    url.setQuery(query);
    return url;
}
