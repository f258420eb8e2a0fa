#include "kit/foundation/PendingWork.h"

#include <QNetworkReply>
#include <atomic>
#include <memory>
#include <utility>

namespace kit::PendingWork {

namespace {
std::atomic<int> pieces{0};
} // namespace

void begin() { pieces.fetch_add(1, std::memory_order_acq_rel); }

void end() { pieces.fetch_sub(1, std::memory_order_acq_rel); }

int count() { return pieces.load(std::memory_order_acquire); }

void track(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (reply->isFinished())
        return;
    begin();
    // A finished reply is usually destroyed later; one aborted along with its session may be
    // destroyed without finishing. Whichever comes first ends the piece, once.
    auto ended = std::make_shared<bool>(false);
    const auto finish = [ended] {
        if (!std::exchange(*ended, true))
            end();
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, finish);
    QObject::connect(reply, &QObject::destroyed, finish);
}

} // namespace kit::PendingWork
