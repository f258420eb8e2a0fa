#pragma once

#include "store/Model.h"

// The device's own account: the single row of "user". A guest (state 0) until a log-in or
// sign-up makes it a registered account (state 1); "uploaded" once the server gave it a key.
class User : public Model<User>
{
public:
    static const RecordClass &staticClass();

    // The first row of "user", or no value when the table is empty.
    static std::optional<User> getCurrentUser();

    QString userId() const { return userId_; }
    void setUserId(const QString &id) { userId_ = id; }
    QString nativeId() const { return nativeId_; }
    void setNativeId(const QString &id) { nativeId_ = id; }
    QString zentraUserId() const { return zentraUserId_; }
    void setZentraUserId(const QString &id) { zentraUserId_ = id; }
    QString facebookId() const { return facebookId_; }
    void setFacebookId(const QString &id) { facebookId_ = id; }
    QString googleId() const { return googleId_; }
    void setGoogleId(const QString &id) { googleId_ = id; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    QString country() const { return country_; }
    void setCountry(const QString &country) { country_ = country; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString email() const { return email_; }
    void setEmail(const QString &email) { email_ = email; }
    bool hasPicture() const { return hasPicture_; }
    void setHasPicture(bool hasPicture) { hasPicture_ = hasPicture; }
    QString authKey() const { return authKey_; }
    void setAuthKey(const QString &key) { authKey_ = key; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // The one existing row, whatever its id: a merged server user updates it.
    SQLStatement getUniqueQuery() const override;
    // Copies the account fields; row id, times and dirty flag stay the receiver's.
    void mergeObject(const BaseModel &other) override;

private:
    QString userId_;
    QString nativeId_;
    QString zentraUserId_;
    QString facebookId_;
    QString googleId_;
    int state_ = 0;
    QString country_;
    QString name_;
    QString email_;
    bool hasPicture_ = false;
    QString authKey_;
};
