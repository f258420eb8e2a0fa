/*
 * Turns the LessonT1ViewController token exercise into one answered by ear. loadView() makes the
 * question label transparent and centres the sound button, loadViews() fills the label, and an
 * animated appearance plays the question. The label stays unseen until the check display ends and
 * calls showQuestionLabel(), which slides the button aside to make room for it.
 */
#include "exercises/LessonL1ViewController.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace {

constexpr double kRevealDuration = 0.6;

} // namespace

void LessonL1ViewController::loadView()
{
    LessonT1ViewController::loadView();
    // The question waits, invisible, for the check; until then the sound button stands alone in
    // the middle of its row.
    defaultLabelQuestion()->setAlpha(0);
    SoundPlayButton *sound = soundPlayButton();
    // In a view 300 wide, a button 48 wide lands at x = 126.
    IOUtilities::set(sound, (view()->bounds().width() - sound->frame().width()) / 2, IOUtilities::FrameX);
}

void LessonL1ViewController::loadData()
{
    // Calls the token base directly, so a loadData() of LessonT1ViewController does not run here.
    TokenExerciseViewController::loadData();
    loadTokenWords();
}

QString LessonL1ViewController::titleKey() const
{
    return quizReversed() ? QStringLiteral("LESSON_L_TITLE") : QStringLiteral("LESSON_LB_TITLE");
}

void LessonL1ViewController::loadViews()
{
    LessonT1ViewController::loadViews();
    defaultLabelQuestion()->setText(questionText());
    KVXUtilities::setLightFont(defaultLabelQuestion());
}

void LessonL1ViewController::updateViewsAnimated(bool animated)
{
    // The tutorial's and the auto-play exceptions of the translation exercise do not apply.
    TokenExerciseViewController::updateViewsAnimated(animated);
    if (!animated)
        return;
    playQuestionSoundWithSpeed(0);
    createWiggle();
}

void LessonL1ViewController::showQuestionLabel()
{
    if (questionShown_)
        return;
    // Set before the animation starts, so a second call during the fade does nothing.
    questionShown_ = true;
    QPointer<SoundPlayButton> sound = soundPlayButton();
    QPointer<DefaultLabel> label = defaultLabelQuestion();
    const double x = IOUtilitiesGlobals::getValueByDeviceForPad(0, -7);
    // The block holds guarded pointers and skips a view that no longer exists when it runs.
    kit::View::animateWithDuration(kRevealDuration, [sound, label, x] {
        if (sound)
            IOUtilities::set(sound, x, IOUtilities::FrameX);
        if (label)
            label->setAlpha(1);
    });
}

TokenExerciseViewController::TokenCheck LessonL1ViewController::tokenCheck() const
{
    return TokenCheck{.quizType = 5, .answer = TokenCheck::Answer::WordsWithBlanks, .autoContinueInTutorial = true, .wordAudioAfterCheck = false};
}
