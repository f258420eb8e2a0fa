/*
 * Keeps observers in one mutex-guarded list and delivers posts to them synchronously. A post
 * copies the matching entries under the lock, then calls them one by one with the lock released;
 * the shared pointers keep an entry alive even after it has left the list. Removal flags the entry
 * before pruning, and that flag is how a delivery already under way learns of it.
 */
#include "kit/foundation/NotificationCenter.h"

#include "kit/foundation/Check.h"

#include <algorithm>

namespace kit {

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, const QObject *sender, Observer fn)
{
    std::lock_guard lock(mutex_);
    pruneLocked();
    // Ids start at 1, so a default Token, whose id is 0, matches no entry.
    const quint64 id = nextId_++;
    entries_.push_back(std::make_shared<Entry>(
        Entry{id, name, QPointer<const QObject>(sender), sender != nullptr, {}, false, std::move(fn)}));
    return Token{id};
}

void NotificationCenter::addObserver(const QObject *owner, const QString &name, Observer fn, const QObject *sender)
{
    KIT_CHECK(owner, return);
    std::lock_guard lock(mutex_);
    pruneLocked();
    entries_.push_back(std::make_shared<Entry>(Entry{nextId_++, name, QPointer<const QObject>(sender), sender != nullptr,
                                                     QPointer<const QObject>(owner), true, std::move(fn)}));
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    for (auto &entry : entries_)
        if (entry->id == token.id)
            entry->removed = true; // a delivery in progress sees the flag and skips it
    pruneLocked();
}

void NotificationCenter::removeObserver(const QObject *owner, const QString &name)
{
    std::lock_guard lock(mutex_);
    for (auto &entry : entries_)
        if (entry->hasOwner && entry->owner == owner && (name.isEmpty() || entry->name == name))
            entry->removed = true;
    pruneLocked();
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    post(Notification{name, QPointer<QObject>(sender), userInfo});
}

void NotificationCenter::post(const Notification &notification)
{
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        pruneLocked();
        for (const auto &entry : entries_) {
            if (!entry->name.isEmpty() && entry->name != notification.name)
                continue;
            // hasSender tells "any sender" from a destroyed sender, as both leave the pointer
            // null. Without the prune above, an observer of a destroyed sender would match a post
            // that has no sender.
            if (entry->hasSender && entry->sender != notification.object.data())
                continue;
            matching.push_back(entry);
        }
    }
    // Delivered outside the lock, so an observer may post, add or remove observers.
    for (const auto &entry : matching) {
        {
            // Checked again before each call, because an earlier observer in this loop may have
            // removed this one or destroyed its owner. An observer added during the loop is not in
            // the copy and first hears the next post.
            std::lock_guard lock(mutex_);
            if (entry->isDead())
                continue;
        }
        entry->fn(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const auto &entry) {
        return !entry->isDead() && (name.isEmpty() || entry->name == name);
    }));
}

void NotificationCenter::pruneLocked()
{
    std::erase_if(entries_, [](const auto &entry) { return entry->isDead(); });
}

} // namespace kit
