/*
 * Turns records into request JSON along two parallel paths, and reply objects into new records.
 * One path builds QJsonObjects and looks the field names up at each call; the other streams text
 * into a JSONWriter from a member table the constructor prepares once. Both send nested records
 * back through the upload-field functions, so below the top level the nested class's own list
 * applies, whatever list the outer call was given. The first failure ends the whole call and
 * passes up through each level.
 */
#include "store/BaseJSONAdapter.h"

#include "store/FieldTransformers.h"
#include "store/JSONWriter.h"

#include <algorithm>

namespace {

const QString &noRecordError()
{
    static const QString error = QStringLiteral("Could not convert model object to JSON dictionary: no record");
    return error;
}

// Writes each record with the adapter of its class and `fields` (or the class's upload fields),
// made once for a run of records of one class.
bool writeRecordArray(JSONWriter &writer, const QList<const BaseModel *> &models, QString *error, const QStringList &fields,
                      bool uploadFields)
{
    writer.beginArray();
    // Empty until the first record names a class. The adapter holds a reference member and so
    // cannot be assigned; emplace builds the next one in its place.
    std::optional<BaseJSONAdapter> adapter;
    const RecordClass *adapterClass = nullptr;
    for (const BaseModel *model : models) {
        if (!model) {
            if (error)
                *error = noRecordError();
            return false;
        }
        // Classes are compared by address, and only the last one is remembered: records of classes
        // A, A, B, A make three adapters.
        if (&model->recordClass() != adapterClass) {
            adapterClass = &model->recordClass();
            adapter.emplace(*adapterClass, uploadFields ? adapterClass->doviriFields() : fields);
        }
        // Taken after the opening bracket, so the difference below is the first record alone. With
        // 100 records and a first one of 200 bytes, (200 + 1) * 99 = 19899 bytes are asked for,
        // the extra 1 being the comma before each further record.
        const qsizetype before = writer.bytes().size();
        if (!adapter->writeJSON(writer, *model, error))
            return false;
        // A long list of one class: room for the rest at the size of its first record.
        if (model == models.first() && models.size() > 64)
            writer.reserve((writer.bytes().size() - before + 1) * (models.size() - 1));
    }
    writer.endArray();
    return true;
}

} // namespace

// Resolves the names once, so that streaming a record needs no lookup. The adapter keeps a
// reference to `cls` and pointers to its field specs, so both must outlive it.
BaseJSONAdapter::BaseJSONAdapter(const RecordClass &cls, QStringList fields)
    : class_(cls)
    , fields_(std::move(fields))
{
    QStringList names = fields_;
    if (names.isEmpty())
        for (const FieldSpec &field : class_.fields())
            names << field.name;
    for (const QString &name : std::as_const(names))
        if (const FieldSpec *field = class_.fieldNamed(name)) // a listed field without a key is left out
            members_ << field;
    // The sort must be stable: equal keys keep their list order, which puts the later one last in
    // its run. Fields a, b, c with keys "id", "name", "id" sort to a, c, b; the loop drops a
    // because c follows with the same key, and c, b remain.
    std::stable_sort(members_.begin(), members_.end(), [](const FieldSpec *a, const FieldSpec *b) { return a->key < b->key; });
    // Of a run of one key, the last written stays.
    QList<const FieldSpec *> kept;
    for (qsizetype i = 0; i < members_.size(); ++i)
        if (i + 1 == members_.size() || members_.at(i + 1)->key != members_.at(i)->key)
            kept << members_.at(i);
    members_ = kept;
    // Filled only after the duplicates are gone, because writeJSON pairs the two lists by index.
    for (const FieldSpec *field : std::as_const(members_))
        memberKeys_ << JSONWriter::keyText(field->key);
}

// The field getters may cast the model to their class unchecked, so `model` must be of the
// adapter's class. Inserting in list order lets a later field with the same key replace the
// earlier value.
std::optional<QJsonObject> BaseJSONAdapter::JSONDictionaryFromModel(const BaseModel &model, QString *error) const
{
    QStringList names = fields_;
    if (names.isEmpty())
        for (const FieldSpec &field : class_.fields())
            names << field.name;
    QJsonObject object;
    for (const QString &name : names) {
        const FieldSpec *field = class_.fieldNamed(name);
        if (!field)
            continue; // a listed field without a key is left out
        if (field->type == FieldType::Record || field->type == FieldType::RecordList) {
            const QList<const BaseModel *> nested = field->getRecords ? field->getRecords(model) : QList<const BaseModel *>();
            if (field->type == FieldType::Record) {
                // A missing single record is written as null and is no failure, while a null entry
                // inside a list fails the whole call.
                if (nested.isEmpty() || !nested.first()) {
                    object.insert(field->key, QJsonValue::Null);
                    continue;
                }
                std::optional<QJsonObject> inner = DoviriJSONDictionaryFromModel(*nested.first(), error);
                if (!inner)
                    return std::nullopt;
                object.insert(field->key, *inner);
            } else {
                std::optional<QJsonArray> inner = DoviriJSONArrayFromModels(nested, error);
                if (!inner)
                    return std::nullopt;
                object.insert(field->key, *inner);
            }
            continue;
        }
        const QVariant value = field->get(model);
        // A field's own JSON function takes precedence over its transformer.
        object.insert(field->key, field->writeJSON ? field->writeJSON(value) : FieldTransformers::write(field->transformer, value));
    }
    return object;
}

