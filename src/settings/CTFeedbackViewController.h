#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The learner's mail to the maker: its recipients and the prepared body (blank lines for the
// learner's text, then the facts of the device, the app, the languages and the installation). The
// settings screen takes them for the mail composer; the object itself is never shown.
class CTFeedbackViewController
{
public:
    CTFeedbackViewController(const QStringList &topics, const QStringList &localizedTopics);
    virtual ~CTFeedbackViewController() = default;

    static std::unique_ptr<CTFeedbackViewController> controllerWithTopics(const QStringList &topics,
                                                                         const QStringList &localizedTopics);
    // "Question", "Feedback", "Request", "Bug Report", "Other"; and their texts in the current
    // mother language, looked up at each call.
    static QStringList defaultTopics();
    static QStringList defaultLocalizedTopics();

    QStringList topics() const { return topics_; }
    // Selects the second topic of a longer list, the only one of a one-entry list, none of an
    // empty list.
    void setTopics(const QStringList &topics);
    QStringList localizedTopics() const { return localizedTopics_; }
    void setLocalizedTopics(const QStringList &topics) { localizedTopics_ = topics; }
    QString selectedTopic() const { return selectedTopic_; }
    void setSelectedTopic(const QString &topic) { selectedTopic_ = topic; }

    QStringList toRecipients() const { return toRecipients_; }
    void setToRecipients(const QStringList &recipients) { toRecipients_ = recipients; }
    QStringList ccRecipients() const { return ccRecipients_; }
    void setCcRecipients(const QStringList &recipients) { ccRecipients_ = recipients; }
    QStringList bccRecipients() const { return bccRecipients_; }
    void setBccRecipients(const QStringList &recipients) { bccRecipients_ = recipients; }

    // Three empty lines, then one line per fact, the last without a line break. Also logged.
    QString mailBody() const;

    // The hardware's machine identifier, as the system names it ("x86_64").
    virtual QString platform() const;
    // Its display name; an identifier the table does not list is given as it is.
    QString platformString() const { return platformString(platform()); }
    static QString platformString(const QString &platform);
    QString systemVersion() const;
    // From the app's properties.
    QString appVersion() const;
    QString appBuild() const;
    QString appName() const;

private:
    QStringList topics_;
    QStringList localizedTopics_;
    QString selectedTopic_;
    QStringList toRecipients_;
    QStringList ccRecipients_;
    QStringList bccRecipients_;
};
