#pragma once

#include "shell/SuperViewController.h"

#include <memory>

class LearningUnitLog;

// The out-of-lives screen, laid over the page whose check lost the last life. Loading it closes the
// failed attempt and sends it; the attempt it holds is the one a redo plays.
class LessonFailViewController : public SuperViewController
{
    Q_OBJECT
public:
    // The tag of its root view, by which the lesson container removes it on a restart.
    static constexpr int kRootTag = 500;

    std::shared_ptr<LearningUnitLog> learningUnitLog() const { return learningUnitLog_; }
    void setLearningUnitLog(std::shared_ptr<LearningUnitLog> log) { learningUnitLog_ = std::move(log); }

    void viewDidLoad() override;

private:
    std::shared_ptr<LearningUnitLog> learningUnitLog_;
};
