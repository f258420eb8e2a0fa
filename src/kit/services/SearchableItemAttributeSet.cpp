/*
 * Turns a search item's attributes into a string-keyed map of strings and string lists, and back.
 * Empty optional fields are left out of the map, and a missing key reads back as an empty field.
 */
#include "kit/services/SearchableItemAttributeSet.h"

namespace kit {

QVariantMap SearchableItemAttributeSet::toVariantMap() const
{
    QVariantMap map{
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("title"), title},
        {QStringLiteral("keywords"), keywords},
    };
    if (!contentDescription.isEmpty())
        map.insert(QStringLiteral("contentDescription"), contentDescription);
    // The bytes travel as Base64 text, so bytes 01 02 03 become "AQID", which fromVariantMap()
    // decodes again.
    if (!thumbnailData.isEmpty())
        map.insert(QStringLiteral("thumbnailData"), QString::fromLatin1(thumbnailData.toBase64()));
    if (!relatedUniqueIdentifier.isEmpty())
        map.insert(QStringLiteral("relatedUniqueIdentifier"), relatedUniqueIdentifier);
    return map;
}

SearchableItemAttributeSet SearchableItemAttributeSet::fromVariantMap(const QVariantMap &map)
{
    SearchableItemAttributeSet set;
    // A missing key keeps the struct's default type; a key holding an empty string overrides it.
    set.contentType = map.value(QStringLiteral("contentType"), set.contentType).toString();
    set.title = map.value(QStringLiteral("title")).toString();
    set.contentDescription = map.value(QStringLiteral("contentDescription")).toString();
    set.keywords = map.value(QStringLiteral("keywords")).toStringList();
    set.thumbnailData = QByteArray::fromBase64(map.value(QStringLiteral("thumbnailData")).toString().toLatin1());
    set.relatedUniqueIdentifier = map.value(QStringLiteral("relatedUniqueIdentifier")).toString();
    return set;
}

} // namespace kit
