#pragma once

#include "exercises/LessonT2ViewController.h"

namespace kit {
class Button;
}

// The listening typing exercise (type code 11): the learner hears a word or sentence and types it,
// or its translation, without seeing it. It is the typing translation exercise with a hidden
// question that the check reveals, no word buttons over the question, the audio on every
// appearance at normal speed (slow only from its own control) and nothing played after the check.
// An almost-right answer reveals the solution only when one of its words differs from the
// solution's beyond case, accents and punctuation.
class LessonL2ViewController : public LessonT2ViewController
{
    Q_OBJECT
public:
    LessonL2ViewController() = default;

    void loadView() override;
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    void phonetic() override;
    void didTapSoundPlayButtonWithSpeed(int speed) override;

    // The slow-play control's action.
    void onSlowPlayButtonTap(kit::Button *sender);
    kit::Button *slowPlayButton() const { return slowPlayButton_; }

    // Slides the sound button aside and fades the question in (0.6 s); once per page.
    void showQuestionLabel();
    bool isQuestionShown() const { return questionShown_; }

    // The first position where the typed words (padded with single blanks to the solution's count)
    // differ from the solution's words once both are transliterated and stripped; -1 when none.
    static qsizetype firstDifferingWord(const QString &solution, const QString &answer);

protected:
    int validatorQuizType() const override { return 11; }
    bool revealsAlmostRightAnswer() const override;
    void didHandleOutcome(float) override {}
    void checkDisplayDidEnd() override { showQuestionLabel(); }

private:
    // The slow-play control centred under the sound button.
    void placeSlowPlayButton();

    QPointer<kit::Button> slowPlayButton_;
    bool questionShown_ = false;
};
