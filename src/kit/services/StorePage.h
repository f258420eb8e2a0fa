#pragma once

#include <QString>
#include <QUrl>

namespace kit {

// The app's page in a store: its address comes from the app property "StorePageURL" ("%1" is the
// store id) and it opens through the URL opener.
class StorePage
{
public:
    static QUrl urlForProduct(const QString &storeId);
    // Returns whether the page was opened.
    static bool open(const QString &storeId);
};

} // namespace kit
