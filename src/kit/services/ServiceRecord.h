#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kit {

// What an outside-service stand-in was asked to do, in order, for tests to read. Each stand-in
// keeps its record (and any state) per data folder: a new data folder, as every test gets, or the
// same folder set again (an app restart) starts it afresh, reloading what it keeps in files.
// The record keeps the most recent calls only (kKeptCalls): the app calls some services on every
// screen it shows, and a record of a whole run would grow with it.
class ServiceRecord
{
public:
    static constexpr qsizetype kKeptCalls = 64;

    // One call: its name (the operation) and its arguments.
    struct Call
    {
        QString name;
        QVariantList arguments;
        // Counts every call of every stand-in in this process, so tests can order calls across them.
        quint64 sequence = 0;
    };

    QList<Call> calls() const;
    QStringList callNames() const;
    QList<Call> callsNamed(const QString &name) const;
    void clearRecord();

    virtual ~ServiceRecord() = default;

protected:
    // Takes the stand-in's lock and brings it onto the current data folder first.
    class Locker
    {
    public:
        explicit Locker(const ServiceRecord &service);
        ~Locker() { service_.mutex_.unlock(); }
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        ServiceRecord &service_;
    };

    // Under the lock: appends a call to the record, dropping the oldest beyond kKeptCalls.
    void record(const QString &name, const QVariantList &arguments = {});
    // Under the lock, when the data folder changed: forget the state, reload it from files.
    virtual void startAfresh() {}

private:
    mutable QRecursiveMutex mutex_;
    QList<Call> calls_;
    quint64 generation_ = ~quint64(0);
};

} // namespace kit
