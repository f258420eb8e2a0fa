#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <concepts>
#include <functional>
#include <ranges>
#include <type_traits>
#include <utility>

// Operations on arrays used all over the app: columns of database rows, "IN" lists for queries,
// shuffled answer tokens. Stateless.
namespace IOUtilities {

// Every random draw of the exercises (shuffled tokens, the distractor word, the missing word) comes
// from here. Tests fix the draws with a source that answers a whole number below `bound`; a value
// outside 0..bound-1 counts as 0. An empty source goes back to the shared generator.
using RandomSource = std::function<qsizetype(qsizetype bound)>;
void setRandomSource(RandomSource source);
// A uniform, unbiased random whole number below bound (bound > 0); 0 for a smaller bound.
qsizetype getRandomNumberBelow(qsizetype bound);

namespace detail {
inline qsizetype randomBelow(qsizetype n) { return getRandomNumberBelow(n); }
QString describe(const QVariant &value);
inline QString describe(const QString &value) { return value; }
template <class T>
    requires std::is_arithmetic_v<T>
QString describe(T value)
{
    return QString::number(value);
}
} // namespace detail

// In place, Fisher-Yates from the front; fewer than two elements stay as they are.
template <class T>
void shuffle(QList<T> &array)
{
    const qsizetype n = array.size();
    for (qsizetype i = 0; n > 1 && i < n; ++i)
        array.swapItemsAt(i, i + detail::randomBelow(n - i));
}

template <class T>
QList<T> getShuffledCopy(const QList<T> &array)
{
    QList<T> copy = array;
    shuffle(copy);
    return copy;
}

// The elements that are a T or derive from it, in order: filterClass<Label>(subviews).
template <class T, class U>
QList<T *> filterClass(const QList<U *> &array)
{
    QList<T *> matching;
    for (U *element : array)
        if (auto *cast = dynamic_cast<T *>(element))
            matching.append(cast);
    return matching;
}

template <class T, class Fn>
void forEach(const QList<T> &array, Fn &&block)
{
    for (const T &element : array)
        block(element);
}

// Each row's value under the key, in order. Elements that are no map are skipped, and so are maps
// without the key (callers never pass those).
QVariantList getColumnOfMatrix(const QVariantList &array, const QString &key);
template <class Map>
QList<typename Map::mapped_type> getColumnOfMatrix(const QList<Map> &rows, const QString &key)
{
    QList<typename Map::mapped_type> column;
    for (const Map &row : rows)
        if (row.contains(key))
            column.append(row.value(key));
    return column;
}

// result[row[keyName]] = row[valueName] for every map of the array; a later row replaces an earlier
// one, and a row without the value name removes its key. Maps without the key name are skipped.
QVariantMap getDictionaryWithKey(const QVariantList &array, const QString &keyName, const QString &valueName);

// "(" + the elements joined with ", " + ")"; an empty array gives "()". Builds "IN" lists.
template <class T>
QString componentsEnclosedInParens(const QList<T> &array)
{
    QStringList parts;
    parts.reserve(array.size());
    for (const T &element : array)
        parts.append(detail::describe(element));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

template <class T>
QList<T> arrayWithValue(const T &value, qsizetype capacity)
{
    return QList<T>(std::max<qsizetype>(capacity, 0), value);
}

// Does nothing on an empty array.
template <class T>
void removeFirstObject(QList<T> &array)
{
    if (!array.isEmpty())
        array.removeFirst();
}

// Appends, in order, the elements of other that equal nothing already in the array; repeats
// within other are all appended.
template <class T>
void addUniqueObjectsFromArray(QList<T> &array, const QList<T> &other)
{
    const qsizetype existing = array.size();
    for (const T &element : other)
        if (!std::any_of(array.cbegin(), array.cbegin() + existing, [&](const T &e) { return e == element; }))
            array.append(element);
}

// One permutation for parallel arrays (the tokens of an answer and their phonetic tokens): the
// first m elements of every array, m the shortest length, are permuted alike; the rest stay.
template <class T>
void shuffleChilds(QList<QList<T>> &arrays)
{
    if (arrays.isEmpty())
        return;
    qsizetype m = arrays.first().size();
    for (const QList<T> &child : arrays)
        m = std::min(m, child.size());
    for (qsizetype i = 0; i < m; ++i) {
        const qsizetype k = detail::randomBelow(m - i);
        for (QList<T> &child : arrays)
            child.swapItemsAt(i, i + k);
    }
}
// The same for arrays held in variants; when any element is no list, nothing changes.
void shuffleChilds(QVariantList &arrays);

} // namespace IOUtilities
