/*
 * Holds the searchable items in a list in memory and mirrors it to one JSON file. Each change
 * takes the lock, records the call, alters items_ and rewrites the whole file through save(). The
 * completion runs after the lock is released but before the method returns, with a null string for
 * success or the text of the write error. startAfresh() goes the other way and fills the list from
 * the file.
 */
#include "kit/services/SearchIndex.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>

namespace kit {

SearchIndex &SearchIndex::defaultIndex()
{
    static SearchIndex index;
    return index;
}

QString SearchIndex::indexPath() { return AppPaths::libraryDirectory() + QStringLiteral("/SearchIndex/index.json"); }

// Clears first, so a missing or unreadable file leaves an empty list rather than the earlier
// items.
void SearchIndex::startAfresh()
{
    items_.clear();
    const auto stored = StoredFile::readJsonObject(indexPath(), "kit::SearchIndex", "starting with an empty index");
    if (!stored)
        return;
    // Missing keys turn into empty strings and maps, so an incomplete entry is loaded with blanks
    // instead of being skipped.
    for (const QVariant &entry : stored->toVariantMap().value(QStringLiteral("items")).toList()) {
        const QVariantMap map = entry.toMap();
        items_ << SearchableItem{map.value(QStringLiteral("uniqueIdentifier")).toString(),
                                 map.value(QStringLiteral("domainIdentifier")).toString(),
                                 SearchableItemAttributeSet::fromVariantMap(map.value(QStringLiteral("attributes")).toMap())};
    }
}

// Callers hold the lock, as items_ is read here. A failed write does not undo the change: memory
// keeps the new list, and the next successful save writes it.
QString SearchIndex::save()
{
    QVariantList list;
    for (const SearchableItem &item : items_)
        list << QVariantMap{{QStringLiteral("uniqueIdentifier"), item.uniqueIdentifier},
                            {QStringLiteral("domainIdentifier"), item.domainIdentifier},
                            {QStringLiteral("attributes"), item.attributeSet.toVariantMap()}};
    // Creates the index's folder on the first save; later calls find it there.
    QDir().mkpath(QFileInfo(indexPath()).absolutePath());
    const QByteArray json = QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("items"), list}}).toJson();
    QString reason;
    if (StoredFile::write(indexPath(), json, &reason))
        return QString();
    const QString error = QStringLiteral("Cannot write the search index %1: %2").arg(indexPath(), reason);
    qWarning("kit::SearchIndex: %s", qPrintable(error));
    return error;
}

// Adds or replaces by uniqueIdentifier. With a and b stored, indexing a new b and c gives a, the
// new b in its old place, then c. If one call names an identifier twice, the later item wins.
void SearchIndex::indexSearchableItems(const QList<SearchableItem> &items, const Completion &completion)
{
    QString error;
    {
        Locker lock(*this);
        QStringList ids;
        for (const SearchableItem &item : items)
            ids << item.uniqueIdentifier;
        record(QStringLiteral("indexSearchableItems"), {ids});
        for (const SearchableItem &item : items) {
            auto same = std::find_if(items_.begin(), items_.end(),
                                     [&](const SearchableItem &old) { return old.uniqueIdentifier == item.uniqueIdentifier; });
            if (same != items_.end())
                *same = item;
            else
                items_ << item;
        }
        error = save();
    }
    if (completion)
        completion(error);
}

void SearchIndex::deleteSearchableItemsWithDomainIdentifiers(const QStringList &domains, const Completion &completion)
{
    QString error;
    {
        Locker lock(*this);
        record(QStringLiteral("deleteSearchableItemsWithDomainIdentifiers"), {domains});
        // A domain includes its subdomains ("a.b" also removes "a.b.c"), as the platform's index does.
        items_.removeIf([&](const SearchableItem &item) {
            return std::any_of(domains.begin(), domains.end(), [&](const QString &domain) {
                return item.domainIdentifier == domain || item.domainIdentifier.startsWith(domain + QLatin1Char('.'));
            });
        });
        error = save();
    }
    if (completion)
        completion(error);
}

void SearchIndex::deleteAllSearchableItems(const Completion &completion)
{
    QString error;
    {
        Locker lock(*this);
        record(QStringLiteral("deleteAllSearchableItems"));
        // The file is not deleted; the save that follows writes it with an empty list.
        items_.clear();
        error = save();
    }
    if (completion)
        completion(error);
}

// Returns a copy taken under the lock, so later changes to the index do not show in it.
QList<SearchableItem> SearchIndex::items() const
{
    Locker lock(*this);
    return items_;
}

} // namespace kit
