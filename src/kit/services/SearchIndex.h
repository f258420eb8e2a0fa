#pragma once

#include "kit/services/SearchableItem.h"
#include "kit/services/ServiceRecord.h"

#include <functional>

namespace kit {

// Search index stand-in: the items live in "Library/SearchIndex/index.json" in the data folder.
// Indexing replaces items with the same identifier; deleting by domain drops a domain's items.
// Completions run on the calling thread once the file is written, with a null error on success.
// Thread-safe (the app rebuilds its index on a background queue).
class SearchIndex : public ServiceRecord
{
public:
    using Completion = std::function<void(const QString &error)>;

    static SearchIndex &defaultIndex();

    void indexSearchableItems(const QList<SearchableItem> &items, const Completion &completion = {});
    void deleteSearchableItemsWithDomainIdentifiers(const QStringList &domains, const Completion &completion = {});
    void deleteAllSearchableItems(const Completion &completion = {});
    QList<SearchableItem> items() const;

    static QString indexPath();

private:
    SearchIndex() = default;
    void startAfresh() override;
    QString save();

    QList<SearchableItem> items_;
};

} // namespace kit
