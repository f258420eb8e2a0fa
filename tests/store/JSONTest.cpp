/*
 * Checks how records are written as JSON for the server and how replies are read back into
 * records. Writing runs from a record through BaseJSONAdapter, which picks fields from the record
 * class's field table, to an object or array that the tests take apart. Reading runs the other way
 * through modelFromJSON, which gives no record and fills an error text when a value does not fit.
 * Folder adds a list of nested records, so both directions are also tried one level down.
 */
#include "StoreTestSupport.h"

#include "store/BaseJSONAdapter.h"
#include "store/CoachMark.h"
#include "store/FieldTransformers.h"

#include <QJsonDocument>

using namespace storetest;

namespace {

// A record holding a list of notes, uploading only some of its own fields.
class Folder : public Model<Folder>
{
public:
    static const RecordClass &staticClass()
    {
        FieldSpec notes;
        notes.name = QStringLiteral("notes");
        notes.key = QStringLiteral("notes");
        notes.type = FieldType::RecordList;
        notes.nested = &Note::staticClass();
        // Hands out borrowed pointers: the folder keeps ownership, so the list is good only while
        // the folder lives and its notes stay unchanged.
        notes.getRecords = [](const BaseModel &model) {
            QList<const BaseModel *> list;
            for (const auto &note : static_cast<const Folder &>(model).notes)
                list << note.get();
            return list;
        };
        // Replaces the whole list and takes ownership: release() gives each record up to the new
        // shared_ptr. The downcast to Note holds because nested names Note's class.
        notes.setRecords = [](BaseModel &model, std::vector<std::unique_ptr<BaseModel>> records) {
            auto &folder = static_cast<Folder &>(model);
            folder.notes.clear();
            for (auto &record : records)
                folder.notes.emplace_back(static_cast<Note *>(record.release()));
        };
        // Built once, on the first call, and returned by reference from then on. The list of name
        // and notes is what a default upload sends, which keeps id and dirty out of it.
        static const RecordClass cls(QStringLiteral("Folder"),
                                     {objectIdField(), fields::make(QStringLiteral("name"), QStringLiteral("name"), &Folder::name), notes,
                                      dirtyField()},
                                     QString(), QString(), QStringList({"name", "notes"}), [] { return std::make_unique<Folder>(); });
        return cls;
    }
    Folder() = default;
    // Clones each note, where a default copy would share them and a change through one folder
    // would show in the other. The entries must not be null, since each is dereferenced.
    Folder(const Folder &other)
        : Model<Folder>(other)
        , name(other.name)
    {
        for (const auto &note : other.notes)
            notes.emplace_back(std::make_shared<Note>(*note));
    }

    QString name;
    std::vector<std::shared_ptr<Note>> notes;
};

// Uses the given list instead of the class's upload fields. It dereferences the result straight
// away, so it suits only notes that are expected to convert.
QJsonObject noteJson(const Note &note, const QStringList &fields = {})
{
    return *BaseJSONAdapter::JSONDictionaryFromModel(note, nullptr, fields);
}

TEST(ServerJSON, DefaultUploadSkipsIdAndDirty)
{
    Note note;
    // The id is set so that its absence below comes from the upload list and not from a record
    // without one.
    note.setObjectId(9);
    note.count = 2;
    note.flag = true;
    note.score = 1.234;
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(note);
    EXPECT_FALSE(json.contains("id"));
    EXPECT_FALSE(json.contains("dirty"));
    EXPECT_TRUE(json.value("text").isNull()); // an absent text travels as null
    EXPECT_EQ(json.value("flag"), QJsonValue(true));
    EXPECT_EQ(json.value("count"), QJsonValue(2));
    // The score goes up rounded to two decimals: 1.234 becomes 1.23, while the unrounded value
    // would be 0.004 off and fail.
    EXPECT_NEAR(json.value("score").toDouble(), 1.23, 1e-6);
    EXPECT_TRUE(json.contains("created_at"));
}

TEST(ServerJSON, ExplicitListWritesExactlyTheFieldsWithKeys)
{
    Note note;
    note.text = QStringLiteral("x");
    // The unknown name is skipped without an error, and objectId is written under its JSON key id.
    // QJsonObject sorts its keys, so id comes first although text was asked for first.
    const QJsonObject json = noteJson(note, {"text", "noSuchField", "objectId"});
    EXPECT_EQ(json.keys(), QStringList({"id", "text"}));
    // An empty list means every field of the field table.
    EXPECT_EQ(noteJson(note).size(), Note::staticClass().fields().size());
}

TEST(ServerJSON, IntegerFlagsTravelAsNumbers)
{
    CoachMark mark;
    mark.setDone(true);
    const QJsonObject json = *BaseJSONAdapter::JSONDictionaryFromModel(mark, nullptr, {"done"});
    EXPECT_EQ(json.value("done"), QJsonValue(1));
}

TEST(ServerJSON, LanguageIdsTravelAsShortNames)
{
    Note note;
    note.language = 5;
    // The provider is static and would outlive the test, hence the reset at the end. It names only
    // id 5, so any other id reaching it would give an empty text instead of de.
    FieldTransformers::setLanguageShortDescProvider([](int id) { return id == 5 ? QStringLiteral("de") : QString(); });
    EXPECT_EQ(noteJson(note, {"language"}).value("target_language_id"), QJsonValue("de"));
    FieldTransformers::setLanguageShortDescProvider(nullptr);
}

TEST(ServerJSON, NestedRecordsUseTheirOwnUploadFields)
{
    Folder folder;
    folder.name = QStringLiteral("f");
    for (int i : {1, 2}) {
        auto note = std::make_shared<Note>();
        note->count = i;
        note->setObjectId(i);
        folder.notes.push_back(note);
    }
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(folder);
    EXPECT_EQ(json.keys(), QStringList({"name", "notes"}));
    const QJsonArray notes = json.value("notes").toArray();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.at(1).toObject().value("count"), QJsonValue(2));
    EXPECT_FALSE(notes.at(1).toObject().contains("id"));
    EXPECT_FALSE(notes.at(1).toObject().contains("dirty"));
}

