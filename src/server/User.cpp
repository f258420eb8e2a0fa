/*
 * Ties the account record to its database row. staticClass pairs members with column names and
 * supplies the CREATE statement and a factory; getInsertQuery and getUpdateQuery bind the same
 * members by position, and getUniqueQuery picks the row already stored. mergeObject takes over
 * another user's account fields, after which the receiver can be saved. A new column therefore has
 * to be added to the field list, to both statements and to the merge.
 */
#include "server/User.h"

#include "store/RecordTables.h"

namespace {

// One of the person fields the picture rule shares, by name, so the table keeps its column order.
FieldSpec sharedPersonField(const QString &name)
{
    // Built once, on the first call, then searched by member name; the caller gets a copy.
    static const QList<FieldSpec> person = ProfilePictureUser::personFields<User>();
    for (const FieldSpec &spec : person)
        if (spec.name == name)
            return spec;
    // The name must be in the shared list: in a release build an unmatched one is undefined
    // behaviour, not an empty field.
    Q_UNREACHABLE();
}

} // namespace

const RecordClass &User::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("User"),
        {objectIdField(), fields::make(QStringLiteral("userId"), QStringLiteral("user_id"), &User::userId_),
         fields::make(QStringLiteral("nativeId"), QStringLiteral("native"), &User::nativeId_),
         sharedPersonField(QStringLiteral("zentraUserId")),
         sharedPersonField(QStringLiteral("facebookId")),
         sharedPersonField(QStringLiteral("googleId")),
         fields::make(QStringLiteral("state"), QStringLiteral("state"), &User::state_),
         sharedPersonField(QStringLiteral("country")),
         sharedPersonField(QStringLiteral("name")),
         fields::make(QStringLiteral("email"), QStringLiteral("email"), &User::email_),
         sharedPersonField(QStringLiteral("hasPicture")),
         fields::secret(fields::make(QStringLiteral("authKey"), QStringLiteral("auth_key"), &User::authKey_)), createdAtField(),
         updatedAtField(),
         dirtyField()},
        RecordTables::createStatement(QStringLiteral("User")),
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
                     {nullableText(userId_), nullableText(nativeId_), nullableText(zentraUserId()), nullableText(facebookId()), nullableText(googleId()), state_, nullableText(country()),
                      nullableText(name()), nullableText(email_), int(hasPicture()), nullableText(authKey_), saveTimestamp(), saveTimestamp()});
}

SQLStatement User::getUpdateQuery() const
{
    // Values are bound by position, so they follow the column order exactly, with the row id last
    // for the WHERE. created_at is left out and keeps its first value; dirty is written here,
    // unlike in the insert.
    return statement(QStringLiteral("UPDATE %1 SET user_id = ?, native = ?, muid = ?, facebook = ?, google = ?, state = ?, country = ?, "
                                    "name = ?, email = ?, picture = ?, auth_key = ?, updated_at = ?, dirty = ? WHERE id = ?"),
                     {nullableText(userId_), nullableText(nativeId_), nullableText(zentraUserId()), nullableText(facebookId()), nullableText(googleId()), state_, nullableText(country()),
                      nullableText(name()), nullableText(email_), int(hasPicture()), nullableText(authKey_), saveTimestamp(), int(dirty()), objectId()});
}

SQLStatement User::getUniqueQuery() const
{
    // The order makes the choice stable if there is ever more than one row: of ids 3 and 7, row 3
    // is given.
    return statement(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1"));
}

// The cast is unchecked, so other must be a User. An empty e-mail in it replaces a stored one,
// while an empty key leaves the stored key alone.
void User::mergeObject(const BaseModel &other)
{
    const auto &user = static_cast<const User &>(other);
    userId_ = user.userId_;
    nativeId_ = user.nativeId_;
    mergePerson(user);
    state_ = user.state_;
    email_ = user.email_;
    // A reply never takes the device's key away: one without a key (none, null, empty) keeps it,
    // or no request could be sent again.
    if (!user.authKey_.isEmpty())
        authKey_ = user.authKey_;
}
