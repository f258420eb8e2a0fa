#include "devserver/StreamedLists.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace devserver {

namespace {

// Deeper bodies are left to QJsonDocument, which has its own limit.
constexpr int kDeepestSkim = 256;
// The members of a list's objects are held in blocks of about 48 KB, each filled object after
// object: one allocation per block, not per object, and small enough to come from (and go back to)
// the heap's memory already in use instead of fresh pages mapped for each request.
constexpr qsizetype kBlockMembers = 1024;
constexpr qsizetype kRoomForAnObject = 64;

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<QString> utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A text's bytes between the quotes with at most the short escapes and \u of a character outside
// the surrogates undone, as UTF-8; no value for anything else.
std::optional<QString> unescapedText(QByteArrayView bytes)
{
    QByteArray plain;
    plain.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\\') {
            plain.append(c);
            continue;
        }
        if (++i == bytes.size())
            return std::nullopt;
        const char kind = bytes.at(i);
        switch (kind) {
        case '"': plain.append('"'); break;
        case '\\': plain.append('\\'); break;
        case '/': plain.append('/'); break;
        case 'b': plain.append('\b'); break;
        case 'f': plain.append('\f'); break;
        case 'n': plain.append('\n'); break;
        case 'r': plain.append('\r'); break;
        case 't': plain.append('\t'); break;
        case 'u': {
            if (i + 4 >= bytes.size())
                return std::nullopt;
            uint unit = 0;
            const auto parsed = std::from_chars(bytes.data() + i + 1, bytes.data() + i + 5, unit, 16);
            if (parsed.ec != std::errc() || parsed.ptr != bytes.data() + i + 5 || QChar::isSurrogate(char32_t(unit)))
                return std::nullopt;
            plain.append(QString(QChar(char16_t(unit))).toUtf8());
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return utf8Text(plain);
}

// The text of a streamed text value; its bytes were checked when the body was read.
QString streamedText(const StreamedValue &value)
{
    if (value.plainText)
        return value.textSize == 0 ? QString(QLatin1String("")) : QString(value.text());
    const QByteArrayView bytes(value.textBytes, value.textSize);
    return (bytes.contains('\\') ? unescapedText(bytes) : utf8Text(bytes)).value_or(QString());
}

// One pass over the body: finds the arrays named as the streamed lists, reads each into its
// entries, and notes where it lies so the rest can be read without it.
class BodySkimmer
{
public:
    BodySkimmer(const QByteArray &body, QLatin1String listName)
        : text_(body.constData())
        , end_(body.constData() + body.size())
        , listName_(listName)
    {
    }

    bool skim()
    {
        skipSpace();
        if (at_ == end_ || *at_ != '{' || !skimValue(0))
            return false;
        skipSpace();
        return at_ == end_;
    }

    struct Span
    {
        qsizetype start;
        qsizetype end;
    };
    QList<Span> spans;
    QHash<QString, QList<std::optional<StreamedObject>>> lists;

private:
    // A step of the path to the value being read: a member name, or an index in a list.
    struct Step
    {
        QLatin1String name;
        qsizetype index = -1;
    };

    void skipSpace()
    {
        while (at_ != end_ && isJsonSpace(*at_))
            ++at_;
    }

    // Steps past an object's or a list's opening bracket; true when `closer` follows at once (an
    // empty one, stepped past too).
    bool opensEmpty(char closer)
    {
        ++at_;
        skipSpace();
        if (at_ == end_ || *at_ != closer)
            return false;
        ++at_;
        return true;
    }

    // What follows an element of an object or a list: a comma and the next element, `closer` (the
    // end, stepped past), or anything else (broken input).
    enum class Next { Element, Closed, Broken };
    Next afterElement(char closer)
    {
        skipSpace();
        if (at_ == end_)
            return Next::Broken;
        if (*at_ == closer) {
            ++at_;
            return Next::Closed;
        }
        if (*at_ != ',')
            return Next::Broken;
        ++at_;
        return Next::Element;
    }

    bool skimValue(int depth)
    {
        if (at_ == end_ || depth > kDeepestSkim)
            return false;
        switch (*at_) {
        case '{': return skimObject(depth);
        case '[': return skimArray(depth);
        case '"': return skipString().has_value();
        default:
            // A number or a literal: QJsonDocument checks it when it reads the rest.
            while (at_ != end_ && *at_ != ',' && *at_ != '}' && *at_ != ']' && !isJsonSpace(*at_))
                ++at_;
            return true;
        }
    }

    bool skimObject(int depth)
    {
        if (opensEmpty('}'))
            return true;
        for (;;) {
            skipSpace();
            const std::optional<QLatin1String> name = plainName();
            if (!name)
                return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            skipSpace();
            path_.append(Step{*name});
            const bool read = *name == listName_ && at_ != end_ && *at_ == '[' ? readList() : skimValue(depth + 1);
            path_.removeLast();
            if (!read)
                return false;
            if (const Next next = afterElement('}'); next != Next::Element)
                return next == Next::Closed;
        }
    }

    bool skimArray(int depth)
    {
        if (opensEmpty(']'))
            return true;
        for (qsizetype index = 0;; ++index) {
            skipSpace();
            path_.append(Step{QLatin1String(), index});
            const bool read = skimValue(depth + 1);
            path_.removeLast();
            if (!read)
                return false;
            if (const Next next = afterElement(']'); next != Next::Element)
                return next == Next::Closed;
        }
    }

    // A string skipped; its bytes between the quotes (escapes as they are).
    std::optional<QLatin1String> skipString()
    {
        const char *start = ++at_;
        while (at_ != end_ && *at_ != '"') {
            if (*at_ == '\\' && ++at_ == end_)
                return std::nullopt;
            ++at_;
        }
        if (at_ == end_)
            return std::nullopt;
        const QLatin1String bytes(start, at_ - start);
        ++at_;
        return bytes;
    }

    // A member name of plain printable ASCII: no escape to undo, the same text as a QString.
    std::optional<QLatin1String> plainName()
    {
        if (at_ == end_ || *at_ != '"')
            return std::nullopt;
        const std::optional<QLatin1String> name = skipString();
        if (!name)
            return std::nullopt;
        for (char c : *name)
            if (c < 0x20 || c > 0x7e || c == '\\')
                return std::nullopt;
        return name;
    }

    // The path of the value being read, as Fields writes it.
    QString pathText() const
    {
        QString path;
        for (const Step &step : path_) {
            if (step.index >= 0) {
                path += QStringLiteral("[%1]").arg(step.index);
                continue;
            }
            if (!path.isEmpty())
                path += QLatin1Char('.');
            path += step.name;
        }
        return path;
    }

    bool readList()
    {
        const QString path = pathText();
        if (lists.contains(path))
            return false; // a second list of one path: the object keeps only one of them
        const qsizetype start = at_ - text_;
        QList<std::optional<StreamedObject>> entries;
        std::shared_ptr<QList<StreamedObject::Member>> block;
        if (!opensEmpty(']')) {
            for (;;) {
                skipSpace();
                if (at_ == end_)
                    return false;
                if (*at_ == '{') {
                    // An object's members lie in one block: a larger object grows its block.
                    if (!block || block->capacity() - block->size() < kRoomForAnObject) {
                        block = std::make_shared<QList<StreamedObject::Member>>();
                        block->reserve(kBlockMembers);
                    }
                    StreamedObject object;
                    object.storage = block;
                    object.first = block->size();
                    if (!readFlatObject(*block, object.first))
                        return false;
                    object.count = block->size() - object.first;
                    entries.append(std::move(object));
                } else if (literal("null")) {
                    entries.append(std::nullopt);
                } else {
                    return false;
                }
                if (const Next next = afterElement(']'); next != Next::Element) {
                    if (next == Next::Broken)
                        return false;
                    break;
                }
            }
        }
        spans.append(Span{start, at_ - text_});
        lists.insert(path, std::move(entries));
        return true;
    }

    bool literal(const char *word)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (end_ - at_ < length || qstrncmp(at_, word, size_t(length)) != 0)
            return false;
        const char *after = at_ + length;
        if (after != end_ && *after != ',' && *after != '}' && *after != ']' && !isJsonSpace(*after))
            return false;
        at_ = after;
        return true;
    }

    // The object's members appended to `members`, whose first `first` belong to the objects before.
    bool readFlatObject(QList<StreamedObject::Member> &members, qsizetype first)
    {
        if (opensEmpty('}'))
            return true;
        for (;;) {
            skipSpace();
            const std::optional<QLatin1String> name = plainName();
            if (!name)
                return false;
            for (qsizetype i = first; i < members.size(); ++i)
                if (members.at(i).first == *name)
                    return false; // a duplicate: QJsonDocument keeps one of them
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            skipSpace();
            std::optional<StreamedValue> value = flatValue();
            if (!value)
                return false;
            members.append({*name, *value});
            if (const Next next = afterElement('}'); next != Next::Element)
                return next == Next::Closed;
        }
    }

    std::optional<StreamedValue> flatValue()
    {
        if (at_ == end_)
            return std::nullopt;
        if (*at_ == '"')
            return text();
        StreamedValue value;
        if (literal("null"))
            return value;
        if (literal("true")) {
            value.kind = StreamedValue::Kind::True;
            return value;
        }
        if (literal("false")) {
            value.kind = StreamedValue::Kind::False;
            return value;
        }
        return number();
    }

    // A number of JSON's own form: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. A whole one that a
    // qint64 holds is kept as one, any other as a double, as QJsonDocument keeps them.
    std::optional<StreamedValue> number()
    {
        const char *start = at_;
        const char *c = at_;
        if (c != end_ && *c == '-')
            ++c;
        if (c == end_ || *c < '0' || *c > '9')
            return std::nullopt;
        if (*c == '0')
            ++c;
        else
            while (c != end_ && *c >= '0' && *c <= '9')
                ++c;
        bool whole = true;
        if (c != end_ && *c == '.') {
            whole = false;
            const char *digits = ++c;
            while (c != end_ && *c >= '0' && *c <= '9')
                ++c;
            if (c == digits)
                return std::nullopt;
        }
        if (c != end_ && (*c == 'e' || *c == 'E')) {
            whole = false;
            ++c;
            if (c != end_ && (*c == '+' || *c == '-'))
                ++c;
            const char *digits = c;
            while (c != end_ && *c >= '0' && *c <= '9')
                ++c;
            if (c == digits)
                return std::nullopt;
        }
        if (c != end_ && *c != ',' && *c != '}' && *c != ']' && !isJsonSpace(*c))
            return std::nullopt;
        at_ = c;
        StreamedValue value;
        if (whole) {
            const auto parsed = std::from_chars(start, c, value.integer);
            if (parsed.ec == std::errc() && parsed.ptr == c) {
                value.kind = StreamedValue::Kind::Integer;
                return value;
            }
        }
        double real = 0;
        const auto parsed = std::from_chars(start, c, real);
        if (parsed.ec != std::errc() || parsed.ptr != c || !std::isfinite(real))
            return std::nullopt;
        // Too small for a normal double (QJsonDocument refuses what rounds to 0): left to it.
        if (std::fabs(real) < std::numeric_limits<double>::min()
            && std::any_of(start, std::find_if(start, c, [](char digit) { return digit == 'e' || digit == 'E'; }),
                           [](char digit) { return digit >= '1' && digit <= '9'; }))
            return std::nullopt;
        value.kind = StreamedValue::Kind::Real;
        value.real = real;
        return value;
    }

    // A text of UTF-8 with at most the short escapes and \u of a character outside the surrogates;
    // kept as its bytes, decoded only when it is read (a plain ASCII one needs no decoding).
    std::optional<StreamedValue> text()
    {
        const char *start = ++at_;
        bool escaped = false;
        bool ascii = true;
        while (at_ != end_ && *at_ != '"') {
            const auto c = uchar(*at_);
            if (c < 0x20)
                return std::nullopt;
            ascii = ascii && c < 0x80;
            if (c == '\\') {
                escaped = true;
                if (++at_ == end_)
                    return std::nullopt;
            }
            ++at_;
        }
        if (at_ == end_)
            return std::nullopt;
        const QByteArrayView bytes(start, at_ - start);
        ++at_;
        StreamedValue value;
        value.kind = StreamedValue::Kind::Text;
        if (bytes.size() > std::numeric_limits<int>::max())
            return std::nullopt; // left to QJsonDocument
        value.textBytes = bytes.data();
        value.textSize = int(bytes.size());
        value.plainText = ascii && !escaped;
        if (!value.plainText && !(escaped ? unescapedText(bytes) : utf8Text(bytes)))
            return std::nullopt;
        return value;
    }

    const char *const text_;
    const char *at_ = text_;
    const char *const end_;
    const QLatin1String listName_;
    QVarLengthArray<Step, 16> path_;
};

} // namespace

