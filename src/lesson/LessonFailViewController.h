#pragma once

#include "shell/SuperViewController.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace kit {
class Button;
}
class LearningUnitLog;

// The out-of-lives screen, laid over the page whose check lost the last life. Loading it closes the
// failed attempt and sends it; the attempt it holds is the one a redo plays.
class LessonFailViewController : public SuperViewController
{
    Q_OBJECT
public:
    // The tag of its root view, by which the lesson container removes it on a restart.
    static constexpr int kRootTag = 500;

    // Lays a new fail screen over `screen` as its child. The attempt it holds for a redo is a new,
    // saved log of the same language, unit and difficulty as the current one (none without it).
    static std::shared_ptr<LessonFailViewController> showOver(kit::ViewController &screen, int categoryId, int lessonId);

    std::shared_ptr<LearningUnitLog> learningUnitLog() const { return learningUnitLog_; }
    void setLearningUnitLog(std::shared_ptr<LearningUnitLog> log) { learningUnitLog_ = std::move(log); }
    // What starts the unit again on the screen underneath (the vocabulary quiz's restartLesson);
    // without one the redo button does nothing.
    void setRedoHandler(std::function<void()> handler) { redoHandler_ = std::move(handler); }
    // Time counting's screen source of the unit a redo starts (5 a vocabulary).
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }

    kit::Button *buttonRedo() const { return buttonRedo_; }
    kit::Button *buttonMenu() const { return buttonMenu_; }

    void loadView() override;
    void viewDidLoad() override;

    // Plays the unit again: the screen underneath restarts, the held attempt becomes current and
    // time counting starts again.
    void redo();
    // Leaves the unit: time counting stops and the presented screens unwind.
    void menu();

private:
    std::shared_ptr<LearningUnitLog> learningUnitLog_;
    std::function<void()> redoHandler_;
    int screenSource_ = 0;
    QPointer<kit::Button> buttonRedo_;
    QPointer<kit::Button> buttonMenu_;
};
