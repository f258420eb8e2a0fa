#pragma once

#include "kit/services/ServiceRecord.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace kit {

// Posts to the Facebook graph for the logged-in learner ("me/feed", "me/videos"): a real HTTP POST
// to the graph address the app gives (the local server in tests and development) with the current
// access token as a Bearer credential. Text parameters go form-encoded; a parameter holding bytes
// makes the body multipart, the bytes a file part named after the parameter. Each post is also
// recorded (its graph path and parameters, file data included). Main thread only.
class FacebookGraph : public ServiceRecord
{
public:
    // A null error: posted.
    using Completion = std::function<void(const QString &error)>;

    static FacebookGraph &shared();

    // Scheme, host and port the graph paths are sent to.
    QUrl graphAddress() const;
    void setGraphAddress(const QUrl &address);

    // Records "post" with the path and the parameters and sends it; the completion runs on the
    // main queue once the graph answered (with the graph's message on a failure), never inside
    // the call.
    void post(const QString &graphPath, const QVariantMap &parameters, Completion completion);
    // The next post fails with this message before anything is sent (tests).
    void failNextPostWithError(const QString &error);

private:
    FacebookGraph() = default;
    void startAfresh() override { nextError_.clear(); }
    void send(const QString &graphPath, const QVariantMap &parameters, Completion completion);

    QString nextError_;
    QUrl graphAddress_{QStringLiteral("https://graph.facebook.com")};
};

} // namespace kit
