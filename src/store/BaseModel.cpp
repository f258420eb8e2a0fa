/*
 * Fills records from text rows, stepped SQLite rows and JSON objects by walking the field table of
 * their class, and saves, deletes and describes them. Text rows and JSON share one template and
 * differ in the lookup and in a type check made for JSON; stepped rows have their own column
 * reader, which sets common numbers directly and sends the rest through the same setField. Reading
 * stops at the first field that cannot be set and leaves the earlier ones changed, so a record
 * that failed to read should be dropped. The id alone decides whether a save inserts or updates.
 */
#include "store/BaseModel.h"

#include "store/FieldTransformers.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/Clock.h"

#include <QJsonArray>
#include <QLocale>

namespace {

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }

// The limits are those of the member's integer type, as fields::make stores them in the spec.
QString outOfRange(const FieldSpec &field, const QString &number)
{
    return QStringLiteral("the number %1 is outside the range of the number field %2 (%3 to %4)")
        .arg(number, field.name)
        .arg(field.minimum)
        .arg(field.maximum);
}

// Sets one field from a transformed value, or explains why it cannot be set.
bool setField(BaseModel &model, const FieldSpec &field, const QVariant &value, QString *error)
{
    // Absence is accepted by text, list and Json fields and refused by numbers and flags, so a
    // NULL column fails the record there unless the transformer supplies a value. `error` is
    // written without a test and must not be null; the readers pass a local string.
    const bool absent = !value.isValid() || value.isNull();
    switch (field.type) {
    case FieldType::Text:
        field.set(model, absent ? QVariant() : QVariant(value.toString()));
        return true;
    case FieldType::Integer: {
        if (absent) {
            *error = QStringLiteral("no value for the number field %1").arg(field.name);
            return false;
        }
        // A number the member cannot hold would wrap (3e9 as a negative id): refuse it.
        const std::optional<qint64> number = FieldTransformers::integerValue(value);
        // For an int member the range is -2147483648 to 2147483647. A value from which no integer
        // can be read is reported with the same message.
        if (!number || *number < field.minimum || *number > field.maximum) {
            *error = outOfRange(field, value.toString());
            return false;
        }
        field.set(model, QVariant(*number));
        return true;
    }
    case FieldType::Double:
        if (absent) {
            *error = QStringLiteral("no value for the number field %1").arg(field.name);
            return false;
        }
        // Only text needs parsing here; other values go on as they are and the setter converts
        // them.
        field.set(model, isText(value) ? QVariant(FieldTransformers::leadingDouble(value.toString())) : value);
        return true;
    case FieldType::Bool:
        if (absent) {
            *error = QStringLiteral("no value for the flag field %1").arg(field.name);
            return false;
        }
        // QVariant turns nearly every text into true, even "no", so a text that is still a text
        // after its transformer is refused.
        if (isText(value)) {
            *error = QStringLiteral("a text (%1) for the flag field %2").arg(value.toString(), field.name);
            return false;
        }
        // Comparing the double makes fractions count as set: 0.5 gives true, 0 gives false.
        field.set(model, QVariant(value.toDouble() != 0 || value.toBool()));
        return true;
    case FieldType::List:
        // A value that is no list empties the field and does not fail the record.
        field.set(model, !absent && value.typeId() == QMetaType::QVariantList ? value : QVariant());
        return true;
    case FieldType::Json:
        field.set(model, absent ? QVariant() : value);
        return true;
    case FieldType::Record:
    case FieldType::RecordList:
        // Nested records do not come this way: readValues hands them to readNested, and rows skip
        // them.
        break;
    }
    return true;
}

// A server reply's member that cannot be what the field holds (a number or an object for a
// text, a text for a list) is taken as missing, so a broken reply gives an absent value instead
// of a key like "5" or an empty name.
QVariant checkedJSONValue(const FieldSpec &field, const QVariant &raw)
{
    // Absence passes through unchanged, because setField decides by type whether it is allowed.
    if (!raw.isValid() || raw.isNull())
        return raw;
    if (field.type == FieldType::Text && raw.typeId() != QMetaType::QString)
        return QVariant();
    if (field.type == FieldType::List && raw.typeId() != QMetaType::QVariantList)
        return QVariant();
    // Numbers, flags and nested records are not filtered here; setField and readNested judge them
    // and can fail the record.
    return raw;
}

QString describeValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // Items are described by the same rules, so the list of the text "a" and the number 2 reads
    // ("a", 2), and the quotes tell the text "5" from the number 5.
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << describeValue(item);
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return value.toString();
}

// Whether a field reads a number column as the number itself: its transformer and setter read the
// number and its text alike. A flag read by its letters (Boolean) and the text fields take the
// text SQLite writes.
bool readsNumberAsNumber(const FieldSpec &field)
{
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::Double:
        return field.transformer != FieldTransformer::Boolean;
    case FieldType::Bool:
        return field.transformer == FieldTransformer::Integer;
    default:
        return false;
    }
}

