#pragma once

#include "exercises/LessonT1ViewController.h"

// The listening token exercise (type code 5): the learner hears a word or sentence and builds it,
// or its translation, from word tokens without seeing it. It is the word-token translation exercise
// with a hidden question that the check reveals, no word buttons over the question, audio on every
// appearance and no word audio after the check.
class LessonL1ViewController : public LessonT1ViewController
{
    Q_OBJECT
public:
    LessonL1ViewController() = default;

    void loadView() override;
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;

    // Slides the sound button aside and fades the question in (0.6 s); once per page.
    void showQuestionLabel();
    bool isQuestionShown() const { return questionShown_; }

protected:
    TokenCheck tokenCheck() const override;
    QString titleKey() const override;
    // The hidden question keeps the text it got when the page was built.
    void refreshQuestion() override {}
    void checkDisplayDidEnd() override { showQuestionLabel(); }

private:
    bool questionShown_ = false;
};