TEST(ServerJSON, ArraysOfRecords)
{
    EXPECT_EQ(BaseJSONAdapter::DoviriJSONArrayFromModels({})->size(), 0);
    Note a, b;
    a.count = 1;
    b.count = 2;
    CoachMark mark;
    // Each record is written from its own class's table and keeps its place, so the CoachMark must
    // turn up in the middle with its coach_mark_id.
    const QJsonArray mixed = *BaseJSONAdapter::DoviriJSONArrayFromModels({&a, &mark, &b});
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_TRUE(mixed.at(1).toObject().contains("coach_mark_id"));
    EXPECT_EQ(BaseJSONAdapter::JSONArrayFromModels({&a, &b}, nullptr, {"count"})->at(1).toObject().keys(), QStringList({"count"}));
}

TEST(ServerJSON, ReadingRepliesIntoRecords)
{
    const QJsonObject reply = QJsonDocument::fromJson(R"({"name": "f", "dirty": 0,
        "notes": [{"id": 4, "text": "a", "count": 3, "flag": true, "score": 1.005}, {"count": 5, "text": null}]})")
                                  .object();
    QString error;
    std::unique_ptr<BaseModel> record = BaseJSONAdapter::modelFromJSON(Folder::staticClass(), reply, &error);
    ASSERT_TRUE(record) << qPrintable(error);
    const auto &folder = static_cast<const Folder &>(*record);
    ASSERT_EQ(folder.notes.size(), 2u);
    EXPECT_EQ(folder.notes[0]->objectId(), 4);
    EXPECT_TRUE(folder.notes[0]->flag);
    EXPECT_TRUE(folder.notes[1]->text.isNull());

    const QJsonObject badNested = QJsonDocument::fromJson(R"({"notes": [7]})").object();
    EXPECT_FALSE(BaseJSONAdapter::modelFromJSON(Folder::staticClass(), badNested, &error));
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("Could not convert JSON dictionary to model object"));
    EXPECT_FALSE(BaseJSONAdapter::modelFromJSON(Note::staticClass(), QJsonValue(3), &error));
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("Expected an NSDictionary"));
    // A null for a plain number field cannot be set; through the integer transformer it reads 0.
    EXPECT_FALSE(BaseJSONAdapter::modelFromJSON(Note::staticClass(), QJsonObject{{"count", QJsonValue::Null}}, &error));
    EXPECT_TRUE(BaseJSONAdapter::modelFromJSON(CoachMark::staticClass(), QJsonObject{{"done", QJsonValue::Null}}, &error));
}

struct NumberCase
{
    const char *name;
    const char *json;
    bool maps;
    int count; // when it maps
};

class ServerNumbers : public ::testing::TestWithParam<NumberCase>
{
};

// A number a field cannot hold fails the record like any other wrong type, instead of wrapping
// into another number (3e9 as a negative id).
TEST_P(ServerNumbers, OutsideTheFieldsRangeFailTheRecord)
{
    const NumberCase &c = GetParam();
    QJsonParseError parsed;
    const QJsonObject object = QJsonDocument::fromJson(c.json, &parsed).object();
    // A mistyped row would parse to an empty object and fail further down for a misleading reason;
    // this check points at the row itself.
    ASSERT_EQ(parsed.error, QJsonParseError::NoError) << c.json;
    QString error;
    const std::unique_ptr<BaseModel> record = BaseJSONAdapter::modelFromJSON(Note::staticClass(), object, &error);
    ASSERT_EQ(bool(record), c.maps) << qPrintable(error);
    if (!record) {
        EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("outside the range"));
        return;
    }
    EXPECT_EQ(static_cast<const Note &>(*record).count, c.count);
    // Holds for each row that maps, the fraction row included: its id 7.9 is cut to 7.
    EXPECT_EQ(record->objectId(), 7);
}

// The rows sit on both sides of the 32-bit limits: -2147483648 maps and -2147483649 fails.
// 4294967297 is 2^32 + 1 and would wrap to id 1. Numbers given as text obey the same limits. The
// smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an int before the minus
// is applied.
const NumberCase kNumbers[] = {
    {"IdWithExponentBeyondInt", R"({"id": 3e9, "count": 1})", false, 0},
    {"IdBeyondInt", R"({"id": 3000000000, "count": 1})", false, 0},
    {"CountBelowInt", R"({"id": 7, "count": -2147483649})", false, 0},
    {"CountBeyondEven64Bits", R"({"id": 7, "count": 1e300})", false, 0},
    {"CountAsTextBeyond64Bits", R"({"id": 7, "count": "99999999999999999999"})", false, 0},
    {"IdAsTextBeyondInt", R"({"id": "4294967297", "count": 1})", false, 0},
    {"LargestInt", R"({"id": 7, "count": 2147483647})", true, 2147483647},
    {"SmallestInt", R"({"id": 7, "count": -2147483648})", true, -2147483647 - 1},
    {"FractionIsCutTowardsZero", R"({"id": 7.9, "count": -2.9})", true, -2},
};

INSTANTIATE_TEST_SUITE_P(Store, ServerNumbers, ::testing::ValuesIn(kNumbers), [](const auto &row) { return std::string(row.param.name); });

} // namespace
