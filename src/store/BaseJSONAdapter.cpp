#include "store/BaseJSONAdapter.h"

#include "store/FieldTransformers.h"

BaseJSONAdapter::BaseJSONAdapter(const RecordClass &cls, QStringList fields)
    : class_(cls)
    , fields_(std::move(fields))
{
}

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
                *error = QStringLiteral("Could not convert model object to JSON dictionary: no record");
            return std::nullopt;
        }
        std::optional<QJsonObject> object = JSONDictionaryFromModel(*model, error, fields);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return array;
}

std::optional<QJsonObject> BaseJSONAdapter::DoviriJSONDictionaryFromModel(const BaseModel &model, QString *error)
{
    return JSONDictionaryFromModel(model, error, model.recordClass().doviriFields());
}

std::optional<QJsonArray> BaseJSONAdapter::DoviriJSONArrayFromModels(const QList<const BaseModel *> &models, QString *error)
{
    QJsonArray array;
    for (const BaseModel *model : models) {
        if (!model) {
            if (error)
                *error = QStringLiteral("Could not convert model object to JSON dictionary: no record");
            return std::nullopt;
        }
        std::optional<QJsonObject> object = DoviriJSONDictionaryFromModel(*model, error);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return array;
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
    if (!record || !record->readJSON(value.toObject(), error))
        return nullptr;
    return record;
}
