/*
 * Holds a learner's standing in one target language and moves it between the database, the server
 * form and the old user defaults. The profile's row has the plain values; streak days, time spent
 * and the progress payload are records of their own, which saveObject() saves after the row.
 * loadProgressFromFreshStart() fills the payload from the database, while a server reply fills it
 * through the field table. MultiLang's target language decides which profile is current, and
 * getCurrentProfile() may change it in turn.
 */
#include "server/Profile.h"

#include "store/BaseJSONAdapter.h"
#include "store/FieldTransformers.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "server/CompletedProgress.h"
#include "server/UserManager.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"

#include <QLocale>
#include <limits>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

const RecordClass &Profile::staticClass()
{
    // The payload's own object decides its class (logs or completions).
    FieldSpec progress;
    progress.name = QStringLiteral("progress");
    progress.key = QStringLiteral("progress");
    progress.type = FieldType::Record;
    progress.nested = &CompletedProgress::staticClass();
    // The pointer is only lent: the profile goes on owning the payload. Without one the list is
    // empty.
    progress.getRecords = [](const BaseModel &model) {
        const Progress *payload = static_cast<const Profile &>(model).progress();
        return payload ? QList<const BaseModel *>{payload} : QList<const BaseModel *>();
    };
    progress.setRecords = [](BaseModel &model, std::vector<std::unique_ptr<BaseModel>> records) {
        // Only the first record is used, and an empty list clears the profile's payload.
        std::shared_ptr<Progress> payload;
        if (!records.empty())
            payload.reset(dynamic_cast<Progress *>(records.front().release()));
        static_cast<Profile &>(model).setProgress(std::move(payload));
    };
    progress.readNested = [](const QJsonObject &object, QString *) -> std::unique_ptr<BaseModel> {
        return Progress::progressFromJSON(object);
    };
    static const RecordClass cls(
        QStringLiteral("Profile"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &Profile::targetLanguage_),
         fields::make(QStringLiteral("difficultyLevel"), QStringLiteral("difficulty"), &Profile::difficultyLevel_,
                      FieldTransformer::Difficulty),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &Profile::score_),
         fields::make(QStringLiteral("level"), QStringLiteral("level"), &Profile::level_),
         fields::day(QStringLiteral("streakDate"), QStringLiteral("streak_date"), &Profile::streakDate_),
         fields::make(QStringLiteral("streakCount"), QStringLiteral("streak_count"), &Profile::streakCount_),
         fields::make(QStringLiteral("streakRecord"), QStringLiteral("streak_record"), &Profile::streakRecord_),
         fields::recordList(QStringLiteral("streakDays"), QStringLiteral("streak_days"), &Profile::streakDays_),
         fields::recordList(QStringLiteral("timeSpent"), QStringLiteral("time_spent"), &Profile::timeSpent_), progress,
         createdAtField(), updatedAtField(), dirtyField()},
        RecordTables::createStatement(QStringLiteral("Profile")),
        QString(),
        {QStringLiteral("targetLanguage"), QStringLiteral("difficultyLevel"), QStringLiteral("score"), QStringLiteral("streakDate"),
         QStringLiteral("streakCount"), QStringLiteral("streakRecord"), QStringLiteral("streakDays"), QStringLiteral("timeSpent"),
         QStringLiteral("progress"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")},
        [] { return std::make_unique<Profile>(); });
    return cls;
}

Profile Profile::profileWithLanguage(int language)
{
    // The streak starts with today as its first day, so count and record are both 1. The profile
    // is not saved here.
    Profile profile;
    profile.targetLanguage_ = language;
    profile.level_ = 1;
    profile.streakDate_ = kit::Clock::shared().currentDateTime();
    profile.streakCount_ = 1;
    profile.streakRecord_ = 1;
    return profile;
}