// One field from its column as SQLite steps to it: the value the text row would set, numbers read
// as numbers. The usual numeric fields go straight to their setter with the value the transformer
// and setField would give it; everything else takes their way.
bool readColumn(BaseModel &model, const FieldSpec &field, const sqlite::Row &row, int column, QString *error)
{
    // SQLite types each value and not the column, so the type has to be asked for in each row.
    const int type = row.type(column);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && readsNumberAsNumber(field)) {
        const bool whole = type == SQLITE_INTEGER;
        const bool plain = field.transformer == FieldTransformer::Default || field.transformer == FieldTransformer::Integer;
        // This shortcut bypasses setField and must repeat its range check: the setter's cast would
        // turn 3000000000 into -1294967296 in an int member.
        if (field.type == FieldType::Integer && whole && plain) {
            const qint64 number = row.integer(column);
            if (number < field.minimum || number > field.maximum) {
                *error = outOfRange(field, QString::number(number));
                return false;
            }
            field.set(model, QVariant(number));
            return true;
        }
        // A whole number is passed on as an integer, and the setter makes it a double.
        if (field.type == FieldType::Double && field.transformer == FieldTransformer::Default) {
            field.set(model, whole ? QVariant(row.integer(column)) : QVariant(row.real(column)));
            return true;
        }
        if (field.type == FieldType::Bool && whole) { // the Integer transformer (readsNumberAsNumber)
            field.set(model, QVariant(row.integer(column) != 0));
            return true;
        }
        // What remains are real numbers in integer or flag fields and fields with other
        // transformers. These keep the full route, including the checks in setField.
        const QVariant number = whole ? QVariant(row.integer(column)) : QVariant(row.real(column));
        return setField(model, field, FieldTransformers::read(field.transformer, number), error);
    }
    QVariant text;
    if (type == SQLITE_NULL) {
        text = sqlNullText(); // as the text row gives it: the transformers read it
    } else {
        std::optional<QString> read = row.text(column);
        // This counts as success although nothing is set: the field keeps the value it had before.
        if (!read)
            return true; // not UTF-8: the text row leaves the column out
        text = std::move(*read);
    }
    return setField(model, field, FieldTransformers::read(field.transformer, text), error);
}

bool readNested(BaseModel &model, const FieldSpec &field, const QVariant &value, QString *error)
{
    // The records are gathered here and handed over only once all of them are read, so a failure
    // at the third item leaves the model's present records in place. An absent value hands over an
    // empty list, which clears them.
    std::vector<std::unique_ptr<BaseModel>> records;
    if (!value.isValid() || value.isNull()) {
        field.setRecords(model, std::move(records));
        return true;
    }
    auto readOne = [&](const QVariant &item) -> bool {
        // A null entry in a list is no map and fails the read, whereas null in place of the whole
        // list is accepted above.
        if (item.typeId() != QMetaType::QVariantMap) {
            *error = QStringLiteral("Could not convert JSON dictionary to model object: Expected an NSDictionary, got: %1")
                         .arg(item.toString());
            return false;
        }
        const QJsonObject object = QJsonObject::fromVariantMap(item.toMap());
        std::unique_ptr<BaseModel> record;
        // The field's own reader comes first, and field.nested is used only without one, so a
        // nested field needs one of the two. Either way the record is built from a QJsonObject,
        // which is why the map is converted back.
        if (field.readNested) {
            record = field.readNested(object, error);
            if (!record)
                return false;
        } else {
            record = field.nested->makeRecord();
            if (!record || !record->readJSON(object, error))
                return false;
        }
        records.push_back(std::move(record));
        return true;
    };
    if (field.type == FieldType::RecordList) {
        if (value.typeId() != QMetaType::QVariantList) {
            *error = QStringLiteral("Could not convert JSON dictionary to model object: Expected an NSArray, got: %1")
                         .arg(value.toString());
            return false;
        }
        for (const QVariant &item : value.toList())
            if (!readOne(item))
                return false;
    } else if (!readOne(value)) {
        return false;
    }
    // A single record travels as a list of one, so setRecords has the same form for both field
    // types.
    field.setRecords(model, std::move(records));
    return true;
}

} // namespace

SQLStatement BaseModel::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE id = ?"), {objectId_});
}

double BaseModel::currentTimestamp()
{
    // Milliseconds become seconds with a fraction: 1500 gives 1.5.
    return double(kit::Clock::shared().currentDateTime().toMSecsSinceEpoch()) / 1000.0;
}

