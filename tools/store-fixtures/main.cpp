// Writes the encrypted fixture databases of the store into a folder:
//   store-fixtures <folder>
// appDataCrypt.sqlite (content), userDataCrypt.sqlite (user template) and crypted.sqlite (the
// database of the oldest versions), all keyed with the app's passphrase.

#include "store/StoreFixtures.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: store-fixtures <folder>\n");
        return 2;
    }
    QString error;
    if (!StoreFixtures::writeAll(args.at(1), &error)) {
        std::fprintf(stderr, "store-fixtures: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("wrote fixture databases to %s\n", qPrintable(args.at(1)));
    return 0;
}
