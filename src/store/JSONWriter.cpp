#include "store/JSONWriter.h"

#include "kit/foundation/Check.h"

#include <QCborValue>
#include <QLocale>
#include <charconv>
#include <cmath>

namespace {

// QJsonValue keeps a whole number up to 2^53 as an integer, written in digits.
constexpr double kLargestExactWhole = 9007199254740992.0;

char lowerHexDigit(uint digit) { return char(digit < 10 ? '0' + digit : 'a' + digit - 10); }

void appendUnicodeEscape(QByteArray &out, char16_t unit)
{
    const char escape[6] = {'\\', 'u', lowerHexDigit((unit >> 12) & 0xf), lowerHexDigit((unit >> 8) & 0xf), lowerHexDigit((unit >> 4) & 0xf),
                            lowerHexDigit(unit & 0xf)};
    out.append(escape, 6);
}

// Whether an ASCII character goes into a JSON string as it is.
bool plainAscii(char16_t unit) { return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\'; }

// Room for `bytes` more at the end. Growing to twice the capacity: a reserve of exactly what comes
// next, made before each of thousands of texts once the room ran out, copied the whole body each
// time (a 2 MB request).
void makeRoom(QByteArray &out, qsizetype bytes)
{
    const qsizetype needed = out.size() + bytes;
    if (needed > out.capacity())
        out.reserve(qMax(needed, 2 * out.capacity()));
}

void appendEscapedString(QByteArray &out, QStringView text)
{
    makeRoom(out, text.size() + 2);
    out.append('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        // Runs of plain ASCII go in one append.
        const char16_t *run = at;
        while (run != end && plainAscii(*run))
            ++run;
        if (run != at) {
            const qsizetype start = out.size();
            out.resize(start + (run - at));
            char *into = out.data() + start;
            for (const char16_t *c = at; c != run; ++c)
                *into++ = char(*c);
            at = run;
            continue;
        }
        const char16_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': out.append("\\\"", 2); break;
            case u'\\': out.append("\\\\", 2); break;
            case u'\b': out.append("\\b", 2); break;
            case u'\f': out.append("\\f", 2); break;
            case u'\n': out.append("\\n", 2); break;
            case u'\r': out.append("\\r", 2); break;
            case u'\t': out.append("\\t", 2); break;
            default: appendUnicodeEscape(out, unit); // the other control characters
            }
        } else if (unit < 0x800) {
            out.append(char(0xc0 | (unit >> 6)));
            out.append(char(0x80 | (unit & 0x3f)));
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            out.append(char(0xf0 | (point >> 18)));
            out.append(char(0x80 | ((point >> 12) & 0x3f)));
            out.append(char(0x80 | ((point >> 6) & 0x3f)));
            out.append(char(0x80 | (point & 0x3f)));
        } else if (QChar::isSurrogate(unit)) {
            appendUnicodeEscape(out, unit); // half a pair is no UTF-8
        } else {
            out.append(char(0xe0 | (unit >> 12)));
            out.append(char(0x80 | ((unit >> 6) & 0x3f)));
            out.append(char(0x80 | (unit & 0x3f)));
        }
    }
    out.append('"');
}

void appendInteger(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr - digits);
}

// A double QJsonValue holds as a double (not as an integer): the fewest digits that read back
// the same, in the shorter of the plain and the exponent form (the plain one when both are as
// long), as QByteArray::number(value, 'g', QLocale::FloatingPointShortest) writes it. The standard
// library writes every such number alike without a string of its own, except zero (no sign in
// Qt's form) and whole numbers beyond 2^53 (Qt pads the shortest digits with zeros).
void appendDouble(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out.append("null"); // JSON has no infinity and no NaN
        return;
    }
    if (value == 0 || (std::trunc(value) == value && std::fabs(value) >= kLargestExactWhole)) {
        out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
        return;
    }
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr - digits);
}

} // namespace

void JSONWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (written_.back())
        out_.append(',');
    written_.back() = true;
}

void JSONWriter::open(char bracket)
{
    beforeValue();
    out_.append(bracket);
    written_.append(false);
}

void JSONWriter::close(char bracket)
{
    KIT_CHECK(written_.size() > 1, return);
    written_.removeLast();
    out_.append(bracket);
}

void JSONWriter::beginObject() { open('{'); }
void JSONWriter::endObject() { close('}'); }
void JSONWriter::beginArray() { open('['); }
void JSONWriter::endArray() { close(']'); }

void JSONWriter::key(QStringView name)
{
    beforeValue();
    appendEscapedString(out_, name);
    out_.append(':');
    afterKey_ = true;
}

QByteArray JSONWriter::keyText(QStringView name)
{
    QByteArray text;
    appendEscapedString(text, name);
    text.append(':');
    return text;
}

void JSONWriter::writtenKey(QByteArrayView text)
{
    beforeValue();
    out_.append(text);
    afterKey_ = true;
}

void JSONWriter::null()
{
    beforeValue();
    out_.append("null");
}

void JSONWriter::boolean(bool value)
{
    beforeValue();
    out_.append(value ? "true" : "false");
}

void JSONWriter::integer(qint64 value)
{
    beforeValue();
    appendInteger(out_, value);
}

void JSONWriter::number(double value)
{
    beforeValue();
    if (std::trunc(value) == value && std::fabs(value) <= kLargestExactWhole)
        appendInteger(out_, qint64(value));
    else
        appendDouble(out_, value);
}

void JSONWriter::string(QStringView text)
{
    beforeValue();
    appendEscapedString(out_, text);
}

void JSONWriter::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        null();
        return;
    case QJsonValue::Bool:
        boolean(value.toBool());
        return;
    case QJsonValue::Double: {
        // Held as an integer (every whole number up to 2^53, and larger ones made from integers)
        // or as a double: each is written as QJsonDocument writes it.
        const QCborValue held = QCborValue::fromJsonValue(value);
        beforeValue();
        if (held.isInteger())
            appendInteger(out_, held.toInteger());
        else
            appendDouble(out_, held.toDouble());
        return;
    }
    case QJsonValue::String:
        string(value.toString());
        return;
    case QJsonValue::Array:
        this->value(value.toArray());
        return;
    case QJsonValue::Object:
        this->value(value.toObject());
        return;
    }
}

void JSONWriter::value(const QJsonObject &object)
{
    beginObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        key(it.key());
        value(it.value());
    }
    endObject();
}

void JSONWriter::value(const QJsonArray &array)
{
    beginArray();
    for (const QJsonValue &entry : array)
        value(entry);
    endArray();
}

JSONWriter::Mark JSONWriter::mark() const { return Mark{out_.size(), written_.size(), written_.back(), afterKey_}; }

void JSONWriter::rewind(const Mark &mark)
{
    KIT_CHECK(mark.depth > 0 && mark.depth <= written_.size() && mark.size <= out_.size(), return);
    out_.truncate(mark.size);
    written_.resize(mark.depth);
    written_.back() = mark.written;
    afterKey_ = mark.afterKey;
}

void JSONWriter::reserve(qsizetype bytes) { out_.reserve(out_.size() + bytes); }

QByteArray JSONWriter::take()
{
    QByteArray text = std::move(out_);
    out_.clear();
    written_.clear();
    written_.append(false);
    afterKey_ = false;
    return text;
}
