#pragma once

#include "kit/foundation/Notification.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

// App-wide named notifications. Posting delivers synchronously, on the posting thread, to every
// matching observer in the order they were added. Observers are removed by their token or by
// their owner; an owner's observers also go when the owner is destroyed. Adding or removing
// observers (including from inside a delivery) is safe from any thread.
class NotificationCenter
{
public:
    using Observer = std::function<void(const Notification &)>;
    // Names a block observer for removal.
    struct Token
    {
        quint64 id = 0;
        bool isValid() const { return id != 0; }
        bool operator==(const Token &) const = default;
    };

    static NotificationCenter &defaultCenter();

    // Block observer: fn receives posts of `name` (every name when empty) from `sender` (any sender
    // when null). Keep the token to remove it.
    Token addObserver(const QString &name, const QObject *sender, Observer fn);
    // Owner observer: as above, removed with removeObserver(owner) or when the owner is destroyed.
    void addObserver(const QObject *owner, const QString &name, Observer fn, const QObject *sender = nullptr);

    void removeObserver(Token token);
    // Removes all of the owner's observers, or only those for `name`.
    void removeObserver(const QObject *owner, const QString &name = QString());

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});
    void post(const Notification &notification);

    // Observers currently registered for `name` (every observer when empty), dead owners excluded.
    int observerCount(const QString &name = QString()) const;

private:
    NotificationCenter() = default;

    struct Entry
    {
        quint64 id;
        QString name;
        QPointer<const QObject> sender;
        bool hasSender;
        QPointer<const QObject> owner;
        bool hasOwner;
        Observer fn;
        bool removed = false;
        bool isDead() const { return removed || (hasOwner && owner.isNull()) || (hasSender && sender.isNull()); }
    };

    void pruneLocked();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    quint64 nextId_ = 1;
};

} // namespace kit
