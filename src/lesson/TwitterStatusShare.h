#pragma once

#include <QObject>
#include <QString>

// The status update the category-complete and level-up screens post to Twitter with the last
// Twitter account of the device: access to the accounts is asked for, the status is posted
// ("1.1/statuses/update.json" on the deployment's Twitter host) and, once both answers arrived on
// the main queue, the outcome is logged, counted as the analytics event "<events> - Success" or
// "<events> - Error" and shown in an alert without title ("IAP_PURCHASE_SUCCESS" or
// "FEEDBACK_ERROR"). Nothing waits meanwhile: the screen stays responsive and the clock runs.
// A refused access, no account, an answer without data or a status outside 200 to 299 is a
// failure. Main thread only.
namespace TwitterStatusShare {

// The text with every "Zentra" replaced by the maker's handle on Twitter.
QString withHandle(const QString &text);

// Logs "<events> - click", then posts. Once `owner` is gone nothing more happens.
void postStatus(const QString &status, const QString &events, const QObject *owner);

} // namespace TwitterStatusShare
