#include "server/Profile.h"

#include "store/FieldTransformers.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"

#include <QLocale>
#include <limits>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// "streak_date": the day as "yyyy-MM-dd" in the device's time zone, read back as its local midnight.
FieldSpec streakDateField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("streakDate");
    spec.key = QStringLiteral("streak_date");
    spec.type = FieldType::Text;
    spec.get = [](const BaseModel &model) -> QVariant {
        const QDateTime date = static_cast<const Profile &>(model).streakDate();
        return date.isValid() ? QVariant(BaseModel::getStringForDate(date)) : QVariant();
    };
    spec.set = [](BaseModel &model, const QVariant &value) {
        const QDate day = value.isValid() ? QDate::fromString(value.toString(), kDayFormat) : QDate();
        static_cast<Profile &>(model).setStreakDate(day.isValid() ? day.startOfDay() : QDateTime());
    };
    return spec;
}

} // namespace

const RecordClass &Profile::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("Profile"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &Profile::targetLanguage_),
         fields::make(QStringLiteral("difficultyLevel"), QStringLiteral("difficulty"), &Profile::difficultyLevel_,
                      FieldTransformer::Difficulty),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &Profile::score_),
         fields::make(QStringLiteral("level"), QStringLiteral("level"), &Profile::level_), streakDateField(),
         fields::make(QStringLiteral("streakCount"), QStringLiteral("streak_count"), &Profile::streakCount_),
         fields::make(QStringLiteral("streakRecord"), QStringLiteral("streak_record"), &Profile::streakRecord_), createdAtField(),
         updatedAtField(), dirtyField()},
        RecordTables::createStatement(QStringLiteral("Profile")),
        QString(),
        {QStringLiteral("targetLanguage"), QStringLiteral("difficultyLevel"), QStringLiteral("score"), QStringLiteral("streakDate"),
         QStringLiteral("streakCount"), QStringLiteral("streakRecord"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")},
        [] { return std::make_unique<Profile>(); });
    return cls;
}

Profile Profile::profileWithLanguage(int language)
{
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
    std::optional<Profile> profile = getObjectByLanguage(int(MultiLang::getTargetLanguage()));
    if (!profile)
        profile = getLastObject();
    if (!profile || !MultiLang::isTargetLanguageActive(profile->targetLanguage()))
        return std::nullopt;
    MultiLang::setTargetLanguage(profile->targetLanguage());
    return profile;
}

void Profile::migrateOldStreak()
{
    const QVariant stored = kit::UserDefaults::standard().objectForKey(QStringLiteral("streak"));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap streak = stored.toMap();
    // A count no int holds leaves the field as it is.
    auto count = [&streak](const char *key) -> std::optional<int> {
        const auto it = streak.constFind(QLatin1String(key));
        if (it == streak.constEnd())
            return std::nullopt;
        const std::optional<qint64> number = FieldTransformers::integerValue(*it);
        if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(*number);
    };
    const std::optional<int> number = count("number");
    const std::optional<int> best = count("best");
    // A date the profile could not write back as a day would leave it without a streak date.
    QDateTime date;
    if (const auto it = streak.constFind(QStringLiteral("date")); it != streak.constEnd())
        date = QDate::fromString(it->toString(), kDayFormat).startOfDay();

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

QString Profile::streakDateText() const
{
    return streakDate_.isValid() ? getStringForDate(streakDate_) : QString();
}

SQLStatement Profile::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, difficulty, score, level, streak_date, streak_count, "
                                    "streak_record, created_at, updated_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {targetLanguage_, difficultyLevel_, score_, level_, streakDateText(), streakCount_, streakRecord_,
                      saveTimestamp(), saveTimestamp()});
}

SQLStatement Profile::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, difficulty = ?, score = ?, level = ?, streak_date = ?, "
                                    "streak_count = ?, streak_record = ?, updated_at = ?, dirty = ? WHERE id = ?"),
                     {targetLanguage_, difficultyLevel_, score_, level_, streakDateText(), streakCount_, streakRecord_,
                      saveTimestamp(), int(dirty()), objectId()});
}

SQLStatement Profile::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ?"), {targetLanguage_});
}

void Profile::mergeObject(const BaseModel &other)
{
    const auto &profile = static_cast<const Profile &>(other);
    targetLanguage_ = profile.targetLanguage_;
    difficultyLevel_ = profile.difficultyLevel_;
    score_ = profile.score_;
    level_ = profile.level_;
    streakDate_ = profile.streakDate_;
    streakCount_ = profile.streakCount_;
    streakRecord_ = profile.streakRecord_;
}
