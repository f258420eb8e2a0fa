#pragma once

// The weight of a group of learning units: what the completed ones weigh and what all of them
// weigh. Progress is the first over the second.
class LearningUnitCoefficient
{
public:
    LearningUnitCoefficient() = default;
    LearningUnitCoefficient(float completed, float total)
        : completedUnitsCoefficient_(completed)
        , totalUnitsCoefficient_(total)
    {
    }

    float completedUnitsCoefficient() const { return completedUnitsCoefficient_; }
    void setCompletedUnitsCoefficient(float value) { completedUnitsCoefficient_ = value; }
    float totalUnitsCoefficient() const { return totalUnitsCoefficient_; }
    void setTotalUnitsCoefficient(float value) { totalUnitsCoefficient_ = value; }

    // Adds the other's two weights to this one's; returns this one.
    LearningUnitCoefficient &addLearningUnitCoefficient(const LearningUnitCoefficient &other)
    {
        completedUnitsCoefficient_ += other.completedUnitsCoefficient_;
        totalUnitsCoefficient_ += other.totalUnitsCoefficient_;
        return *this;
    }

    // Completed over total; 0 when nothing weighs anything (no units).
    float progress() const { return totalUnitsCoefficient_ > 0 ? completedUnitsCoefficient_ / totalUnitsCoefficient_ : 0.0f; }

private:
    float completedUnitsCoefficient_ = 0;
    float totalUnitsCoefficient_ = 0;
};
