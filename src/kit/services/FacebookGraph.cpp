#include "kit/services/FacebookGraph.h"

#include "kit/foundation/DispatchQueue.h"

namespace kit {

FacebookGraph &FacebookGraph::shared()
{
    static FacebookGraph instance;
    return instance;
}

void FacebookGraph::post(const QString &graphPath, const QVariantMap &parameters, Completion completion)
{
    QString error;
    {
        Locker lock(*this);
        record(QStringLiteral("post"), {graphPath, parameters});
        error = nextError_;
        nextError_.clear();
    }
    if (completion)
        DispatchQueue::main().async([completion = std::move(completion), error] { completion(error); });
}

void FacebookGraph::failNextPostWithError(const QString &error)
{
    Locker lock(*this);
    nextError_ = error;
}

} // namespace kit
