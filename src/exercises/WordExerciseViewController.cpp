#include "exercises/WordExerciseViewController.h"

#include "lesson/MainLessonViewController.h"

WordExerciseViewController::~WordExerciseViewController()
{
    // The button may outlive this screen by a turn (its view is deleted later).
    if (soundPlayButton_)
        soundPlayButton_->setDelegate(nullptr);
}

void WordExerciseViewController::didTapSoundPlayButtonWithSpeed(int speed) { playQuestionSoundWithSpeed(speed); }

void WordExerciseViewController::playQuestionSoundWithSpeed(int speed)
{
    if (MainLessonViewController *container = mainLessonViewController())
        container->playIAPAudio(word_.audioFilePath, speed);
}

void WordExerciseViewController::loadWordData()
{
    word_ = QuizWord::load(getQuizItem());
    setQuizReversed(word_.reversed);
}

void WordExerciseViewController::updateQuizData()
{
    const bool phonetic = isPhonetic();
    questionText_ = word_.questionText(phonetic);
    solutionText_ = word_.solutionText(phonetic);
    setTranslationTargetText(word_.translationText());
    setTranslationTargetPhonetic(word_.translationPhonetic());
}

void WordExerciseViewController::updateTranslations()
{
    if (defaultLabelQuestion_)
        createTranslateButtonFromTarget(questionText_, defaultLabelQuestion_);
}

void WordExerciseViewController::loadTranslations()
{
    loadTranslateButtonsData();
    updateTranslations();
    QPointer<WordExerciseViewController> self(this);
    getTranslationsWithCompletion([self] {
        if (self)
            self->updateTranslations();
    });
}
