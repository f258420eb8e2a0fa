#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit::testing {

// Plays the learner's browser for the sign-in pages the app opens through URLOpener (installed as
// its handler while it lives): it fetches the provider's authorization page, answers the page's
// form with its decision (unless the provider answered at once, as it does when a test set the
// next answer), and follows the provider's redirect to the app's loopback handler. Everything is
// real HTTP on 127.0.0.1, through the event loop. Main thread only.
class ProviderBrowser : public QObject
{
public:
    enum class Decision { Allow, Deny };

    ProviderBrowser();
    ~ProviderBrowser() override;

    // What it answers on the provider's page (allow by default).
    void setDecision(Decision decision) { decision_ = decision; }
    // Spoils the state of the redirect, as a forged answer would carry.
    void setSpoilState(bool spoil) { spoilState_ = spoil; }
    // Sends the code of the previous sign-in in place of this one's (a replayed answer).
    void setReplayPreviousCode(bool replay) { replayPreviousCode_ = replay; }
    // Opens nothing and keeps the address, as a learner who leaves the page alone.
    void setIgnorePages(bool ignore) { ignorePages_ = ignore; }

    // The pages the app asked to open, oldest first.
    const QList<QUrl> &openedPages() const { return opened_; }
    // Sign-ins whose last step (the loopback handler's answer) ended.
    int finishedVisits() const { return finished_; }
    // Why the last visit stopped short, if it did.
    QString lastProblem() const { return problem_; }

private:
    bool open(const QUrl &url);
    void get(const QUrl &url);
    void arrived(QNetworkReply *reply);
    void followRedirect(const QUrl &location);
    void stop(const QString &problem);

    QNetworkAccessManager *network_;
    Decision decision_ = Decision::Allow;
    bool spoilState_ = false;
    bool replayPreviousCode_ = false;
    bool ignorePages_ = false;
    QList<QUrl> opened_;
    QString previousCode_;
    int finished_ = 0;
    QString problem_;
};

} // namespace kit::testing
