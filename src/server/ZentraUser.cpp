/*
 * Describes the ZentraUser record to the model layer: a single table pairs each server field with
 * the member or accessor that holds it. The fields of the person come from the list
 * ProfilePictureUser offers, the plain ones point straight at members, and the languages have
 * their own reader and writer. The table is built on the first call of staticClass and shared from
 * then on.
 */
#include "server/ZentraUser.h"

#include "store/FieldTransformers.h"

#include <limits>

namespace {

// "languages": an array of language ids; elements that are not numbers an int holds are left out.
FieldSpec languagesField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("languages");
    spec.key = QStringLiteral("languages");
    spec.type = FieldType::List;
    spec.get = [](const BaseModel &model) -> QVariant {
        QVariantList ids;
        for (int id : static_cast<const ZentraUser &>(model).languages())
            ids << id;
        return ids;
    };
    spec.set = [](BaseModel &model, const QVariant &value) {
        QList<int> ids;
        for (const QVariant &item : value.toList()) {
            // The type is checked before any conversion, so in [3, "4", true] just the 3 is kept;
            // continue goes on with the next element of the list.
            switch (item.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                break;
            default:
                continue;
            }
            const std::optional<qint64> id = FieldTransformers::integerValue(item);
            // A number such as 3000000000 fits qint64 but not int: it is dropped here, where the
            // cast below would change its value.
            if (id && *id >= std::numeric_limits<int>::min() && *id <= std::numeric_limits<int>::max())
                ids << int(*id);
        }
        static_cast<ZentraUser &>(model).setLanguages(ids);
    };
    return spec;
}

// Looks the field up by name in a list built once; the name must be in that list, as there is no
// result for a miss.
FieldSpec sharedPersonField(const QString &name)
{
    static const QList<FieldSpec> person = ProfilePictureUser::personFields<ZentraUser>();
    for (const FieldSpec &spec : person)
        if (spec.name == name)
            return spec;
    Q_UNREACHABLE();
}

} // namespace

const RecordClass &ZentraUser::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("ZentraUser"),
        {objectIdField(), sharedPersonField(QStringLiteral("zentraUserId")), sharedPersonField(QStringLiteral("facebookId")),
         sharedPersonField(QStringLiteral("googleId")), sharedPersonField(QStringLiteral("country")), sharedPersonField(QStringLiteral("name")),
         sharedPersonField(QStringLiteral("hasPicture")),
         fields::make(QStringLiteral("isFollowing"), QStringLiteral("following"), &ZentraUser::isFollowing_, FieldTransformer::Boolean),
         languagesField(),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &ZentraUser::score_, FieldTransformer::Integer),
         fields::make(QStringLiteral("level"), QStringLiteral("level"), &ZentraUser::level_, FieldTransformer::Integer),
         fields::make(QStringLiteral("streak"), QStringLiteral("streak"), &ZentraUser::streak_, FieldTransformer::Integer)},
        QString(), QString(), QStringList(), [] { return std::make_unique<ZentraUser>(); });
    return cls;
}
