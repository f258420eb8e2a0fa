/*
 * Supplies the random draws, the lookups on rows held in variants and the variant form of the
 * parallel shuffle. Draws go through one replaceable source shared by the whole process, so the
 * shuffling templates in the header follow whatever source is set. Elements of an unsuitable type
 * are skipped by the lookups, whereas the shuffle gives up on the whole array.
 */
#include "toolkit/foundation/ArrayIOUtilities.h"

#include <QRandomGenerator>
#include <random>

namespace IOUtilities {

namespace {
RandomSource &randomSource()
{
    // Created on first use, so it is ready even when called during static initialisation.
    static RandomSource source;
    return source;
}
} // namespace

void setRandomSource(RandomSource source) { randomSource() = std::move(source); }

qsizetype getRandomNumberBelow(qsizetype bound)
{
    // A single candidate needs no draw, so the source is not asked: shuffling three elements asks
    // it twice, with bounds 3 and 2.
    if (bound <= 1)
        return 0;
    if (const RandomSource &source = randomSource()) {
        const qsizetype value = source(bound);
        return value >= 0 && value < bound ? value : 0;
    }
    // The distribution rejects out-of-range draws, so every value is equally likely.
    std::uniform_int_distribution<qsizetype> distribution(0, bound - 1);
    return distribution(*QRandomGenerator::global());
}

QString detail::describe(const QVariant &value) { return value.toString(); }

QVariantList getColumnOfMatrix(const QVariantList &array, const QString &key)
{
    QVariantList column;
    for (const QVariant &element : array) {
        if (element.typeId() == QMetaType::QVariantMap) {
            const QVariantMap row = element.toMap();
            if (row.contains(key))
                column.append(row.value(key));
        } else if (element.typeId() == QMetaType::QVariantHash) {
            const QVariantHash row = element.toHash();
            if (row.contains(key))
                column.append(row.value(key));
        }
    }
    return column;
}

QVariantMap getDictionaryWithKey(const QVariantList &array, const QString &keyName, const QString &valueName)
{
    QVariantMap dictionary;
    for (const QVariant &element : array) {
        if (element.typeId() != QMetaType::QVariantMap && element.typeId() != QMetaType::QVariantHash)
            continue;
        // toMap() also converts a hash, so both kinds of row share the code below.
        const QVariantMap row = element.toMap();
        if (!row.contains(keyName))
            continue;
        const QString key = row.value(keyName).toString();
        // Rows {id: 1, name: "a"} and then {id: 1} leave no entry for "1".
        if (row.contains(valueName))
            dictionary.insert(key, row.value(valueName));
        else
            dictionary.remove(key);
    }
    return dictionary;
}

void shuffleChilds(QVariantList &arrays)
{
    // Works on copies, so a non-list element found late in the loop leaves the caller's array
    // unchanged.
    QList<QVariantList> children;
    for (const QVariant &element : arrays) {
        if (element.typeId() != QMetaType::QVariantList && element.typeId() != QMetaType::QStringList)
            return;
        children.append(element.toList());
    }
    shuffleChilds(children);
    for (qsizetype i = 0; i < arrays.size(); ++i) {
        // Each element gets back the list type it came with, so a string list does not turn into a
        // variant list.
        if (arrays.at(i).typeId() == QMetaType::QStringList) {
            QStringList strings;
            for (const QVariant &item : children.at(i))
                strings.append(item.toString());
            arrays[i] = strings;
        } else {
            arrays[i] = children.at(i);
        }
    }
}

} // namespace IOUtilities