double StreamedValue::number() const
{
    switch (kind) {
    case Kind::Integer: return double(integer);
    case Kind::Real: return real;
    case Kind::True: return 1;
    default: return 0;
    }
}

QJsonValue StreamedValue::toJson() const
{
    switch (kind) {
    case Kind::Null: return QJsonValue(QJsonValue::Null);
    case Kind::False: return QJsonValue(false);
    case Kind::True: return QJsonValue(true);
    case Kind::Integer: return QJsonValue(integer);
    case Kind::Real: return QJsonValue(real);
    case Kind::Text: return QJsonValue(streamedText(*this));
    }
    return QJsonValue(QJsonValue::Undefined);
}

const StreamedValue *StreamedObject::find(QStringView name) const
{
    for (const Member *member = begin(); member != end(); ++member)
        if (member->first == name)
            return &member->second;
    return nullptr;
}

QJsonValue StreamedObject::value(const QString &name) const
{
    const StreamedValue *member = find(name);
    return member ? member->toJson() : QJsonValue(QJsonValue::Undefined);
}

QJsonObject StreamedObject::toObject() const
{
    QJsonObject object;
    for (const Member *member = begin(); member != end(); ++member)
        object.insert(member->first, member->second.toJson());
    return object;
}

std::optional<StreamedBody> readStreamedBody(const QByteArray &body, QLatin1String listName)
{
    // A body that does not name the list at all is not worth a pass.
    if (!body.contains(QByteArrayView(listName.data(), listName.size())))
        return std::nullopt;
    BodySkimmer skimmer(body, listName);
    if (!skimmer.skim() || skimmer.spans.isEmpty())
        return std::nullopt;
    // The rest: the body with each list taken out as an empty one.
    QByteArray rest;
    rest.reserve(body.size());
    qsizetype from = 0;
    for (const BodySkimmer::Span &span : std::as_const(skimmer.spans)) {
        rest.append(body.constData() + from, span.start - from);
        rest.append("[]");
        from = span.end;
    }
    rest.append(body.constData() + from, body.size() - from);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(rest, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return StreamedBody{body, document.object(), std::move(skimmer.lists)};
}

} // namespace devserver