std::optional<QJsonObject> BaseJSONAdapter::JSONDictionaryFromModel(const BaseModel &model, QString *error, const QStringList &fields)
{
    return BaseJSONAdapter(model.recordClass(), fields).JSONDictionaryFromModel(model, error);
}

std::optional<QJsonArray> BaseJSONAdapter::JSONArrayFromModels(const QList<const BaseModel *> &models, QString *error,
                                                               const QStringList &fields)
{
    QJsonArray array;
    for (const BaseModel *model : models) {
        if (!model) {
            if (error)
                *error = noRecordError();
            return std::nullopt;
        }
        // Each record gets an adapter of its own class, so a list may mix classes; a name that one
        // class lacks is left out for its records only.
        std::optional<QJsonObject> object = JSONDictionaryFromModel(*model, error, fields);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return array;
}

std::optional<QJsonObject> BaseJSONAdapter::DoviriJSONDictionaryFromModel(const BaseModel &model, QString *error)
{
    // An empty upload list counts as no list, so every field of the table is then written.
    return JSONDictionaryFromModel(model, error, model.recordClass().doviriFields());
}

std::optional<QJsonArray> BaseJSONAdapter::DoviriJSONArrayFromModels(const QList<const BaseModel *> &models, QString *error)
{
    QJsonArray array;
    for (const BaseModel *model : models) {
        if (!model) {
            if (error)
                *error = noRecordError();
            return std::nullopt;
        }
        std::optional<QJsonObject> object = DoviriJSONDictionaryFromModel(*model, error);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return array;
}

bool BaseJSONAdapter::writeJSON(JSONWriter &writer, const BaseModel &model, QString *error) const
{
    writer.beginObject();
    for (qsizetype i = 0; i < members_.size(); ++i) {
        const FieldSpec *field = members_.at(i);
        // The key is out before the value is known, so each branch below must write exactly one
        // value or return false.
        writer.writtenKey(memberKeys_.at(i));
        if (field->type == FieldType::Record || field->type == FieldType::RecordList) {
            const QList<const BaseModel *> nested = field->getRecords ? field->getRecords(model) : QList<const BaseModel *>();
            if (field->type == FieldType::RecordList) {
                if (!writeDoviriJSONArray(writer, nested, error))
                    return false;
            } else if (nested.isEmpty() || !nested.first()) {
                writer.null();
            } else if (!writeDoviriJSON(writer, *nested.first(), error)) {
                return false;
            }
            continue;
        }
        const QVariant value = field->get(model);
        if (field->writeJSON)
            writer.value(field->writeJSON(value));
        else
            FieldTransformers::write(writer, field->transformer, value);
    }
    writer.endObject();
    return true;
}

bool BaseJSONAdapter::writeJSON(JSONWriter &writer, const BaseModel &model, QString *error, const QStringList &fields)
{
    return BaseJSONAdapter(model.recordClass(), fields).writeJSON(writer, model, error);
}

bool BaseJSONAdapter::writeJSONArray(JSONWriter &writer, const QList<const BaseModel *> &models, QString *error, const QStringList &fields)
{
    return writeRecordArray(writer, models, error, fields, false);
}

bool BaseJSONAdapter::writeDoviriJSON(JSONWriter &writer, const BaseModel &model, QString *error)
{
    return writeJSON(writer, model, error, model.recordClass().doviriFields());
}

bool BaseJSONAdapter::writeDoviriJSONArray(JSONWriter &writer, const QList<const BaseModel *> &models, QString *error)
{
    // The empty list is not used: the flag makes the helper take the upload fields of each
    // record's class.
    return writeRecordArray(writer, models, error, {}, true);
}

std::unique_ptr<BaseModel> BaseJSONAdapter::modelFromJSON(const RecordClass &cls, const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("Could not convert JSON dictionary to model object: Expected an NSDictionary, got: %1")
                         .arg(value.toVariant().toString());
        return nullptr;
    }
    std::unique_ptr<BaseModel> record = cls.makeRecord();
    // A record that fails halfway is destroyed here, so the caller gets a fully read record or
    // none.
    if (!record || !record->readJSON(value.toObject(), error))
        return nullptr;
    return record;
}
