#include "progress/BrainMapDotButton.h"

#include "store/ZivSQLiteHelper.h"

namespace {

SQLRows userRows(const QString &sql, const QVariantList &values)
{
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

} // namespace

int BrainMapDotButton::getTextResourcesCountInArea(int area, int dot, int targetLanguage)
{
    return int(userRows(QStringLiteral("SELECT id FROM brain_map_dot WHERE target_language_id = ? AND area_index = ? AND dot_index = ?"),
                        {targetLanguage, area, dot})
                   .size());
}

int BrainMapDotButton::getDotsCountInArea(int area, int targetLanguage)
{
    return int(userRows(QStringLiteral("SELECT dot_index, COUNT(dot_index) AS count FROM brain_map_dot\t\tWHERE target_language_id = ? "
                                       "AND area_index = ?\t\tGROUP BY dot_index"),
                        {targetLanguage, area})
                   .size());
}

QStringList BrainMapDotButton::getDotIndexIdsInArea(int area, int targetLanguage, int maximum)
{
    QStringList dots;
    for (const SQLRow &row : userRows(QStringLiteral("SELECT dot_index, COUNT(dot_index) AS count FROM brain_map_dot\t\tWHERE "
                                                     "target_language_id = ? AND area_index = ?\t\tGROUP BY dot_index\t\tHAVING count < ?"),
                                      {targetLanguage, area, maximum}))
        dots << row.value(QStringLiteral("dot_index"));
    return dots;
}

bool BrainMapDotButton::isWord(int wordId, int area, int targetLanguage)
{
    return !userRows(QStringLiteral("SELECT id FROM brain_map_dot WHERE target_language_id = ? AND word_id = ? AND area_index = ?"),
                     {targetLanguage, wordId, area})
                .isEmpty();
}

int BrainMapDotButton::getAreaForScreenSource(int screenSource)
{
    switch (screenSource) {
    case 2:
    case 3: return 1;
    case 4: return 3;
    case 5: return 2;
    default: return 0;
    }
}