bool BaseModel::saveObject()
{
    // The time stamp and the dirty flag are set before the statement is asked for, so that a
    // subclass can bind their new values in it.
    saveTimestamp_ = currentTimestamp();
    const bool inserting = !isSaved();
    if (inserting)
        dirty_ = true;
    const SQLStatement sql = inserting ? getInsertQuery() : getUpdateQuery();
    if (sql.isNull())
        return false;
    bool ok;
    if (inserting) {
        // The insert and the reading of its row id are one step on the shared connection.
        const qint64 id = ZivSQLiteHelper::executeInsert(sql);
        ok = id > 0;
        if (ok) {
            // Goes through the virtual setter, so a subclass that overrides it learns of the new
            // id. From here on isSaved() holds and the next save is an update.
            setObjectId(int(id));
            createdAt_ = saveTimestamp_;
        }
    } else {
        const int changed = ZivSQLiteHelper::executeUpdate(sql);
        ok = changed > 0;
        // Zero means that no row had this id; a negative result also fails the save but gives no
        // warning.
        if (changed == 0)
            qWarning("%s: row %d of %s no longer exists (deleted); nothing was saved", qPrintable(recordClass().className()),
                     objectId_, qPrintable(tableName()));
    }
    updatedAt_ = saveTimestamp_;
    return ok;
}

bool BaseModel::deleteObject()
{
    // The id stays after a delete, so isSaved() still holds; saving the same record again takes
    // the update path, finds no row and returns false.
    if (!isSaved())
        return false;
    const bool ok = ZivSQLiteHelper::executeQuery(statement(QStringLiteral("DELETE FROM %1 WHERE id = ?"), {objectId_}));
    // SQLite cannot compact inside a transaction; the next delete outside one does.
    if (!ZivSQLiteHelper::isInTransaction())
        ZivSQLiteHelper::executeQuery(QStringLiteral("VACUUM"));
    // Reports the delete alone; the outcome of VACUUM is not looked at.
    return ok;
}

QVariant BaseModel::valueForField(const QString &name) const
{
    const FieldSpec *field = recordClass().fieldNamed(name);
    return field && field->get ? field->get(*this) : QVariant();
}

// A key the source lacks and a key with a null value differ: the first leaves the field as it is,
// the second sets it to absent. So {} keeps a text field, while {"name": null} clears the one with
// the key "name". `lookup` returns false for the first case and true for the second.
template <typename Lookup>
bool BaseModel::readValues(const Lookup &lookup, bool fromRow, QString *error)
{
    // The helpers write their message without a test, so they get this local one; the caller's
    // `error` may be null.
    QString message;
    const QList<FieldSpec> &fields = recordClass().fields();
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const FieldSpec &field = fields.at(index);
        QVariant raw;
        if (!lookup(index, field, &raw))
            continue;
        // Rows must not take this check: a list stored as text in a column would be dropped before
        // its transformer could read it.
        if (!fromRow)
            raw = checkedJSONValue(field, raw);
        bool ok;
        // For a row the test ends at `fromRow`, which counts the nested field as done and leaves
        // it untouched.
        if (field.type == FieldType::Record || field.type == FieldType::RecordList)
            ok = fromRow || readNested(*this, field, raw, &message);
        else
            ok = setField(*this, field, FieldTransformers::read(field.transformer, raw), &message);
        if (!ok) {
            if (error)
                *error = message;
            return false;
        }
    }
    return true;
}

bool BaseModel::readRow(const SQLRow &row, QString *error)
{
    return readValues(
        [&row](qsizetype, const FieldSpec &field, QVariant *value) {
            const auto it = row.constFind(field.key);
            if (it == row.constEnd())
                return false;
            *value = *it;
            return true;
        },
        true, error);
}

QList<int> BaseModel::columnsOfFields(const RecordClass &cls, const sqlite::Row &row)
{
    // Fields without a column and nested fields also get an entry, since readRow finds a field's
    // column by its position in the table.
    QList<int> columns;
    columns.reserve(cls.fields().size());
    for (const FieldSpec &field : cls.fields())
        columns << row.columnIndex(field.key);
    return columns;
}

// Looks the columns up for this one row; a loop over many rows should call columnsOfFields once
// and use the overload below.
bool BaseModel::readRow(const sqlite::Row &row, QString *error) { return readRow(row, columnsOfFields(recordClass(), row), error); }

bool BaseModel::readRow(const sqlite::Row &row, const QList<int> &columns, QString *error)
{
    QString message;
    const QList<FieldSpec> &fields = recordClass().fields();
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const FieldSpec &field = fields.at(index);
        // `columns` must have been made for this record's class, as entries are matched by
        // position alone. A list that is too short counts as having no column, and those fields
        // keep their values.
        const int column = index < columns.size() ? columns.at(index) : -1;
        // Nested records are never in a row.
        if (column < 0 || field.type == FieldType::Record || field.type == FieldType::RecordList)
            continue;
        if (!readColumn(*this, field, row, column, &message)) {
            if (error)
                *error = message;
            return false;
        }
    }
    return true;
}

