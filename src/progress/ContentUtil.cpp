/*
 * Forwards category progress to ProgressCoefficient and computes conversation progress from the
 * two line counts of GameScore.
 */
#include "progress/ContentUtil.h"

#include "progress/GameScore.h"
#include "progress/ProgressCoefficient.h"

#include <algorithm>

float ContentUtil::getProgressForCategory(int category, int difficulty)
{
    return ProgressCoefficient::getProgressCoefficientForCategory(category, difficulty == 0 ? 1 : difficulty).progress();
}

float ContentUtil::getProgressForConversation(int conversation, int language)
{
    const int recorded = GameScore::getRecordedItemsCountForConversation(conversation, language);
    // The larger count is the divisor, so 3 recorded lines against a total of 0 give 1.
    const int lines = std::max(recorded, GameScore::getTotalItemsCountForConversation(conversation, language));
    return lines > 0 ? std::min(1.0f, float(recorded) / float(lines)) : 0.0f;
}
