#pragma once

#include "exercises/QuizWord.h"
#include "lesson/LessonViewController.h"
#include "speech/SoundPlayButton.h"
#include "speech/SoundPlayButtonDelegate.h"
#include "toolkit/labels/DefaultLabel.h"

#include <QPointer>

// What the exercises that ask about one word or sentence share: the quiz word in both languages, the
// question and the expected answer as shown, the question label with its word buttons and the sound
// button that plays the word's lesson audio at normal or slow speed. Main thread only.
class WordExerciseViewController : public LessonViewController, public SoundPlayButtonDelegate
{
    Q_OBJECT
public:
    ~WordExerciseViewController() override;

    // ---- Views ----
    SoundPlayButton *soundPlayButton() const { return soundPlayButton_; }
    DefaultLabel *defaultLabelQuestion() const { return defaultLabelQuestion_; }

    // ---- The quiz word ----
    const QuizWord &quizWord() const { return word_; }
    qint32 wordId() const { return word_.wordId; }
    QString questionText() const { return questionText_; }
    QString solutionText() const { return solutionText_; }
    QString audioFilePath() const { return word_.audioFilePath; }

    // ---- Audio ----
    void didTapSoundPlayButtonWithSpeed(int speed) override;
    // The word's lesson audio through the container (0 normal, 1 slow).
    void playQuestionSoundWithSpeed(int speed);

    // ---- Steps ----
    // Question and solution for the direction and the phonetic mode, and the word buttons' sentence.
    virtual void updateQuizData();
    // Lays the word buttons of the question over its label.
    void updateTranslations();
    // The word buttons now, and again once the server dictionary has answered.
    void loadTranslations();

    // ---- Fitting the question ----
    // The largest point size, from the font's size down by whole points, at which `text` takes at
    // most 0.85 of two lines of `width`; never below `floor`.
    static double fittingQuestionFontSize(const QString &text, const QFont &font, double width, double floor);
    // A question longer than 0.85 of two lines of its label gets the light font of the fitting
    // size, never below half of `layoutSize` (a question too long for any size would otherwise
    // shrink to nothing); one that fits keeps the label's font.
    void fitQuestion(double layoutSize);

protected:
    WordExerciseViewController() = default;

    // The word and direction from the quiz item.
    void loadWordData();
    void setQuestionText(const QString &text) { questionText_ = text; }
    void setSolutionText(const QString &text) { solutionText_ = text; }

    QPointer<SoundPlayButton> soundPlayButton_;
    QPointer<DefaultLabel> defaultLabelQuestion_;

private:
    QuizWord word_;
    QString questionText_;
    QString solutionText_;
};
