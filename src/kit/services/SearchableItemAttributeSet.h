#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kit {

// What the search index shows and matches for one item (also attached to user activities).
struct SearchableItemAttributeSet
{
    QString contentType = QStringLiteral("public.content");
    QString title;
    QString contentDescription;
    QStringList keywords;
    QByteArray thumbnailData; // JPEG or PNG bytes
    QString relatedUniqueIdentifier;

    QVariantMap toVariantMap() const;
    static SearchableItemAttributeSet fromVariantMap(const QVariantMap &map);
    bool operator==(const SearchableItemAttributeSet &) const = default;
};

} // namespace kit
