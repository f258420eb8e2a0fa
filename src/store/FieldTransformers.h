#pragma once

#include "store/RecordClass.h"

#include <QJsonValue>
#include <QVariant>
#include <functional>
#include <optional>

class JSONWriter;

// The two directions of the record field transformers: reading a row's text or a JSON value into
// a field value (absent = invalid QVariant), and writing a field value to JSON.
namespace FieldTransformers {

QVariant read(FieldTransformer transformer, const QVariant &value);
QJsonValue write(FieldTransformer transformer, const QVariant &value);
// The same value as write() gives, written into a streamed request (no QJsonValue on the way for
// the plain and the numeric transformers).
void write(JSONWriter &writer, FieldTransformer transformer, const QVariant &value);

// The short name of a language id, used when writing language fields. The languages table sets it
// (until then ids are written as numbers).
void setLanguageShortDescProvider(std::function<QString(int)> provider);

// The leading number of a text ("12abc" 12, "abc" 0), as numeric fields read their row texts.
qint64 leadingInteger(const QString &text);
double leadingDouble(const QString &text);

// A value as a whole number: a text by its leading number, a fraction cut towards zero. No value
// for one outside the 64-bit range (a text too long, 1e300, infinity, not a number), which a plain
// cast would turn into any number at all.
std::optional<qint64> integerValue(const QVariant &value);

} // namespace FieldTransformers
