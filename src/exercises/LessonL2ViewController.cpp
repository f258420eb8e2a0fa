/*
 * Turns the LessonT2ViewController typing exercise into one answered by ear, with separate
 * controls for normal and slow playback. The question label is filled while transparent and fades
 * in once the check display ends. The slow-play control has no position of its own: it is derived
 * from the sound button's frame, so it has to be placed again whenever that button moves. Typed
 * answers are compared with the solution word by word to decide whether an almost-right answer
 * reveals the solution.
 */
#include "exercises/LessonL2ViewController.h"

#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"

namespace {

constexpr double kTranslationRevealDuration = 0.6;

} // namespace

void LessonL2ViewController::loadView()
{
    LessonT2ViewController::loadView();
    // The question waits, invisible, for the check; until then the sound button stands alone in
    // the middle of its row, the slow-play control under it.
    defaultLabelQuestion()->setAlpha(0);
    SoundPlayButton *sound = soundPlayButton();
    IOUtilities::set(sound, (view()->bounds().width() - sound->frame().width()) / 2, IOUtilities::FrameX);
    const double side = IOUtilitiesGlobals::getValueByDeviceForPad(40, 28);
    slowPlayButton_ = kit::Button::withType(kit::Button::Type::Custom);
    // The x of 0 is provisional; placeSlowPlayButton() sets the real one, and the y stays as given
    // here.
    slowPlayButton_->setFrame(QRectF(0, sound->frame().bottom() + 2, side, side));
    slowPlayButton_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("sound_play_slow"))), kit::Control::Normal);
    slowPlayButton_->addTarget(this, [this](kit::Control *sender) { onSlowPlayButtonTap(static_cast<kit::Button *>(sender)); },
                               kit::Control::TouchUpInside);
    view()->addSubview(slowPlayButton_);
    placeSlowPlayButton();
}

void LessonL2ViewController::placeSlowPlayButton()
{
    if (!slowPlayButton_ || !soundPlayButton())
        return;
    const QRectF sound = soundPlayButton()->frame();
    // A sound button at x = 126 and 48 wide has its centre at 150, so a control 28 wide goes to x
    // = 136.
    IOUtilities::set(slowPlayButton_, sound.center().x() - slowPlayButton_->frame().width() / 2, IOUtilities::FrameX);
}

void LessonL2ViewController::loadData()
{
    // No word timings and no word buttons: the question is plain text.
    LessonViewController::loadData();
    loadWordData();
    updateQuizData();
}

void LessonL2ViewController::loadViews()
{
    LessonT2ViewController::loadViews();
    defaultLabelQuestion()->setText(questionText());
    KVXUtilities::setLightFont(defaultLabelQuestion());
}

void LessonL2ViewController::updateViewsAnimated(bool animated)
{
    // Goes straight to LessonViewController, so what LessonT2ViewController adds on appearance is
    // left out.
    LessonViewController::updateViewsAnimated(animated);
    if (animated)
        playQuestionSoundWithSpeed(0);
}

// The speed passed in is ignored: this button plays at speed 0, and speed 1 belongs to the
// slow-play control.
void LessonL2ViewController::didTapSoundPlayButtonWithSpeed(int) { playQuestionSoundWithSpeed(0); }

void LessonL2ViewController::onSlowPlayButtonTap(kit::Button *) { playQuestionSoundWithSpeed(1); }

void LessonL2ViewController::phonetic()
{
    // The hidden question keeps the text it got when the page was built; the solution follows.
    if (isQuizCompleted())
        return;
    setPhonetic(!isPhonetic());
    updateQuizData();
}

qsizetype LessonL2ViewController::firstDifferingWord(const QString &solution, const QString &answer)
{
    const QStringList solutionWords = IOUtilities::getWordsWithPunctuation(solution, true);
    QStringList typedWords = IOUtilities::getWordsWithPunctuation(answer, true);
    // Padding keeps typedWords[i] within range for each solution word. With the solution "the red
    // car" and the answer "the red", the third place holds a blank, which differs from "car", so
    // the result is 2.
    while (typedWords.size() < solutionWords.size())
        typedWords.append(QStringLiteral(" "));
    auto comparable = [](const QString &word) { return IOUtilities::getStrippedCopy(IOUtilities::getTransliteratedCopy(word)); };
    // The loop runs over the solution's words, so words typed beyond its count are not compared.
    for (qsizetype i = 0; i < solutionWords.size(); ++i)
        if (comparable(solutionWords[i]) != comparable(typedWords[i]))
            return i;
    return -1;
}

bool LessonL2ViewController::revealsAlmostRightAnswer() const { return firstDifferingWord(solutionText(), answer()) != -1; }

void LessonL2ViewController::showQuestionLabel()
{
    if (questionShown_)
        return;
    questionShown_ = true;
    QPointer<SoundPlayButton> sound = soundPlayButton();
    QPointer<DefaultLabel> label = defaultLabelQuestion();
    QPointer<LessonL2ViewController> self(this);
    const double x = IOUtilitiesGlobals::getValueByDeviceForPad(0, -7);
    // The sound button moves first because placeSlowPlayButton() reads its new frame; in the
    // opposite order the slow-play control would stay centred on the old place.
    kit::View::animateWithDuration(kTranslationRevealDuration, [self, sound, label, x] {
        if (sound)
            IOUtilities::set(sound, x, IOUtilities::FrameX);
        if (label)
            label->setAlpha(1);
        if (self)
            self->placeSlowPlayButton();
    });
}
