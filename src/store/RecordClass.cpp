/*
 * Describes one kind of stored record: its table, its fields, the statement that creates the table
 * and a factory for empty records. The constructor settles the table name and the field
 * transformers, and the other methods only look things up in the result.
 */
#include "store/RecordClass.h"

#include "store/BaseModel.h"

#include <QRegularExpression>

// The table name is worked out from className_, because the parameter has already been moved from;
// className_ must therefore stay declared before tableName_.
RecordClass::RecordClass(QString className, QList<FieldSpec> fields, QString createQuery,
                         QString tableNameOverride, QStringList doviriFields,
                         std::function<std::unique_ptr<BaseModel>()> factory)
    : className_(std::move(className))
    , tableName_(tableNameOverride.isEmpty() ? tableNameForClassName(className_) : std::move(tableNameOverride))
    , fields_(std::move(fields))
    , createQuery_(std::move(createQuery))
    , doviriFields_(std::move(doviriFields))
    , factory_(std::move(factory))
{
    // The base class's own transformers for fields of these names, unless a field chose one.
    for (FieldSpec &field : fields_) {
        if (field.transformer != FieldTransformer::Default)
            continue;
        if (field.name == QLatin1String("objectId") || field.name == QLatin1String("dirty")
            || field.name == QLatin1String("unitType"))
            field.transformer = FieldTransformer::Integer;
        else if (field.name == QLatin1String("difficultyLevel"))
            field.transformer = FieldTransformer::Difficulty;
    }
}

const FieldSpec *RecordClass::fieldNamed(const QString &name) const
{
    // The pointer refers into fields_, so it must not outlive this object.
    for (const FieldSpec &field : fields_)
        if (field.name == name)
            return &field;
    return nullptr;
}

bool RecordClass::hasKey(const QString &column) const
{
    // Compares the column key, whereas fieldNamed compares the field name.
    for (const FieldSpec &field : fields_)
        if (field.key == column)
            return true;
    return false;
}

QString RecordClass::createQuery() const
{
    return createQuery_.isEmpty() ? QString() : createQuery_.arg(tableName_);
}

QStringList RecordClass::doviriFields() const
{
    // An explicit list wins; otherwise every field but objectId and dirty is used.
    if (!doviriFields_.isEmpty())
        return doviriFields_;
    QStringList names;
    for (const FieldSpec &field : fields_)
        if (field.name != QLatin1String("objectId") && field.name != QLatin1String("dirty"))
            names << field.name;
    return names;
}

std::unique_ptr<BaseModel> RecordClass::makeRecord() const
{
    return factory_ ? factory_() : nullptr;
}

QString RecordClass::tableNameForClassName(const QString &className)
{
    // An underscore goes before a capital that follows a non-capital: "PhraseItem" becomes
    // "phrase_item", but "SQLRow" becomes "sqlrow".
    static const QRegularExpression capital(QStringLiteral("(?<=[^A-Z])([A-Z])"));
    QString name = className;
    name.replace(capital, QStringLiteral("_\\1"));
    return name.toLower();
}
