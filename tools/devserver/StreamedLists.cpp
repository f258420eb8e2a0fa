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
// Room for the members of a sync's log from the start.
constexpr qsizetype kMembersAtFirst = 16;

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
        if (!opensEmpty(']')) {
            for (;;) {
                skipSpace();
                if (at_ == end_)
                    return false;
                if (*at_ == '{') {
                    StreamedObject object;
                    if (!readFlatObject(&object))
                        return false;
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

    bool readFlatObject(StreamedObject *object)
    {
        object->members.reserve(kMembersAtFirst);
        if (opensEmpty('}'))
            return true;
        for (;;) {
            skipSpace();
            const std::optional<QLatin1String> name = plainName();
            if (!name)
                return false;
            for (const auto &member : std::as_const(object->members))
                if (member.first == *name)
                    return false; // a duplicate: QJsonDocument keeps one of them
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            skipSpace();
            std::optional<QJsonValue> value = flatValue();
            if (!value)
                return false;
            object->members.append({*name, std::move(*value)});
            if (const Next next = afterElement('}'); next != Next::Element)
                return next == Next::Closed;
        }
    }

    std::optional<QJsonValue> flatValue()
    {
        if (at_ == end_)
            return std::nullopt;
        if (*at_ == '"')
            return text();
        if (literal("null"))
            return QJsonValue(QJsonValue::Null);
        if (literal("true"))
            return QJsonValue(true);
        if (literal("false"))
            return QJsonValue(false);
        return number();
    }

    // A number of JSON's own form: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. A whole one that a
    // qint64 holds is kept as one, any other as a double, as QJsonDocument keeps them.
    std::optional<QJsonValue> number()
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
        if (whole) {
            qint64 integer = 0;
            const auto parsed = std::from_chars(start, c, integer);
            if (parsed.ec == std::errc() && parsed.ptr == c)
                return QJsonValue(integer);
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
        return QJsonValue(real);
    }

    // A text of UTF-8 with at most the short escapes and \u of a character outside the surrogates.
    std::optional<QJsonValue> text()
    {
        const char *start = ++at_;
        bool escaped = false;
        while (at_ != end_ && *at_ != '"') {
            const auto c = uchar(*at_);
            if (c < 0x20)
                return std::nullopt;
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
        std::optional<QString> decoded = escaped ? unescaped(bytes) : utf8(bytes);
        if (!decoded)
            return std::nullopt;
        return QJsonValue(*decoded);
    }

    static std::optional<QString> utf8(QByteArrayView bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text.isNull() ? QString(QLatin1String("")) : text;
    }

    static std::optional<QString> unescaped(QByteArrayView bytes)
    {
        QByteArray plain;
        plain.reserve(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c != '\\') {
                plain.append(c);
                continue;
            }
            const char kind = bytes.at(++i);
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
        return utf8(plain);
    }

    const char *const text_;
    const char *at_ = text_;
    const char *const end_;
    const QLatin1String listName_;
    QVarLengthArray<Step, 16> path_;
};

} // namespace

QJsonValue StreamedObject::value(const QString &name) const
{
    for (const auto &member : members)
        if (member.first == name)
            return member.second;
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject StreamedObject::toObject() const
{
    QJsonObject object;
    for (const auto &member : members)
        object.insert(member.first, member.second);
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
