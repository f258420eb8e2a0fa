#pragma once

#include "shell/SuperViewController.h"

#include "kit/controls/Button.h"
#include "kit/text/Label.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class LearningUnitLog;

// The out-of-lives screen, laid over the page whose check lost the last life (a lesson page or the
// vocabulary quiz), as a child, never presented. Loading it closes the failed attempt and sends it;
// on appearing its panel pops in with the losing sound. Redo plays the unit again from the start
// with the attempt it holds; end game leaves the lesson flow. Main thread only.
class LessonFailViewController : public SuperViewController
{
    Q_OBJECT
public:
    // The tag of its root view, by which the lesson container removes it on a restart.
    static constexpr int kRootTag = 500;

    // Lays a new fail screen over `screen` as its child. The attempt it holds for a redo is a new
    // log of the same language, unit and difficulty as the current one (none without it), stored
    // once a redo starts it.
    static std::shared_ptr<LessonFailViewController> showOver(kit::ViewController &screen, int categoryId, int lessonId);

    std::shared_ptr<LearningUnitLog> learningUnitLog() const { return learningUnitLog_; }
    void setLearningUnitLog(std::shared_ptr<LearningUnitLog> log) { learningUnitLog_ = std::move(log); }
    // What starts the unit again on a screen underneath that is not a lesson page (the vocabulary
    // quiz's restartLesson, a screen of a higher library); a lesson page is restarted directly.
    void setRedoHandler(std::function<void()> handler) { redoHandler_ = std::move(handler); }
    // Time counting's screen source of a redo under such a screen (5 a vocabulary).
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }

    kit::View *endGameView() const { return endGameView_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonRedo() const { return buttonRedo_; }
    kit::Button *buttonMenu() const { return buttonMenu_; }
    kit::Label *labelRedo() const { return labelRedo_; }
    kit::Label *labelMenu() const { return labelMenu_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Plays the unit again: the screen underneath restarts (a lesson page under source 2 for a daily
    // lesson, 3 for a weekly one, else 0; the handler's screen under its source; anything else is
    // not restarted, source 0), the held attempt becomes current and time counting starts again.
    void onRedoClick(kit::Button *sender);
    void redo() { onRedoClick(buttonRedo_); }
    // Leaves the unit: time counting stops, the microphone may be used again; a lesson page
    // unwinds every registered screen, any other parent is dismissed by its presenter.
    void onMenuClick(kit::Button *sender);
    void menu() { onMenuClick(buttonMenu_); }

private:
    std::shared_ptr<LearningUnitLog> learningUnitLog_;
    std::function<void()> redoHandler_;
    int screenSource_ = 0;
    QPointer<kit::View> endGameView_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Button> buttonRedo_;
    QPointer<kit::Button> buttonMenu_;
    QPointer<kit::Label> labelRedo_;
    QPointer<kit::Label> labelMenu_;
    QList<kit::Label *> labelsFontLight_;
};
