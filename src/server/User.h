#pragma once

#include "server/ProfilePictureUser.h"
#include "store/Model.h"

// The device's own account: the single row of "user". A guest (state 0) until a log-in or
// sign-up makes it a registered account (state 1); "uploaded" once the server gave it a key.
class User : public Model<User>, public ProfilePictureUser
{
public:
    static const RecordClass &staticClass();

    // The first row of "user", or no value when the table is empty.
    static std::optional<User> getCurrentUser();

    QString userId() const { return userId_; }
    void setUserId(const QString &id) { userId_ = id; }
    QString nativeId() const { return nativeId_; }
    void setNativeId(const QString &id) { nativeId_ = id; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    QString email() const { return email_; }
    void setEmail(const QString &email) { email_ = email; }
    QString authKey() const { return authKey_; }
    void setAuthKey(const QString &key) { authKey_ = key; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The one existing row, whatever its id: a merged server user updates it.
    SQLStatement getUniqueQuery() const override;
    // Copies the account and person fields; row id, times and dirty flag stay the receiver's.
    void mergeObject(const BaseModel &other) override;

private:
    QString userId_;
    QString nativeId_;
    int state_ = 0;
    QString email_;
    QString authKey_;
};
