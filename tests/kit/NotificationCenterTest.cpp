/*
 * Exercises the process-wide notification centre: who hears a post, in which order, on which
 * thread, and how observers go away. Observers register in two forms. One returns a token that is
 * later passed to removeObserver, and the other is tied to an owner QObject and goes with that
 * owner. The handlers capture locals of the test by reference, so they have to be unregistered
 * before those locals go out of scope.
 */
#include "KitPrinters.h"
#include "kit/foundation/DispatchGroup.h"
#include "kit/foundation/NotificationCenter.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Each test gets its own names, because the centre lives for the whole run.
QString uniqueName(const char *base)
{
    // One counter serves every base, so names differ even when the same base is used twice: a
    // first call gives "x-1", the next "y-2".
    static int n = 0;
    return QStringLiteral("%1-%2").arg(base).arg(++n);
}
} // namespace

TEST(NotificationCenter, DeliversNameUserInfoAndSenderToMatchingObserversInOrder)
{
    auto &center = kit::NotificationCenter::defaultCenter();
    const QString name = uniqueName("appDidReceiveLocalNotification");
    QObject sender, otherSender, owner;
    QStringList heard;
    // A null sender matches posts from any object, so this observer hears both posts below and
    // marks the one whose object is &sender.
    auto any = center.addObserver(name, nullptr, [&](const kit::Notification &n) {
        heard << "any:" + n.userInfo.value("category").toString() + (n.object == &sender ? ":sender" : "");
    });
    auto fromSender = center.addObserver(name, &sender, [&](const kit::Notification &) { heard << "sender only"; });
    center.addObserver(&owner, name, [&](const kit::Notification &) { heard << "owner"; });
    auto other = center.addObserver(uniqueName("other"), nullptr, [&](const kit::Notification &) { heard << "wrong"; });

    center.post(name, &sender, {{"category", 7}});
    // This sender does not match the &sender filter, so only the unfiltered observers add to the
    // list: three entries from the first post and two from this one, each time in order of
    // registration.
    center.post(name, &otherSender, {{"category", 8}});
    EXPECT_EQ(heard, QStringList({"any:7:sender", "sender only", "owner", "any:8", "owner"}));

    center.removeObserver(any);
    center.removeObserver(fromSender);
    center.removeObserver(other);
    center.removeObserver(&owner);
    EXPECT_EQ(center.observerCount(name), 0);
}

TEST(NotificationCenter, OwnerObserversGoWithTheOwnerAcrossARestartOfTheAppObject)
{
    auto &center = kit::NotificationCenter::defaultCenter();
    const QString name = uniqueName("reachabilityChanged");
    int firstApp = 0, secondApp = 0;
    auto app = std::make_unique<QObject>();
    center.addObserver(app.get(), name, [&](const kit::Notification &) { ++firstApp; });
    center.post(name);
    // make_unique builds the new object before the assignment destroys the old one, so both exist
    // for a moment and the new owner cannot get the old owner's address.
    app = std::make_unique<QObject>(); // the old app object is gone; a new one registers
    center.addObserver(app.get(), name, [&](const kit::Notification &) { ++secondApp; });
    center.post(name);
    EXPECT_EQ(firstApp, 1);
    EXPECT_EQ(secondApp, 1);
    EXPECT_EQ(center.observerCount(name), 1) << "the destroyed owner's observer is dropped";
    center.removeObserver(app.get());
}

TEST(NotificationCenter, RemovalDuringDeliveryTakesEffectAtOnce)
{
    auto &center = kit::NotificationCenter::defaultCenter();
    const QString name = uniqueName("changed");
    QStringList heard;
    // Declared ahead of the handlers because the first handler captures both by reference. It
    // reads them only when a post runs it, after both have been assigned.
    kit::NotificationCenter::Token first, second;
    QObject owner;
    first = center.addObserver(name, nullptr, [&](const kit::Notification &) {
        heard << "first";
        center.removeObserver(second); // later observers of this very delivery must not hear it
        center.removeObserver(first);
    });
    second = center.addObserver(name, nullptr, [&](const kit::Notification &) { heard << "second"; });
    center.addObserver(&owner, name, [&](const kit::Notification &) {
        heard << "owner";
        // Drops both observers this owner has for the name, including "owner again", which is
        // still due in the running delivery. With none left, the nested post cannot call this
        // handler again.
        center.removeObserver(&owner, name);
        center.post(name); // a nested post reaches nobody now
    });
    center.addObserver(&owner, name, [&](const kit::Notification &) { heard << "owner again"; });
    center.removeObserver(&owner, uniqueName("unrelated")); // removing another name keeps these

    center.post(name);
    EXPECT_EQ(heard, QStringList({"first", "owner"}));
    EXPECT_EQ(center.observerCount(name), 0);
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    auto &center = kit::NotificationCenter::defaultCenter();
    const QString name = uniqueName("background");
    QThread *deliveredOn = nullptr, *postedOn = nullptr;
    auto token = center.addObserver(name, nullptr, [&](const kit::Notification &) { deliveredOn = QThread::currentThread(); });
    kit::DispatchGroup group;
    group.async(kit::DispatchQueue::background(), [&] {
        postedOn = QThread::currentThread();
        center.post(name);
    });
    // The two pointers are plain variables written on the worker, so they are read only after the
    // wait has confirmed that the work is done.
    ASSERT_TRUE(group.wait(10));
    EXPECT_EQ(deliveredOn, postedOn);
    // Without this check the test would also pass if the group had simply run the block on the
    // test's own thread.
    EXPECT_NE(deliveredOn, QThread::currentThread());
    center.removeObserver(token);
}
