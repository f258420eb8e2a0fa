#include "server/User.h"

namespace {

QVariant text(const QString &value) { return value.isNull() ? QVariant() : QVariant(value); }

} // namespace

const RecordClass &User::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("User"),
        {objectIdField(), fields::make(QStringLiteral("userId"), QStringLiteral("user_id"), &User::userId_),
         fields::make(QStringLiteral("nativeId"), QStringLiteral("native"), &User::nativeId_),
         fields::make(QStringLiteral("zentraUserId"), QStringLiteral("muid"), &User::zentraUserId_),
         fields::make(QStringLiteral("facebookId"), QStringLiteral("facebook"), &User::facebookId_),
         fields::make(QStringLiteral("googleId"), QStringLiteral("google"), &User::googleId_),
         fields::make(QStringLiteral("state"), QStringLiteral("state"), &User::state_),
         fields::make(QStringLiteral("country"), QStringLiteral("country"), &User::country_),
         fields::make(QStringLiteral("name"), QStringLiteral("name"), &User::name_),
         fields::make(QStringLiteral("email"), QStringLiteral("email"), &User::email_),
         fields::make(QStringLiteral("hasPicture"), QStringLiteral("picture"), &User::hasPicture_, FieldTransformer::Boolean),
         fields::make(QStringLiteral("authKey"), QStringLiteral("auth_key"), &User::authKey_), createdAtField(), updatedAtField(),
         dirtyField()},
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user_id TEXT, native TEXT, "
                       "muid TEXT, facebook TEXT, google TEXT, state INTEGER, country TEXT, name TEXT, email TEXT, picture NUMERIC, "
                       "auth_key TEXT, created_at INTEGER, updated_at INTEGER, dirty NUMERIC NOT NULL DEFAULT 1 )"),
        QString(), {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")},
        [] { return std::make_unique<User>(); });
    return cls;
}

std::optional<User> User::getCurrentUser() { return getFirstObject(); }

SQLStatement User::getInsertQuery() const
{
    // dirty is left to the column's default: a new row starts dirty.
    return statement(QStringLiteral("INSERT INTO %1 ( user_id, native, muid, facebook, google, state, country, name, email, picture, "
                                    "auth_key, created_at, updated_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {text(userId_), text(nativeId_), text(zentraUserId_), text(facebookId_), text(googleId_), state_, text(country_),
                      text(name_), text(email_), int(hasPicture_), text(authKey_), saveTimestamp(), saveTimestamp()});
}

SQLStatement User::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET user_id = ?, native = ?, muid = ?, facebook = ?, google = ?, state = ?, country = ?, "
                                    "name = ?, email = ?, picture = ?, auth_key = ?, updated_at = ?, dirty = ? WHERE id = ?"),
                     {text(userId_), text(nativeId_), text(zentraUserId_), text(facebookId_), text(googleId_), state_, text(country_),
                      text(name_), text(email_), int(hasPicture_), text(authKey_), saveTimestamp(), int(dirty()), objectId()});
}

SQLStatement User::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1"));
}

void User::mergeObject(const BaseModel &other)
{
    const auto &user = static_cast<const User &>(other);
    userId_ = user.userId_;
    nativeId_ = user.nativeId_;
    zentraUserId_ = user.zentraUserId_;
    facebookId_ = user.facebookId_;
    googleId_ = user.googleId_;
    state_ = user.state_;
    country_ = user.country_;
    name_ = user.name_;
    email_ = user.email_;
    hasPicture_ = user.hasPicture_;
    authKey_ = user.authKey_;
}
