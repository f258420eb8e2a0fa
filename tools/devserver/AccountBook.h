#pragma once

#include "devserver/AccountBodies.h"
#include "devserver/Store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantHash>
#include <functional>
#include <optional>

namespace devserver {

// The accounts, their installations and their progress in the server's store. Used for one
// request at a time, inside the router's transaction. Writes are sticky: after the first one the
// store refuses, the rest are skipped and failed() says so, so the request answers 500 and the
// router rolls all of it back.
class AccountBook
{
public:
    explicit AccountBook(Store &store);

    static QStringList schema();
    // The account an auth key names, 0 when none; a guest merged into an account names that
    // account, so requests the app sent with the guest's key before it took the account's land
    // there. Marks the key as used.
    static qint64 accountOfKey(Store &store, const QString &authKey);

    bool failed() const { return failed_; }

    struct Account
    {
        qint64 id = 0;
        int state = 0; // 0 guest, 1 registered
        QString muid;
        QString email;
        QString name;
        bool hasPassword = false;
    };
    std::optional<Account> account(qint64 id);

    // A new account with fresh muid and auth key; created by an installation (may be empty).
    qint64 createAccount(int state, const QString &installationId);
    // The last guest an installation created, while its key was never used and it was never
    // merged; 0 when none.
    qint64 reusableGuest(const QString &installationId);
    // The account (not a merged guest) with this e-mail, compared without case; 0 when none.
    qint64 accountWithEmail(const QString &email, qint64 except = 0);
    // The account linked to an identity of "facebook" or "google"; 0 when none.
    qint64 accountWithIdentity(const QString &provider, const QString &identity);
    // The account column of an identity of "facebook" or "google".
    static QString identityColumn(const QString &provider);
    // Sets columns of the account (names from this code only) and its update time.
    void update(qint64 id, const QVariantHash &columns);
    void setPassword(qint64 id, const QString &password);
    bool checkPassword(qint64 id, const QString &password);
    void setPicture(qint64 id, const QByteArray &jpeg);
    std::optional<QByteArray> picture(const QString &muid);
    // Moves the guest's progress into the account (larger counts, stars and seconds kept; points
    // added) and points the guest's key at the account.
    void mergeGuest(qint64 guest, qint64 account);
    // The installation is the account's now; its time zone names the account's days.
    void noteInstallation(qint64 account, const QString &installationId);
    void noteTimeZone(qint64 account, const QString &zone);
    // Upserts an installation record by its installation_id.
    void storeInstallation(const Fields &installation, qint64 account);
    // The device's account record as the app stores it (15 keys).
    QJsonObject userForm(qint64 id);

    // Progress (AccountProgress.cpp). Problems of the payload go to the Fields' problems.
    void storeProfile(qint64 account, const Fields &profile, const QString &timeZone);
    void storeLog(qint64 account, const Fields &log, std::optional<qint64> language, const QString &timeZone);
    // A profile of the language at its start values, unless the account has one.
    void ensureProfile(qint64 account, qint64 language, qint64 difficulty);
    // Every profile of the account with its last seven days, time spent and completed progress.
    QJsonArray profilesForm(qint64 account);
    // Another learner as the friends and leaderboard screens show them; nullopt: no such muid.
    std::optional<QJsonObject> publicProfile(const QString &muid, std::optional<qint64> language, qint64 viewer);

    QString timeZoneOf(qint64 account);

private:
    bool run(const QString &sql, const QVariantList &values = {});
    // Runs a kept statement that `bind` binds (no list of values), as run() runs one.
    using Binding = std::function<bool(sqlite3_stmt *)>;
    bool runBound(const QString &sql, const Binding &bind);
    // Inserts the row, or when it exists updates it; both statements take the same values.
    void merge(const QString &insert, const QString &update, const QVariantList &values);
    void merge(const QString &insert, const QString &update, const Binding &bind);
    void moveProgress(qint64 guest, qint64 account);
    void storeCompleted(qint64 account, qint64 language, const Fields &progress);
    void storeTimeSpent(qint64 account, qint64 language, const Fields &entry);

    Store &store_;
    bool failed_ = false;
};

} // namespace devserver
