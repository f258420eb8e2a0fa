/*
 * Describes a found person to the record layer: the object id, the shared person fields and the
 * follow flag, in one table built on first use.
 */
#include "server/Friend.h"

const RecordClass &Friend::staticClass()
{
    static const RecordClass cls = [] {
        QList<FieldSpec> list{objectIdField()};
        list << ProfilePictureUser::personFields<Friend>();
        list << fields::make(QStringLiteral("isFollowing"), QStringLiteral("following"), &Friend::isFollowing_, FieldTransformer::Boolean);
        return RecordClass(QStringLiteral("Friend"), list, QString(), QString(), QStringList(), [] { return std::make_unique<Friend>(); });
    }();
    return cls;
}
