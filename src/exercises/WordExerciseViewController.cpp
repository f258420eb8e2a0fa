/*
 * Turns a quiz item into the question and solution texts and keeps the question label, its word
 * buttons and its sound in line with them. Loading the word comes first, because updateQuizData
 * derives the texts from it; updateTranslations and fitQuestion then read the stored question.
 * Playback goes through the container and is skipped when there is none.
 */
#include "exercises/WordExerciseViewController.h"

#include "lesson/MainLessonViewController.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include "kit/text/Font.h"

namespace {

// The question may take this share of two lines of its label.
constexpr double kQuestionFill = 0.85;

} // namespace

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
    // The completion may run after this screen is gone, so it holds a guarded pointer, not this.
    QPointer<WordExerciseViewController> self(this);
    getTranslationsWithCompletion([self] {
        if (self)
            self->updateTranslations();
    });
}

// The loop tests the next size against the floor before stepping. From 14 points with a floor of
// 12.5 it can reach 13 but not 12, even if the text is still too wide there.
double WordExerciseViewController::fittingQuestionFontSize(const QString &text, const QFont &font, double width, double floor)
{
    const double room = kQuestionFill * 2 * width;
    double size = kit::Font::size(font);
    while (size - 1 >= floor && IOUtilities::getSizeForFont(text, KVXUtilities::lightFontWithSize(size)).width() > room)
        size -= 1;
    return size;
}

// Needs the label's final width and the text from updateQuizData.
void WordExerciseViewController::fitQuestion(double layoutSize)
{
    if (!defaultLabelQuestion_)
        return;
    const QFont font = defaultLabelQuestion_->font();
    const double width = defaultLabelQuestion_->bounds().width();
    if (IOUtilities::getSizeForFont(questionText_, font).width() <= kQuestionFill * 2 * width)
        return;
    defaultLabelQuestion_->setFont(KVXUtilities::lightFontWithSize(fittingQuestionFontSize(questionText_, font, width, layoutSize / 2)));
}
