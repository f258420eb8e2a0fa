/*
 * Turns the body of an account request into typed fields and gathers what is wrong with it by
 * path. readAccountBody chooses between a multipart reader, a streamed reader and the plain JSON
 * parser, and all three end in an AccountBody. Fields then wraps one object of it together with
 * its path, and its getters convert values or report to a BodyProblems that nested Fields share. A
 * getter that fails returns nothing and reading goes on, so the caller has to look at the
 * collected problems before it uses the result. Fields made from streamed objects only point at
 * them, so those objects must outlive the Fields.
 */
#include "devserver/AccountBodies.h"

#include <QRegularExpression>
#include <cmath>

namespace devserver {

namespace {

const QString kMissing = QStringLiteral("missing");
const QString kWrongType = QStringLiteral("wrong type");

// The number a JSON value holds: a number, a boolean, or numeric text ("14", " 2.5 "); nullopt
// when it holds none.
std::optional<double> numberIn(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

// Beyond 2^53 a double no longer holds every whole number; nothing the app sends comes near.
constexpr double kLargestWholeNumber = 9007199254740992.0;

// Drops the fraction toward zero: "14.9" gives 14, -2.5 gives -2 and true gives 1. The bound is
// checked before the cast, because casting a double outside the range of qint64 is undefined.
std::optional<qint64> wholeNumberIn(const QJsonValue &value)
{
    const std::optional<double> number = numberIn(value);
    if (!number || std::fabs(*number) > kLargestWholeNumber)
        return std::nullopt;
    return qint64(std::trunc(*number));
}

// The value of a form field placed at its bracketed name: "a[b][]" appends to the list b of the
// object a.
QJsonValue placed(const QJsonValue &into, QStringList segments, const QJsonValue &value)
{
    // The recursion uses up one segment per level and puts the value where the name ends. For
    // "a[b][]" with x it passes a, b and the empty segment and gives {"a":{"b":["x"]}}; the same
    // name with y then makes the list ["x","y"].
    if (segments.isEmpty())
        return value;
    const QString head = segments.takeFirst();
    if (head.isEmpty()) {
        // An empty segment starts a new element each time, so "a[][x]" and "a[][y]" give two
        // objects in the list, not one with both members.
        QJsonArray list = into.toArray();
        list.append(placed(QJsonValue(), segments, value));
        return list;
    }
    // Qt's JSON values are copies, so each level is rebuilt and returned for the level above to
    // store. A plain name sent twice keeps the last value; a value of another type in the way
    // counts as an empty object and is replaced.
    QJsonObject object = into.toObject();
    object.insert(head, placed(object.value(head), segments, value));
    return object;
}

// Splits "a[b][]" into "a", "b" and "", where the empty segment means append. Only closed brackets
// count, so "a[b" gives just "a".
QStringList nameSegments(const QString &name)
{
    const qsizetype open = name.indexOf(QLatin1Char('['));
    if (open < 0)
        return {name};
    QStringList segments{name.left(open)};
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
    for (const QRegularExpressionMatch &match : bracket.globalMatch(name, open))
        segments << match.captured(1);
    return segments;
}

// The name is compared in lower case, so callers must pass it in lower case; the value keeps its
// case. Each part is matched from its start, so asking for "name" does not find "filename". An
// absent parameter gives a null array, which readMultipart relies on to tell fields from files.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (!pair.toLower().startsWith(name + '='))
            continue;
        QByteArray value = pair.mid(name.size() + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

// Walks the body from delimiter to delimiter. One malformed part fails the whole body, so the
// caller does not get half of the fields.
std::optional<AccountBody> readMultipart(const QByteArray &body, const QByteArray &boundary, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<AccountBody> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (boundary.isEmpty())
        return fail(QStringLiteral("the multipart body names no boundary"));
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return fail(QStringLiteral("the multipart body holds no part"));
    AccountBody result;
    QJsonValue fields = QJsonObject();
    for (;;) {
        // At the top of each turn, at stands on the first dash of a delimiter. After the
        // delimiter, "--" ends the body and a line end opens another part.
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break;
        if (body.mid(at, 2) != "\r\n")
            return fail(QStringLiteral("a multipart delimiter is not followed by a line end"));
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        // If the blank line lies beyond the next delimiter, it belongs to a later part and this
        // one has no end to its headers.
        if (headersEnd < 0 || next < 0 || headersEnd > next)
            return fail(QStringLiteral("a multipart part is cut short"));
        QByteArray disposition;
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:"))
                disposition = header.mid(qsizetype(qstrlen("content-disposition:")));
        }
        const QString name = QString::fromUtf8(headerParameter(disposition, "name"));
        // The content starts after the four bytes of the blank line and stops before the line end
        // at next, which belongs to the delimiter. Binary content thus keeps its own line ends.
        const QByteArray content = body.mid(headersEnd + 4, next - headersEnd - 4);
        if (name.isEmpty())
            return fail(QStringLiteral("a multipart part has no name"));
        // Having a filename at all, even an empty one, makes the part a file. Only the one called
        // "picture" is kept; other files are dropped without an error.
        if (!headerParameter(disposition, "filename").isNull()) {
            if (name == QLatin1String("picture"))
                result.picture = content;
        } else {
            // A form cannot send null, so an empty field stands for it. Fields later treats it as
            // missing, not as an empty text.
            const QJsonValue value = content.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromUtf8(content));
            fields = placed(fields, nameSegments(name), value);
        }
        // Steps over the line end only, so that at is on the delimiter again as the loop expects.
        at = next + 2;
    }
    result.object = fields.toObject();
    return result;
}

} // namespace

// The same problem is listed once per path, however often a field is read. toArray() returns a
// copy, so the list has to be inserted again.
void BodyProblems::add(const QString &path, const QString &problem)
{
    QJsonArray list = errors_.value(path).toArray();
    if (!list.contains(problem))
        list.append(problem);
    errors_.insert(path, list);
}

// Gives one line such as "email: missing; logs[2].id: wrong type".
QString BodyProblems::summary() const
{
    QStringList parts;
    for (auto it = errors_.constBegin(); it != errors_.constEnd(); ++it) {
        QStringList problems;
        for (const QJsonValue &problem : it.value().toArray())
            problems << problem.toString();
        parts << QStringLiteral("%1: %2").arg(it.key(), problems.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

Fields::Fields(QJsonObject object, QString path, BodyProblems &problems, const StreamedLists *lists)
    : object_(std::move(object))
    , path_(std::move(path))
    , problems_(&problems)
    , lists_(lists)
{
}

// For an entry of a list, the path is that of the list and the index is kept apart; ownPath joins
// them when a path is asked for.
Fields::Fields(QJsonObject object, QString listPath, qsizetype index, BodyProblems &problems, const StreamedLists *lists)
    : object_(std::move(object))
    , path_(std::move(listPath))
    , index_(index)
    , problems_(&problems)
    , lists_(lists)
{
}

// Keeps the address of the streamed object, not a copy, so passing a temporary would leave a
// dangling pointer.
Fields::Fields(const StreamedObject &object, QString listPath, qsizetype index, BodyProblems &problems)
    : streamed_(&object)
    , path_(std::move(listPath))
    , index_(index)
    , problems_(&problems)
{
}

QJsonValue Fields::valueOf(const QString &key) const { return streamed_ ? streamed_->value(key) : object_.value(key); }

// The lists are keyed by full path, as pathOf builds it. The result points into the map and holds
// only while the map is unchanged.
const QList<std::optional<StreamedObject>> *Fields::streamedList(const QString &path) const
{
    if (!lists_)
        return nullptr;
    const auto found = lists_->constFind(path);
    return found == lists_->constEnd() ? nullptr : &*found;
}

QString Fields::ownPath() const { return index_ < 0 ? path_ : QStringLiteral("%1[%2]").arg(path_).arg(index_); }

// The key "id" in entry 3 of "logs" becomes "logs[3].id"; at the root, where the own path is
// empty, it stays "id".
QString Fields::pathOf(const QString &key) const
{
    const QString own = ownPath();
    return own.isEmpty() ? key : own + QLatin1Char('.') + key;
}

bool Fields::has(const QString &key) const
{
    const QJsonValue value = valueOf(key);
    return !value.isNull() && !value.isUndefined();
}

// Folds null into undefined, so the getters need only test isUndefined(). Nothing is reported for
// an absent optional field.
QJsonValue Fields::present(const QString &key, bool required) const
{
    const QJsonValue value = valueOf(key);
    if (value.isNull() || value.isUndefined()) {
        if (required)
            problems_->add(pathOf(key), kMissing);
        return QJsonValue::Undefined;
    }
    return value;
}

void Fields::wrongType(const QString &key) const { problems_->add(pathOf(key), kWrongType); }

// Gives null when the object is not streamed or the member is absent or not numeric. The caller
// then takes the general path, which also does the reporting.
const StreamedValue *Fields::streamedNumber(const QString &key) const
{
    const StreamedValue *member = streamed_ ? streamed_->find(key) : nullptr;
    return member && member->isNumeric() ? member : nullptr;
}

// An absent optional field gives nothing silently, but a present value that holds no number is a
// problem even when the field is optional.
std::optional<double> Fields::number(const QString &key, bool required) const
{
    if (const StreamedValue *member = streamedNumber(key))
        return member->number();
    const QJsonValue value = present(key, required);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<double> number = numberIn(value);
    if (!number)
        wrongType(key);
    return number;
}

std::optional<qint64> Fields::integer(const QString &key, bool required) const
{
    // A streamed number beyond the whole-number limit does not return here; it falls through to
    // the general path, where wholeNumberIn applies the same limit.
    if (const StreamedValue *member = streamedNumber(key))
        if (const double number = member->number(); std::fabs(number) <= kLargestWholeNumber)
            return qint64(std::trunc(number));
    const QJsonValue value = present(key, required);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<qint64> number = wholeNumberIn(value);
    if (!number)
        wrongType(key);
    return number;
}

// Takes strings only: a number is a wrong type here, while identifier() would turn a whole one
// into text. An empty string is accepted.
std::optional<QString> Fields::text(const QString &key, bool required) const
{
    const QJsonValue value = present(key, required);
    if (value.isString())
        return value.toString();
    if (!value.isUndefined())
        wrongType(key);
    return std::nullopt;
}

// Accepts a non-empty string or a whole number, so 42 gives "42" and 4.5 is a wrong type. An empty
// string counts as missing: reported when required, otherwise nothing is returned without a
// problem.
std::optional<QString> Fields::identifier(const QString &key, bool required) const
{
    // The shortcut leaves empty texts out, so that they reach the general path and are reported
    // there if required.
    if (const StreamedValue *member = streamed_ ? streamed_->find(key) : nullptr;
        member && member->kind == StreamedValue::Kind::Text && member->plainText && member->textSize > 0)
        return QString(member->text());
    const QJsonValue value = present(key, required);
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    if (value.isDouble() && value.toDouble() == std::trunc(value.toDouble()) && std::fabs(value.toDouble()) < 9007199254740992.0)
        return QString::number(qint64(value.toDouble()));
    if (value.isString() && required)
        problems_->add(pathOf(key), kMissing);
    else if (!value.isUndefined() && !value.isString())
        wrongType(key);
    return std::nullopt;
}

std::optional<Fields> Fields::object(const QString &key, bool required) const
{
    const QJsonValue value = present(key, required);
    // The child reports to the same problems and keeps the lists, so a streamed list deeper down
    // is still found by its full path.
    if (value.isObject())
        return Fields(value.toObject(), pathOf(key), *problems_, lists_);
    if (!value.isUndefined())
        wrongType(key);
    return std::nullopt;
}

std::optional<QJsonArray> Fields::array(const QString &key, bool required) const
{
    const QJsonValue value = present(key, required);
    // A streamed list stored under this path takes precedence over the array in the object itself.
    // Null entries are kept as null, so positions in the result match those in the body.
    if (const QList<std::optional<StreamedObject>> *streamed = value.isArray() ? streamedList(pathOf(key)) : nullptr) {
        QJsonArray list;
        for (const std::optional<StreamedObject> &entry : *streamed)
            list.append(entry ? QJsonValue(entry->toObject()) : QJsonValue(QJsonValue::Null));
        return list;
    }
    if (value.isArray())
        return value.toArray();
    if (!value.isUndefined())
        wrongType(key);
    return std::nullopt;
}

// Each entry keeps its position in the body: [{...}, null, {...}] gives two Fields with the
// indexes 0 and 2. Nulls are skipped without a problem, and any other entry that is not an object
// is reported under its own index.
QList<Fields> Fields::objects(const QString &key, bool required) const
{
    QList<Fields> entries;
    const QString listPath = pathOf(key);
    const QJsonValue value = present(key, required);
    if (const QList<std::optional<StreamedObject>> *streamed = value.isArray() ? streamedList(listPath) : nullptr) {
        // Objects or nulls only: anything else left the body to QJsonDocument.
        entries.reserve(streamed->size());
        for (qsizetype i = 0; i < streamed->size(); ++i)
            if (const std::optional<StreamedObject> &entry = streamed->at(i))
                entries.append(Fields(*entry, listPath, i, *problems_));
        return entries;
    }
    if (!value.isArray()) {
        if (!value.isUndefined())
            wrongType(key);
        return entries;
    }
    const QJsonArray list = value.toArray();
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue entry = list.at(i);
        if (entry.isObject())
            entries.append(Fields(entry.toObject(), listPath, i, *problems_, lists_));
        else if (!entry.isNull())
            problems_->add(QStringLiteral("%1[%2]").arg(listPath).arg(i), kWrongType);
    }
    return entries;
}

// Bad entries are reported one by one and left out while the good ones are kept, so the result can
// be shorter than the list. Unlike in objects(), a null entry is a wrong type.
QList<qint64> Fields::integers(const QString &key) const
{
    QList<qint64> numbers;
    const std::optional<QJsonArray> list = array(key);
    if (!list)
        return numbers;
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (const std::optional<qint64> number = wholeNumberIn(list->at(i)))
            numbers << *number;
        else
            problems_->add(QStringLiteral("%1[%2]").arg(pathOf(key)).arg(i), kWrongType);
    }
    return numbers;
}

std::optional<AccountBody> readAccountBody(const Request &request, QString *error)
{
    const QByteArray type = request.header("content-type");
    // Lower case serves only for the comparison. The boundary is taken from the header as sent,
    // since it must match the body byte for byte.
    if (type.toLower().startsWith("multipart/form-data"))
        return readMultipart(request.body, headerParameter(type, "boundary"), error);
    // When the streamed reader gives nothing, the body is parsed again as plain JSON below, and it
    // is that parser which fills in the error.
    if (std::optional<StreamedBody> streamed = readStreamedBody(request.body, QLatin1String("learning_unit_logs")))
        return AccountBody{std::move(streamed->rest), QByteArray(), std::move(streamed->source), std::move(streamed->lists)};
    const std::optional<QJsonObject> object = request.jsonBody(error);
    if (!object)
        return std::nullopt;
    return AccountBody{*object, QByteArray(), QByteArray(), {}};
}

} // namespace devserver
