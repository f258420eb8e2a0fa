#pragma once

class LearningUnitReviewPhraseTableViewCell;

// Told when the sound button of a review row was tapped, with the speed to play at.
class LearningUnitReviewPhraseTableViewCellDelegate
{
public:
    virtual ~LearningUnitReviewPhraseTableViewCellDelegate() = default;
    // speed: 0 normal, 1 slow.
    virtual void learningUnitReview(LearningUnitReviewPhraseTableViewCell *cell, int speed) = 0;
};
