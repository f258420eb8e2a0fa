/*
 * Converts loosely typed values between rows or JSON and record fields. read() and write() choose
 * a rule by transformer and share the helpers above them, so texts, numbers and absent values are
 * interpreted alike in both directions. The streaming write() handles plain and numeric kinds
 * directly and passes the rest through the QJsonValue version, which keeps the two outputs in
 * step. The language name provider is the one piece of shared state, guarded by a mutex.
 */
#include "store/FieldTransformers.h"

#include "store/JSONWriter.h"
#include "store/schema/SQLRow.h"

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QTimeZone>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace FieldTransformers {

namespace {

// Guards gLanguageShortDesc, which one thread may replace while another is writing a record.
QMutex gProviderLock;
std::function<QString(int)> gLanguageShortDesc;

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }
bool isAbsent(const QVariant &value) { return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr; }
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A text's boolean reading: after spaces and an optional sign and zeros, "Y", "y", "T", "t" or a
// digit 1-9 is YES.
bool textBool(const QString &text)
{
    // "-007" is true, since sign and zeros are skipped and 7 remains; "true" passes by its first
    // letter; "000" runs out of characters and is false.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

double numberOf(const QVariant &value)
{
    return isText(value) ? leadingDouble(value.toString()) : value.toDouble();
}

// The integer reading of a value; one outside the 64-bit range is passed on unchanged, so the
// field it is meant for refuses it.
QVariant integerOrAsIs(const QVariant &value)
{
    const std::optional<qint64> number = integerValue(value);
    return number ? QVariant(*number) : value;
}

double twoDecimals(double value)
{
    // Halves round away from zero: 0.125 becomes 12.5, then 13, then 0.13. The steps run in float,
    // so the result is the float nearest 0.13 widened to double, not the double 0.13 itself.
    const float scaled = float(value) * 100.0f;
    return double(std::round(scaled) / 100.0f);
}

QJsonValue plain(const QVariant &value)
{
    if (isAbsent(value))
        return QJsonValue(QJsonValue::Null);
    // A flag under the plain rule becomes 1 or 0; true and false come from the Boolean
    // transformer.
    if (value.typeId() == QMetaType::Bool)
        return QJsonValue(value.toBool() ? 1 : 0);
    return QJsonValue::fromVariant(value);
}

// plain() written straight into a request: the kinds of value records hold, then any other.
void writePlain(JSONWriter &writer, const QVariant &value)
{
    if (isAbsent(value)) {
        writer.null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        writer.integer(value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        writer.integer(value.toLongLong());
        return;
    case QMetaType::Double:
        writer.number(value.toDouble());
        return;
    case QMetaType::QString:
        // Reads the QString inside the variant without making a copy; the cast is valid because
        // the case has already established the type.
        writer.string(*static_cast<const QString *>(value.constData()));
        return;
    default:
        writer.value(QJsonValue::fromVariant(value));
    }
}

} // namespace

qint64 leadingInteger(const QString &text)
{
    // Characters outside Latin-1 turn into question marks, which end the number. Unlike
    // integerValue(), this reports no overflow: strtoll stops at the nearest 64-bit limit.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtoll(bytes.constData(), nullptr, 10);
}

std::optional<qint64> integerValue(const QVariant &value)
{
    if (isText(value)) {
        const QByteArray bytes = value.toString().trimmed().toLatin1();
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number look out of range. "99999999999999999999" gives no value, while "abc"
        // gives 0.
        errno = 0;
        const long long number = std::strtoll(bytes.constData(), nullptr, 10);
        if (errno == ERANGE)
            return std::nullopt;
        return qint64(number);
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Both bounds are powers of two, so exact as doubles; NaN fails both comparisons.
        const double number = value.toDouble();
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::ULongLong:
        // The upper half of the unsigned range has no signed counterpart and would come out
        // negative from the cast.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value.toULongLong());
    default:
        return value.toLongLong();
    }
}

double leadingDouble(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

void setLanguageShortDescProvider(std::function<QString(int)> provider)
{
    QMutexLocker lock(&gProviderLock);
    gLanguageShortDesc = std::move(provider);
}

QVariant read(FieldTransformer transformer, const QVariant &value)
{
    switch (transformer) {
    case FieldTransformer::Default:
        if (isAbsent(value))
            return {};
        // Row texts can spell out a missing value; both spellings become an invalid QVariant, as a
        // real null does.
        if (isText(value) && (value.toString() == sqlNullText() || value.toString() == QLatin1String("(null)")))
            return {};
        return value;
    case FieldTransformer::Integer:
        if (isAbsent(value))
            return QVariant(qint64(0));
        return integerOrAsIs(value);
    case FieldTransformer::Boolean:
        if (isText(value))
            return QVariant(textBool(value.toString()));
        if (isNumber(value))
            return QVariant(value.toDouble() != 0);
        // Absent values land here too and stay absent, whereas Integer and Double turn them into
        // zero.
        return value;
    case FieldTransformer::Double:
        return QVariant(twoDecimals(isAbsent(value) ? 0.0 : numberOf(value)));
    case FieldTransformer::LanguageName:
    case FieldTransformer::DateTime:
        return value;
    case FieldTransformer::Difficulty: {
        if (isAbsent(value))
            return QVariant(qint64(1));
        const QVariant level = integerOrAsIs(value);
        // Level 0 is stored as 1, so "0" and "abc" both give 1 and "3" gives 3. The type test
        // comes first because an out-of-range value is still in its original type and must pass
        // through untouched.
        return level.typeId() == QMetaType::LongLong && level.toLongLong() == 0 ? QVariant(qint64(1)) : level;
    }
    }
    return value;
}

QJsonValue write(FieldTransformer transformer, const QVariant &value)
{
    switch (transformer) {
    case FieldTransformer::Default:
    case FieldTransformer::Integer:
        return plain(value);
    case FieldTransformer::Boolean:
        if (isText(value))
            return QJsonValue(textBool(value.toString()));
        if (isNumber(value))
            return QJsonValue(value.toDouble() != 0);
        return plain(value);
    case FieldTransformer::Double:
        return QJsonValue(twoDecimals(isAbsent(value) ? 0.0 : numberOf(value)));
    case FieldTransformer::LanguageName: {
        // An id no int holds names no language.
        const qint64 number = isAbsent(value) ? 0 : integerValue(value).value_or(0);
        const int id = number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max() ? 0 : int(number);
        // The lock stays held while the provider runs. A provider that sets a new provider or
        // writes a LanguageName field itself would deadlock.
        QMutexLocker lock(&gProviderLock);
        if (gLanguageShortDesc) {
            const QString name = gLanguageShortDesc(id);
            // A null name is written as JSON null, while an empty but non-null one stays a string.
            return name.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
        }
        return QJsonValue(id);
    }
    case FieldTransformer::DateTime: {
        if (!isNumber(value) && !isText(value))
            return plain(value);
        // The value counts seconds since 1970, with fractions kept to the millisecond: 86400.5
        // becomes 86400500 and prints as "1970-01-02 00:00:00". UTC and the fixed English locale
        // make the text independent of the machine's settings.
        const auto msecs = qint64(std::llround(numberOf(value) * 1000.0));
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        return QJsonValue(QLocale(QStringLiteral("en")).toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case FieldTransformer::Difficulty: {
        // Absent counts as 0 and so is written as 1, matching read(); a number beyond 64 bits is
        // written by the plain rule instead.
        const std::optional<qint64> level = isAbsent(value) ? std::optional<qint64>(0) : integerValue(value);
        if (!level)
            return plain(value);
        return QJsonValue(*level == 0 ? qint64(1) : *level);
    }
    }
    return plain(value);
}

void write(JSONWriter &writer, FieldTransformer transformer, const QVariant &value)
{
    switch (transformer) {
    case FieldTransformer::Default:
    case FieldTransformer::Integer:
        writePlain(writer, value);
        return;
    case FieldTransformer::Double:
        writer.number(twoDecimals(isAbsent(value) ? 0.0 : numberOf(value)));
        return;
    default:
        // Boolean, LanguageName, DateTime and Difficulty take this route, so a change to their
        // rules in the version above applies here as well.
        writer.value(write(transformer, value));
    }
}

} // namespace FieldTransformers
