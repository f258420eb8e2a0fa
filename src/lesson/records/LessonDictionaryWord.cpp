/*
 * Describes a dictionary word to the JSON layer and reads whole lists of such words. staticClass
 * holds the description, with textListField supplying the conversion both ways for the two text
 * lists; wordsFromJSON hands it to the adapter for each entry and copies the resulting records
 * out.
 */
#include "lesson/records/LessonDictionaryWord.h"

#include "store/BaseJSONAdapter.h"

#include <QJsonArray>

namespace {

// A list of texts; an element that is not a text (JSON null above all) stays as a null QString, so
// translations and their phonetic forms keep their places.
FieldSpec textListField(const QString &name, QStringList LessonDictionaryWord::*member)
{
    // The name doubles as the JSON key. The member pointer lets one function serve both lists, and
    // the unchecked casts below require that the spec is used only with LessonDictionaryWord
    // records.
    FieldSpec spec;
    spec.name = name;
    spec.key = name;
    spec.type = FieldType::List;
    spec.get = [member](const BaseModel &model) -> QVariant {
        QVariantList texts;
        for (const QString &text : static_cast<const LessonDictionaryWord &>(model).*member)
            texts << (text.isNull() ? QVariant() : QVariant(text));
        return texts;
    };
    // Elements "a", null and 5 are stored as "a" and two null texts; reading them back gives "a"
    // and two empty variants. An empty text that is not null stays a text.
    spec.set = [member](BaseModel &model, const QVariant &value) {
        QStringList texts;
        for (const QVariant &item : value.toList())
            texts << (item.typeId() == QMetaType::QString ? item.toString() : QString());
        static_cast<LessonDictionaryWord &>(model).*member = texts;
    };
    return spec;
}

} // namespace

const RecordClass &LessonDictionaryWord::staticClass()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RecordClass cls(QStringLiteral("LessonDictionaryWord"),
                                 {objectIdField(), fields::make(QStringLiteral("original"), QStringLiteral("original"), &LessonDictionaryWord::original_),
                                  textListField(QStringLiteral("text"), &LessonDictionaryWord::text_),
                                  textListField(QStringLiteral("phonetic"), &LessonDictionaryWord::phonetic_)},
                                 QString(), QString(), QStringList(), [] { return std::make_unique<LessonDictionaryWord>(); });
    return cls;
}

// An empty array gives an empty list, while a value that is not an array gives std::nullopt.
std::optional<QList<LessonDictionaryWord>> LessonDictionaryWord::wordsFromJSON(const QJsonValue &words)
{
    if (!words.isArray())
        return std::nullopt;
    QList<LessonDictionaryWord> list;
    for (const QJsonValue &entry : words.toArray()) {
        const std::unique_ptr<BaseModel> record = BaseJSONAdapter::modelFromJSON(staticClass(), entry);
        const auto *word = dynamic_cast<const LessonDictionaryWord *>(record.get());
        // Catches both a missing record and one of another class, as the cast gives null for
        // either. One such entry discards the whole list.
        if (!word)
            return std::nullopt;
        // Copied, because the record is freed at the end of this pass.
        list << *word;
    }
    return list;
}