bool BaseModel::readJSON(const QJsonObject &object, QString *error)
{
    return readValues(
        [&object](qsizetype, const FieldSpec &field, QVariant *value) {
            const auto it = object.constFind(field.key);
            if (it == object.constEnd())
                return false;
            // toVariant() would give JSON null as a variant holding a null pointer; an invalid
            // QVariant gives the transformers the plain form of absence.
            const QJsonValue json = *it;
            *value = json.isNull() ? QVariant() : json.toVariant();
            return true;
        },
        false, error);
}

QString BaseModel::description() const
{
    QStringList members;
    for (const FieldSpec &field : recordClass().fields()) {
        // Tested before any getter runs. Nested records are written by their own description(),
        // which leaves out their secret fields in the same way.
        if (field.secret)
            continue;
        QString value;
        if (field.type == FieldType::Record || field.type == FieldType::RecordList) {
            QStringList nested;
            if (field.getRecords)
                for (const BaseModel *record : field.getRecords(*this))
                    nested << (record ? record->description() : QStringLiteral("nil"));
            value = QLatin1Char('(') + nested.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else {
            value = describeValue(field.get ? field.get(*this) : QVariant());
        }
        // The key is shown and not the field name, so a record of class Item with the key "id"
        // reads Item{id: 3}.
        members << field.key + QStringLiteral(": ") + value;
    }
    return recordClass().className() + QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QDebug operator<<(QDebug debug, const BaseModel &model)
{
    // The saver restores the caller's quoting and spacing when this returns; without it the two
    // settings below would stay on the caller's stream.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << model.description();
    return debug;
}

QString BaseModel::getStringForDate(const QDateTime &date) { return getStringForDate(date, QStringLiteral("yyyy-MM-dd")); }
QString BaseModel::getStringForDateTime(const QDateTime &date)
{
    return getStringForDate(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString BaseModel::getStringForDate(const QDateTime &date, const QString &format)
{
    // The result is a null string, which nullableText treats as the absent value.
    if (!date.isValid() || format.isNull())
        return QString();
    // The fixed English locale keeps the device's language out of names and digits. The conversion
    // to local time can move the day: 23:30 UTC gives the next day in a zone two hours ahead.
    return QLocale(QStringLiteral("en")).toString(date.toLocalTime(), format);
}

std::unique_ptr<BaseModel> BaseModel::getModelOfClass(const RecordClass &cls, const SQLRow &row)
{
    std::unique_ptr<BaseModel> record = cls.makeRecord();
    QString error;
    if (!record || !record->readRow(row, &error)) {
        // The message is passed as an argument to "%s", so a percent sign in it is not read as a
        // format.
        qInfo("%s", qPrintable(QStringLiteral("AWS: %1:%2 error: %3").arg(cls.className(), QStringLiteral("getModelOfClass:fromResult:"),
                                                                          record ? error : QStringLiteral("no factory"))));
        return nullptr;
    }
    return record;
}

std::unique_ptr<BaseModel> BaseModel::getModelOfClass(const RecordClass &cls, const SQLStatement &query)
{
    if (query.isNull())
        return nullptr;
    // Only the first row is used. A null result can mean no statement, no row or a record that
    // could not be made or read, and only the last of these is logged here.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, query);
    return rows.isEmpty() ? nullptr : getModelOfClass(cls, rows.first());
}

FieldSpec BaseModel::objectIdField()
{
    FieldSpec spec = fields::make(QStringLiteral("objectId"), QStringLiteral("id"), &BaseModel::objectId_, FieldTransformer::Integer);
    // Replaces the plain member setter so that an id read from a row or JSON also passes through
    // the virtual setObjectId. The int range from fields::make still applies, since the readers
    // check it before they call the setter.
    spec.set = [](BaseModel &model, const QVariant &value) { model.setObjectId(int(value.toLongLong())); };
    return spec;
}
FieldSpec BaseModel::createdAtField() { return fields::make(QStringLiteral("createdAt"), QStringLiteral("created_at"), &BaseModel::createdAt_); }
FieldSpec BaseModel::updatedAtField() { return fields::make(QStringLiteral("updatedAt"), QStringLiteral("updated_at"), &BaseModel::updatedAt_); }
FieldSpec BaseModel::dirtyField()
{
    // The Integer transformer is what lets readsNumberAsNumber take the flag directly from a
    // number column; with another one it would be read as text.
    return fields::make(QStringLiteral("dirty"), QStringLiteral("dirty"), &BaseModel::dirty_, FieldTransformer::Integer);
}
