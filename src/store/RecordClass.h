#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>

class BaseModel;
class RecordClass;

// How a field's value is read from a row or server JSON and written to JSON.
enum class FieldTransformer {
    Default,     // "<null>"/"(null)" read as absent; absent writes JSON null
    Integer,     // forward only: integer value ("<null>" 0)
    Boolean,     // both ways: YES/NO
    Double,      // both ways: rounded to two decimals in single precision
    LanguageName,// writes a language id as the language's short name
    DateTime,    // writes seconds since 1970 as "yyyy-MM-dd HH:mm:ss" GMT
    Difficulty,  // both ways: integer, 0 or none becomes 1
};

// The value kinds a record field holds.
// List is a plain array of values (numbers, texts) that travels as a JSON array; anything else
// read from JSON is taken as missing. Json: plain JSON values (objects and lists of them as
// QVariantMap / QVariantList) that the record keeps as they are, both ways.
enum class FieldType { Integer, Double, Bool, Text, List, Record, RecordList, Json };

// One entry of a record's typed field table: the field, its column / JSON key, its transformer and
// how to get and set it. An absent value is an invalid QVariant.
struct FieldSpec
{
    QString name;
    QString key;
    FieldType type = FieldType::Text;
    FieldTransformer transformer = FieldTransformer::Default;
    // The values an Integer field's member can hold; anything outside fails the mapping.
    qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 maximum = std::numeric_limits<qint64>::max();
    std::function<QVariant(const BaseModel &)> get;
    std::function<void(BaseModel &, const QVariant &)> set;
    // When set, writes the value to JSON in place of the transformer's writing direction.
    std::function<QJsonValue(const QVariant &)> writeJSON;
    // Keys, passwords and tokens: sent where the field table says, never shown in a record's
    // description (logs, test failures).
    bool secret = false;
    // Nested records (Record / RecordList): their class and accessors.
    const RecordClass *nested = nullptr;
    std::function<QList<const BaseModel *>(const BaseModel &)> getRecords;
    std::function<void(BaseModel &, std::vector<std::unique_ptr<BaseModel>>)> setRecords;
    // When set, reads a nested record from its JSON object in place of `nested`'s empty record
    // (a base class whose object decides the subclass); null with `error` when it cannot.
    std::function<std::unique_ptr<BaseModel>(const QJsonObject &, QString *error)> readNested;
};

// What a record class is, in place of runtime reflection: its name, table, field table, create
// statement and upload fields, and how to make an empty record.
class RecordClass
{
public:
    // `createQuery` holds "%1" for the table name; an empty one means the app never creates it.
    RecordClass(QString className, QList<FieldSpec> fields, QString createQuery = QString(),
                QString tableNameOverride = QString(), QStringList doviriFields = QStringList(),
                std::function<std::unique_ptr<BaseModel>()> factory = nullptr);

    const QString &className() const { return className_; }
    const QString &tableName() const { return tableName_; }
    const QList<FieldSpec> &fields() const { return fields_; }
    const FieldSpec *fieldNamed(const QString &name) const;
    // Whether `column` is one of the keys of the field table (the only names put into SQL text).
    bool hasKey(const QString &column) const;
    // The create statement with the table name, or a null string.
    QString createQuery() const;
    // The upload fields: the class's own list, or every field except objectId and dirty.
    QStringList doviriFields() const;
    std::unique_ptr<BaseModel> makeRecord() const;

    // "LearningUnitLog" -> "learning_unit_log": "_" before each capital after a non-capital.
    static QString tableNameForClassName(const QString &className);

private:
    QString className_;
    QString tableName_;
    QList<FieldSpec> fields_;
    QString createQuery_;
    QStringList doviriFields_;
    std::function<std::unique_ptr<BaseModel>()> factory_;
};