std::optional<Profile> Profile::getCurrentProfile()
{
    // The profile of the chosen target language comes first; when it has none, the last stored
    // profile takes its place.
    std::optional<Profile> profile = getObjectByLanguage(int(MultiLang::getTargetLanguage()));
    if (!profile)
        profile = getLastObject();
    // An inactive language ends the search: no further profile is tried, and the target language
    // stays as it was.
    if (!profile || !MultiLang::isTargetLanguageActive(profile->targetLanguage()))
        return std::nullopt;
    // After the fallback the profile's language can differ from the chosen one, so the setting
    // follows the profile and the two agree again.
    MultiLang::setTargetLanguage(profile->targetLanguage());
    return profile;
}

QList<Profile> Profile::getLatestProfiles()
{
    const Profile *current = UserManager::sharedManager().currentProfile();
    const qint64 language = current ? current->targetLanguage() : MultiLang::getTargetLanguage();
    const qint64 mother = MultiLang::getMotherLanguage();
    // British English learners are not offered American English either.
    const qint64 alsoExcluded = mother == 1 ? 19 : mother;
    // The first part takes the current language, the second up to four others, by latest streak
    // day, then score, then save time. The inner SELECT is needed because SQLite applies ORDER BY
    // and LIMIT to a whole union otherwise. With mother language 1 both 1 and 19 are left out;
    // with 5 the last two values are both 5 and exclude just that one. The current language is
    // kept even if it is the mother language.
    return getModels({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? UNION ALL SELECT * FROM ( SELECT * FROM %1 WHERE "
                                     "target_language_id != ? AND target_language_id != ? AND target_language_id != ? ORDER BY "
                                     "streak_date DESC, score DESC, updated_at DESC LIMIT 4 )")
                          .arg(getTableName()),
                      {language, language, mother, alsoExcluded}})
        .value_or(QList<Profile>());
}

void Profile::migrateOldStreak()
{
    // The old streak is one map with "number", "best" and "date", and each entry is taken over on
    // its own if it is usable. The map stays in the user defaults, so another call writes the same
    // values over the profiles again.
    const QVariant stored = kit::UserDefaults::standard().objectForKey(QStringLiteral("streak"));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap streak = stored.toMap();
    // A count no int holds leaves the field as it is.
    auto count = [&streak](const char *key) -> std::optional<int> {
        const auto it = streak.constFind(QLatin1String(key));
        if (it == streak.constEnd())
            return std::nullopt;
        // Converted in 64 bits first, so that 3000000000 is recognised as too large instead of
        // being cut down by the cast to int.
        const std::optional<qint64> number = FieldTransformers::integerValue(*it);
        if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(*number);
    };
    const std::optional<int> number = count("number");
    const std::optional<int> best = count("best");
    // A date the profile could not write back as a day would leave it without a streak date.
    QDateTime date;
    // Becomes local midnight of that day. A text that names no real day, such as "2016-02-30",
    // gives an invalid date, and the profiles keep theirs.
    if (const auto it = streak.constFind(QStringLiteral("date")); it != streak.constEnd())
        date = QDate::fromString(it->toString(), kDayFormat).startOfDay();

    // Every stored profile takes the same streak, whatever its language.
    for (Profile &profile : getAllObjects().value_or(QList<Profile>())) {
        if (date.isValid())
            profile.setStreakDate(date);
        if (number)
            profile.setStreakCount(*number);
        if (best)
            profile.setStreakRecord(*best);
        profile.saveObject();
    }
}

