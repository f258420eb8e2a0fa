#pragma once

#include "store/BaseModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class JSONWriter;

// Writes records as the JSON objects and arrays of the server's requests, limited to a list of
// fields (by default the record class's upload fields); nested records are written with their own
// upload fields. Either as QJsonObjects, or streamed into a JSONWriter with the same text as those
// objects give (their members in ascending order of keys). Reading server JSON into records is
// BaseModel::readJSON.
class BaseJSONAdapter
{
public:
    // An adapter for records of exactly `cls`, writing `fields` (null or empty: every field of the
    // field table).
    BaseJSONAdapter(const RecordClass &cls, QStringList fields);

    std::optional<QJsonObject> JSONDictionaryFromModel(const BaseModel &model, QString *error = nullptr) const;

    static std::optional<QJsonObject> JSONDictionaryFromModel(const BaseModel &model, QString *error, const QStringList &fields);
    static std::optional<QJsonArray> JSONArrayFromModels(const QList<const BaseModel *> &models, QString *error,
                                                         const QStringList &fields);
    static std::optional<QJsonObject> DoviriJSONDictionaryFromModel(const BaseModel &model, QString *error = nullptr);
    static std::optional<QJsonArray> DoviriJSONArrayFromModels(const QList<const BaseModel *> &models, QString *error = nullptr);

    // The streamed counterparts of the four above: the same objects and arrays written member by
    // member into `writer`, with no QJsonObject on the way (a request of thousands of records).
    // False, with `error`, where those give no value; the writer then holds part of one, which the
    // caller takes back (JSONWriter::rewind).
    bool writeJSON(JSONWriter &writer, const BaseModel &model, QString *error = nullptr) const;
    static bool writeJSON(JSONWriter &writer, const BaseModel &model, QString *error, const QStringList &fields);
    static bool writeJSONArray(JSONWriter &writer, const QList<const BaseModel *> &models, QString *error, const QStringList &fields);
    static bool writeDoviriJSON(JSONWriter &writer, const BaseModel &model, QString *error = nullptr);
    static bool writeDoviriJSONArray(JSONWriter &writer, const QList<const BaseModel *> &models, QString *error = nullptr);

    // Reads a JSON object of a server reply into a new record of `cls`; no record, with `error`,
    // when the value is not an object or a field cannot be set.
    static std::unique_ptr<BaseModel> modelFromJSON(const RecordClass &cls, const QJsonValue &value, QString *error = nullptr);

private:
    const RecordClass &class_;
    QStringList fields_;
    // The fields written, in the order of a QJsonObject's members: ascending keys, and of two
    // fields with one key only the later (whose value an object would keep).
    QList<const FieldSpec *> members_;
    QList<QByteArray> memberKeys_; // their keys as written (JSONWriter::keyText)
};
