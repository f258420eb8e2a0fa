#pragma once

#include "store/RecordClass.h"
#include "store/schema/SQLRow.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <memory>
#include <vector>

namespace sqlite {
class Row;
}

// Base of every record kept in the user database or exchanged with the server: a row of one
// table in memory with its id, times and dirty flag. Each subclass gives a typed field table
// (field, column and JSON key, transformer) and its own statements; typed class operations come
// from Model<Derived> (store/Model.h).
// A text as a value of a record: a null string is the absent value (SQL NULL, JSON null).
inline QVariant nullableText(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

class BaseModel
{
public:
    virtual ~BaseModel() = default;

    virtual const RecordClass &recordClass() const = 0;
    virtual std::unique_ptr<BaseModel> clone() const = 0;

    // The subclass's statements. Values are bound ("?"); only the table name is written in.
    // A null statement means the class has none (saving then fails).
    virtual SQLStatement getInsertQuery() const { return {}; }
    virtual SQLStatement getUpdateQuery() const { return {}; }
    // The statement that finds the stored twin; by default the row of this id.
    virtual SQLStatement getUniqueQuery() const;
    // Copies the content fields of `other` (same class), never the id.
    virtual void mergeObject(const BaseModel &other) { Q_UNUSED(other); }
    void mergeWithObject(const BaseModel *other)
    {
        if (other)
            mergeObject(*other);
    }

    // Inserts a new record (setting id, dirty and createdAt) or updates a saved one. Updating a
    // row that no longer exists (the record was deleted) stores nothing and returns false.
    virtual bool saveObject();
    // Deletes the saved row and compacts the database; false without a statement when not saved.
    // The record keeps its id.
    virtual bool deleteObject();
    bool isSaved() const { return objectId_ > 0; }

    int objectId() const { return objectId_; }
    virtual void setObjectId(int objectId) { objectId_ = objectId; }
    double createdAt() const { return createdAt_; }
    void setCreatedAt(double value) { createdAt_ = value; }
    double updatedAt() const { return updatedAt_; }
    void setUpdatedAt(double value) { updatedAt_ = value; }
    double saveTimestamp() const { return saveTimestamp_; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    QString tableName() const { return recordClass().tableName(); }

    // "<Class>{key: value, ...}" over the field table, for logs and test failures. Secret fields
    // (keys, passwords, tokens) are left out.
    QString description() const;

    // The value of a field by name; absent (invalid) for a field the record does not have.
    QVariant valueForField(const QString &name) const;

    // Fills the fields from a row of the database or an object of server JSON through the field
    // transformers. False, with `error`, when a value cannot be set (absent for a number or flag,
    // text for a flag, a number the field's type cannot hold). In server JSON a text field takes
    // only a string and a list field only an array: a member of another type reads as absent.
    bool readRow(const SQLRow &row, QString *error = nullptr);
    bool readJSON(const QJsonObject &object, QString *error = nullptr);
    // The same from a row as SQLite steps to it, its numbers read as numbers (no text between):
    // the record is the one the text row makes, except that a real number comes back as it was
    // stored where its text would round it to 15 digits. `columns` (columnsOfFields) says where
    // each field is in the query's rows, found once for all of them.
    bool readRow(const sqlite::Row &row, const QList<int> &columns, QString *error = nullptr);
    bool readRow(const sqlite::Row &row, QString *error = nullptr);
    // The column of each field of `cls` (in field-table order) in the rows of a query; -1 where
    // the rows have none.
    static QList<int> columnsOfFields(const RecordClass &cls, const sqlite::Row &row);

    // Class operations every record shares. Several saves in one transaction go through
    // ZivSQLiteHelper::Transaction.
    static QString getStringForDate(const QDateTime &date);
    static QString getStringForDateTime(const QDateTime &date);
    static QString getStringForDate(const QDateTime &date, const QString &format);

    // Seconds since 1970 now, on the app's one clock.
    static double currentTimestamp();

    // Mapping rows into records of any class (also rows of the content database); the failure is
    // logged as "AWS: <class>:<operation> error: <error>".
    static std::unique_ptr<BaseModel> getModelOfClass(const RecordClass &cls, const SQLRow &row);
    static std::unique_ptr<BaseModel> getModelOfClass(const RecordClass &cls, const SQLStatement &query);

    // Field table entries for the base's own fields; subclasses list the ones they map.
    static FieldSpec objectIdField();
    static FieldSpec createdAtField();
    static FieldSpec updatedAtField();
    static FieldSpec dirtyField();

protected:
    BaseModel() = default;
    BaseModel(const BaseModel &) = default;
    BaseModel &operator=(const BaseModel &) = default;

    // `sql` with "%1" replaced by this record's table name.
    SQLStatement statement(const QString &sql, const QVariantList &values = {}) const
    {
        return {sql.arg(tableName()), values};
    }

private:
    // Sets each field `lookup(index, field, &value)` finds a value for.
    template <typename Lookup>
    bool readValues(const Lookup &lookup, bool fromRow, QString *error);

    double createdAt_ = 0;
    double updatedAt_ = 0;
    double saveTimestamp_ = 0;
    int objectId_ = 0;
    bool dirty_ = false;
};

QDebug operator<<(QDebug debug, const BaseModel &model);

// Field table entries built from a member pointer; the field's type follows the member's type.
namespace fields {

template <class R, class T>
FieldSpec make(const QString &name, const QString &key, T R::*member,
               FieldTransformer transformer = FieldTransformer::Default)
{
    FieldSpec spec;
    spec.name = name;
    spec.key = key;
    spec.transformer = transformer;
    if constexpr (std::is_same_v<T, bool>)
        spec.type = FieldType::Bool;
    else if constexpr (std::is_integral_v<T>) {
        spec.type = FieldType::Integer;
        spec.minimum = qint64(std::numeric_limits<T>::min());
        spec.maximum = std::numeric_limits<T>::max() > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max()
                                                                                         : qint64(std::numeric_limits<T>::max());
    }
    else if constexpr (std::is_floating_point_v<T>)
        spec.type = FieldType::Double;
    else
        spec.type = FieldType::Text;
    spec.get = [member](const BaseModel &model) -> QVariant {
        const T &value = static_cast<const R &>(model).*member;
        if constexpr (std::is_same_v<T, QString>)
            return nullableText(value);
        else
            return QVariant::fromValue(value);
    };
    spec.set = [member](BaseModel &model, const QVariant &value) {
        // A number goes through the numeric conversions, the cheap ones for a number it holds.
        if constexpr (std::is_same_v<T, QString>)
            static_cast<R &>(model).*member = value.isValid() ? value.toString() : QString();
        else if constexpr (std::is_same_v<T, bool>)
            static_cast<R &>(model).*member = value.toBool();
        else if constexpr (std::is_integral_v<T>)
            static_cast<R &>(model).*member = T(value.toLongLong());
        else if constexpr (std::is_floating_point_v<T>)
            static_cast<R &>(model).*member = T(value.toDouble());
        else
            static_cast<R &>(model).*member = value.value<T>();
    };
    return spec;
}

// The same entry for a field whose value is never shown in a description (see FieldSpec::secret).
inline FieldSpec secret(FieldSpec spec)
{
    spec.secret = true;
    return spec;
}

// A day held as a date and time (a QDateTime member of R): written as "yyyy-MM-dd" in the device's
// time zone, read back as that day's local midnight; a text that is no such day reads as no date.
template <class R>
FieldSpec day(const QString &name, const QString &key, QDateTime R::*member)
{
    FieldSpec spec;
    spec.name = name;
    spec.key = key;
    spec.type = FieldType::Text;
    spec.get = [member](const BaseModel &model) -> QVariant {
        const QDateTime &date = static_cast<const R &>(model).*member;
        return date.isValid() ? QVariant(BaseModel::getStringForDate(date)) : QVariant();
    };
    spec.set = [member](BaseModel &model, const QVariant &value) {
        const QDate date = value.isValid() ? QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd")) : QDate();
        static_cast<R &>(model).*member = date.isValid() ? date.startOfDay() : QDateTime();
    };
    return spec;
}

// A list of nested records of class N held by value (a QList<N> member of R).
template <class R, class N>
FieldSpec recordList(const QString &name, const QString &key, QList<N> R::*member)
{
    FieldSpec spec;
    spec.name = name;
    spec.key = key;
    spec.type = FieldType::RecordList;
    spec.nested = &N::staticClass();
    spec.getRecords = [member](const BaseModel &model) {
        QList<const BaseModel *> records;
        for (const N &record : static_cast<const R &>(model).*member)
            records << &record;
        return records;
    };
    spec.setRecords = [member](BaseModel &model, std::vector<std::unique_ptr<BaseModel>> records) {
        QList<N> &list = static_cast<R &>(model).*member;
        list.clear();
        for (const std::unique_ptr<BaseModel> &record : records)
            if (const auto *typed = dynamic_cast<const N *>(record.get()))
                list.append(*typed);
    };
    return spec;
}

} // namespace fields
