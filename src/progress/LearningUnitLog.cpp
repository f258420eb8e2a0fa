#include "progress/LearningUnitLog.h"

LearningUnitLog::LearningUnitLog(const QString &unitId, int targetLanguage, int type, int difficulty)
    : unitId_(unitId), targetLanguage_(targetLanguage), type_(type), difficulty_(difficulty)
{
}
