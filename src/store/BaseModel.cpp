#include "store/BaseModel.h"

#include "store/FieldTransformers.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/Clock.h"

#include <QJsonArray>
#include <QLocale>

namespace {

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }

// Sets one field from a transformed value, or explains why it cannot be set.
bool setField(BaseModel &model, const FieldSpec &field, const QVariant &value, QString *error)
{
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
        if (!number || *number < field.minimum || *number > field.maximum) {
            *error = QStringLiteral("the number %1 is outside the range of the number field %2 (%3 to %4)")
                         .arg(value.toString(), field.name)
                         .arg(field.minimum)
                         .arg(field.maximum);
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
        field.set(model, isText(value) ? QVariant(FieldTransformers::leadingDouble(value.toString())) : value);
        return true;
    case FieldType::Bool:
        if (absent) {
            *error = QStringLiteral("no value for the flag field %1").arg(field.name);
            return false;
        }
        if (isText(value)) {
            *error = QStringLiteral("a text (%1) for the flag field %2").arg(value.toString(), field.name);
            return false;
        }
        field.set(model, QVariant(value.toDouble() != 0 || value.toBool()));
        return true;
    case FieldType::List:
        field.set(model, !absent && value.typeId() == QMetaType::QVariantList ? value : QVariant());
        return true;
    case FieldType::Json:
        field.set(model, absent ? QVariant() : value);
        return true;
    case FieldType::Record:
    case FieldType::RecordList:
        break;
    }
    return true;
}

// A server reply's member that cannot be what the field holds (a number or an object for a
// text, a text for a list) is taken as missing, so a broken reply gives an absent value instead
// of a key like "5" or an empty name.
QVariant checkedJSONValue(const FieldSpec &field, const QVariant &raw)
{
    if (!raw.isValid() || raw.isNull())
        return raw;
    if (field.type == FieldType::Text && raw.typeId() != QMetaType::QString)
        return QVariant();
    if (field.type == FieldType::List && raw.typeId() != QMetaType::QVariantList)
        return QVariant();
    return raw;
}

QString describeValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << describeValue(item);
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return value.toString();
}

bool readNested(BaseModel &model, const FieldSpec &field, const QVariant &value, QString *error)
{
    std::vector<std::unique_ptr<BaseModel>> records;
    if (!value.isValid() || value.isNull()) {
        field.setRecords(model, std::move(records));
        return true;
    }
    auto readOne = [&](const QVariant &item) -> bool {
        if (item.typeId() != QMetaType::QVariantMap) {
            *error = QStringLiteral("Could not convert JSON dictionary to model object: Expected an NSDictionary, got: %1")
                         .arg(item.toString());
            return false;
        }
        const QJsonObject object = QJsonObject::fromVariantMap(item.toMap());
        std::unique_ptr<BaseModel> record;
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
    return double(kit::Clock::shared().currentDateTime().toMSecsSinceEpoch()) / 1000.0;
}

bool BaseModel::saveObject()
{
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
            setObjectId(int(id));
            createdAt_ = saveTimestamp_;
        }
    } else {
        const int changed = ZivSQLiteHelper::executeUpdate(sql);
        ok = changed > 0;
        if (changed == 0)
            qWarning("%s: row %d of %s no longer exists (deleted); nothing was saved", qPrintable(recordClass().className()),
                     objectId_, qPrintable(tableName()));
    }
    updatedAt_ = saveTimestamp_;
    return ok;
}

bool BaseModel::deleteObject()
{
    if (!isSaved())
        return false;
    const bool ok = ZivSQLiteHelper::executeQuery(statement(QStringLiteral("DELETE FROM %1 WHERE id = ?"), {objectId_}));
    // SQLite cannot compact inside a transaction; the next delete outside one does.
    if (!ZivSQLiteHelper::isInTransaction())
        ZivSQLiteHelper::executeQuery(QStringLiteral("VACUUM"));
    return ok;
}

QVariant BaseModel::valueForField(const QString &name) const
{
    const FieldSpec *field = recordClass().fieldNamed(name);
    return field && field->get ? field->get(*this) : QVariant();
}

bool BaseModel::readValues(const std::function<bool(const QString &, QVariant *)> &lookup, bool fromRow, QString *error)
{
    QString message;
    for (const FieldSpec &field : recordClass().fields()) {
        QVariant raw;
        if (!lookup(field.key, &raw))
            continue;
        if (!fromRow)
            raw = checkedJSONValue(field, raw);
        bool ok;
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
        [&row](const QString &key, QVariant *value) {
            const auto it = row.constFind(key);
            if (it == row.constEnd())
                return false;
            *value = *it;
            return true;
        },
        true, error);
}

bool BaseModel::readJSON(const QJsonObject &object, QString *error)
{
    return readValues(
        [&object](const QString &key, QVariant *value) {
            if (!object.contains(key))
                return false;
            const QJsonValue json = object.value(key);
            *value = json.isNull() ? QVariant() : json.toVariant();
            return true;
        },
        false, error);
}

QString BaseModel::description() const
{
    QStringList members;
    for (const FieldSpec &field : recordClass().fields()) {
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
        members << field.key + QStringLiteral(": ") + value;
    }
    return recordClass().className() + QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QDebug operator<<(QDebug debug, const BaseModel &model)
{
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
    if (!date.isValid() || format.isNull())
        return QString();
    return QLocale(QStringLiteral("en")).toString(date.toLocalTime(), format);
}

std::unique_ptr<BaseModel> BaseModel::getModelOfClass(const RecordClass &cls, const SQLRow &row)
{
    std::unique_ptr<BaseModel> record = cls.makeRecord();
    QString error;
    if (!record || !record->readRow(row, &error)) {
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
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, query);
    return rows.isEmpty() ? nullptr : getModelOfClass(cls, rows.first());
}

FieldSpec BaseModel::objectIdField()
{
    FieldSpec spec = fields::make(QStringLiteral("objectId"), QStringLiteral("id"), &BaseModel::objectId_, FieldTransformer::Integer);
    spec.set = [](BaseModel &model, const QVariant &value) { model.setObjectId(int(value.toLongLong())); };
    return spec;
}
FieldSpec BaseModel::createdAtField() { return fields::make(QStringLiteral("createdAt"), QStringLiteral("created_at"), &BaseModel::createdAt_); }
FieldSpec BaseModel::updatedAtField() { return fields::make(QStringLiteral("updatedAt"), QStringLiteral("updated_at"), &BaseModel::updatedAt_); }
FieldSpec BaseModel::dirtyField()
{
    return fields::make(QStringLiteral("dirty"), QStringLiteral("dirty"), &BaseModel::dirty_, FieldTransformer::Integer);
}