void Profile::loadProgressFromFreshStart(bool freshStart, const RecordClass *progressClass)
{
    // Without a class nothing is loaded, and the payload from before stays.
    if (!progressClass)
        return;
    std::unique_ptr<BaseModel> made = progressClass->makeRecord();
    // If the record is no Progress, the cast gives null and made deletes the record on return.
    // Otherwise made has to release it below, or both pointers would delete it.
    std::shared_ptr<Progress> payload(dynamic_cast<Progress *>(made.get()));
    if (!payload)
        return;
    made.release();
    payload->loadAllProgressFromFreshStart(freshStart, targetLanguage_);
    progress_ = std::move(payload);
    // staticClass() returns one shared object, so comparing addresses is enough to tell the class.
    // For other payloads timeSpent_ keeps what it held.
    if (progressClass == &CompletedProgress::staticClass())
        timeSpent_ = TimeSpent::getAllObjectsByLanguage(targetLanguage_).value_or(QList<TimeSpent>());
}

bool Profile::saveObject()
{
    // Saves the profile's own row. A failure here or in a later step does not stop the rest; it
    // only makes the result false.
    bool saved = BaseModel::saveObject();
    if (progress_)
        saved = progress_->saveObject() && saved;
    // Rows of a server reply carry no language: they are this profile's.
    for (TimeSpent &row : timeSpent_) {
        row.setTargetLanguage(targetLanguage_);
        TimeSpent merged = TimeSpent::getObjectMergedWithObject(&row);
        saved = merged.saveObject() && saved;
        // The list then holds the merged row that was saved, not the one that came in.
        row = merged;
    }
    for (ScoreLog &day : streakDays_)
        saved = day.saveObject() && saved;
    return saved;
}

qint64 Profile::daysSinceStreakDate(const QDateTime &now) const
{
    // Counts calendar days in local time, not spans of 24 hours: from 23:50 to 00:10 is one day.
    // Without a valid streak date QDate::daysTo gives 0.
    return streakDate_.toLocalTime().date().daysTo(now.toLocalTime().date());
}

// A streak last extended yesterday (1 day) still counts, as today can continue it; from 2 days on
// it reads as 0. The stored count is not changed.
int Profile::currentStreakCount(const QDateTime &now) const { return daysSinceStreakDate(now) > 1 ? 0 : streakCount_; }

QVariant Profile::streakDateValue() const
{
    // The day as text; NULL without a date.
    return nullableText(getStringForDate(streakDate_));
}

SQLStatement Profile::getInsertQuery() const
{
    // The dirty flag is not among the inserted columns; only the update writes it.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, difficulty, score, level, streak_date, streak_count, "
                                    "streak_record, created_at, updated_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {targetLanguage_, difficultyLevel_, score_, level_, streakDateValue(), streakCount_, streakRecord_,
                      saveTimestamp(), saveTimestamp()});
}

SQLStatement Profile::getUpdateQuery() const
{
    // Values are bound in column order with the id last. created_at is not listed and so keeps its
    // first value.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, difficulty = ?, score = ?, level = ?, streak_date = ?, "
                                    "streak_count = ?, streak_record = ?, updated_at = ?, dirty = ? WHERE id = ?"),
                     {targetLanguage_, difficultyLevel_, score_, level_, streakDateValue(), streakCount_, streakRecord_,
                      saveTimestamp(), int(dirty()), objectId()});
}

SQLStatement Profile::getUniqueQuery() const
{
    // Looks for a row by target language instead of object id, so a profile without an id can
    // still find the stored one.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ?"), {targetLanguage_});
}

void Profile::mergeObject(const BaseModel &other)
{
    // The cast is unchecked, so other must be a Profile. Its values replace these even where they
    // are zero or empty, while object id, save times and dirty flag are not touched here. Both
    // profiles share one payload object afterwards, so a change made to it through one shows in
    // the other.
    const auto &profile = static_cast<const Profile &>(other);
    targetLanguage_ = profile.targetLanguage_;
    difficultyLevel_ = profile.difficultyLevel_;
    score_ = profile.score_;
    level_ = profile.level_;
    streakDate_ = profile.streakDate_;
    streakCount_ = profile.streakCount_;
    streakRecord_ = profile.streakRecord_;
    streakDays_ = profile.streakDays_;
    timeSpent_ = profile.timeSpent_;
    progress_ = profile.progress_;
}
