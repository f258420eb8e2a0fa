#pragma once

#include "kit/services/ServiceRecord.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace kit {

// Posts to the Facebook graph for the logged-in learner ("me/feed", "me/videos"). The desktop has
// no Facebook client: a post is recorded (its graph path and parameters, file data included) and
// answered on the main queue, with success or with the error a test asked for.
class FacebookGraph : public ServiceRecord
{
public:
    // A null error: posted.
    using Completion = std::function<void(const QString &error)>;

    static FacebookGraph &shared();

    // Records "post" with the path and the parameters; the completion runs later, never inside the call.
    void post(const QString &graphPath, const QVariantMap &parameters, Completion completion);
    // The next post fails with this message (tests).
    void failNextPostWithError(const QString &error);

private:
    FacebookGraph() = default;
    void startAfresh() override { nextError_.clear(); }
    QString nextError_;
};

} // namespace kit
