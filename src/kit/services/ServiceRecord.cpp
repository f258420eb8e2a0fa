/*
 * Logs service calls behind a Locker that the public readers take. Taking it also compares the
 * data folder's generation with the last one seen and resets the record before the caller touches
 * it.
 */
#include "kit/services/ServiceRecord.h"

#include <atomic>

#include "kit/foundation/AppPaths.h"

namespace kit {

ServiceRecord::Locker::Locker(const ServiceRecord &service)
    : service_(const_cast<ServiceRecord &>(service))
{
    service_.mutex_.lock();
    const quint64 generation = AppPaths::dataDirectoryGeneration();
    if (service_.generation_ != generation) {
        // Stored before startAfresh() runs: the mutex is recursive, so a Locker taken in there
        // must find the generation current, or it would start afresh again without end.
        service_.generation_ = generation;
        service_.calls_.clear();
        service_.startAfresh();
    }
}

void ServiceRecord::record(const QString &name, const QVariantList &arguments)
{
    static std::atomic<quint64> sequence{0};
    // With 64 calls kept, the 65th pushes out the first.
    if (calls_.size() >= kKeptCalls)
        calls_.removeFirst();
    calls_.append(Call{name, arguments, ++sequence});
}

QList<ServiceRecord::Call> ServiceRecord::calls() const
{
    Locker lock(*this);
    return calls_;
}

QStringList ServiceRecord::callNames() const
{
    Locker lock(*this);
    QStringList names;
    for (const Call &call : calls_)
        names << call.name;
    return names;
}

QList<ServiceRecord::Call> ServiceRecord::callsNamed(const QString &name) const
{
    Locker lock(*this);
    QList<Call> found;
    for (const Call &call : calls_)
        if (call.name == name)
            found << call;
    return found;
}

void ServiceRecord::clearRecord()
{
    Locker lock(*this);
    calls_.clear();
}

} // namespace kit
