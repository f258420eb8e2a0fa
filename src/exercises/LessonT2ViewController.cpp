/*
 * Turns typed text into a judged answer, using one text view both as answer field and as
 * placeholder, with placeholderHidden_ telling which of the two it holds. A check locks the field
 * and hands its text to the validator; the reply reaches onOutcome, which either recolours the
 * text in place or swaps it for a label. For a revealed solution, revealSolution and slideSolution
 * then follow each other through completion blocks. The visuals finish in checkDisplayDidEnd,
 * while didHandleOutcome decides separately whether the word is played. Pending callbacks hold
 * guarded pointers, because the screen or a label can go away before they run.
 */
#include "exercises/LessonT2ViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/SolutionValidator.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace {

// The reveal waits 0.6 once the typed answer has taken its colour, then slides for another 0.6, so
// checkDisplayDidEnd comes about 1.2 after the recolouring ends.
constexpr double kSolutionPause = 0.6;
constexpr double kSolutionSlide = 0.6;
constexpr double kSolutionAnswerAlpha = 0.5;
constexpr double kSolutionAnswerScale = 0.7;
constexpr double kPlaceholderAlpha = 0.7;

// Shared by every instance; each new one sets it for its device.
double s_gap = 10;

} // namespace

LessonT2ViewController::LessonT2ViewController()
    : placeholderColour_(IOUtilities::whiteColorWithAlpha(kPlaceholderAlpha))
{
    s_gap = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
}

LessonT2ViewController::~LessonT2ViewController()
{
    // The text view may outlive this screen by a turn (its view is deleted later).
    if (textViewUserInput_)
        textViewUserInput_->setDelegate(nullptr);
}

// Until the first instance is made this gives the initial 10, whatever the device.
double LessonT2ViewController::gap() { return s_gap; }

void LessonT2ViewController::viewDidLoad()
{
    // Both flags go in ahead of the base call, so they are already set while the base viewDidLoad
    // runs.
    setLoadDataOnLoad(true);
    setLoadViewsOnLoad(true);
    LessonViewController::viewDidLoad();
}

void LessonT2ViewController::loadView()
{
    LessonViewController::loadView();
    // Just the size of the exercise frame is used; the origin stays at zero. It has to be set
    // before buildViews, which derives the widths of its rectangles from the root's bounds.
    view()->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    buildViews();
}

void LessonT2ViewController::buildViews()
{
    // The question row (sound button beside the question) and the answer's text view below it. The
    // text view ends above where Continue stands while the keyboard is up.
    kit::View *root = view();
    const bool pad = IOUtilitiesGlobals::isPad();
    const bool phone4 = !pad && IOUtilitiesGlobals::isPhone4();
    const double w = root->bounds().width();
    struct Plan
    {
        QRectF sound, question, text;
    };
    // All three rectangles are in the root's coordinates, and the question takes the width left
    // beside the sound button: on a phone 320 wide it starts at 56 and is 264 wide, ending at the
    // right edge. The pad test comes first, and phone4 is false on a pad.
    const Plan plan = pad      ? Plan{QRectF(0, 20, 80, 80), QRectF(100, 0, w - 100, 130), QRectF(0, 150, w, 260)}
                      : phone4 ? Plan{QRectF(0, 12, 48, 48), QRectF(56, 0, w - 56, 76), QRectF(0, 92, w, 150)}
                               : Plan{QRectF(0, 16, 48, 48), QRectF(56, 0, w - 56, 84), QRectF(0, 96, w, 150)};

    soundPlayButton_ = new SoundPlayButton(plan.sound);
    root->addSubview(soundPlayButton_);

    defaultLabelQuestion_ = new DefaultLabel(plan.question);
    defaultLabelQuestion_->setNumberOfLines(0);
    defaultLabelQuestion_->setFont(KVXUtilities::regularFontWithSize(pad ? 34 : 22));
    defaultLabelQuestion_->setTextColor(Qt::white);
    root->addSubview(defaultLabelQuestion_);

    textViewUserInput_ = new kit::TextView(plan.text);
    textViewUserInput_->setBackgroundColor(QColor(255, 255, 255, 46));
    textViewUserInput_->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Done);
    // The answer is judged as typed, so a correction made by the keyboard would change what is
    // judged.
    textViewUserInput_->setAutocorrectionType(kit::TextInputTraits::AutocorrectionType::No);
    root->addSubview(textViewUserInput_);
}

// ---- Loading ----

void LessonT2ViewController::loadData()
{
    LessonViewController::loadData();
    loadWordData();
    const QString audio = audioFilePath();
    // A word without audio gets an empty path; the empty name is not passed to
    // getPathForAudioName.
    setSolutionAudioFilePath(audio.isEmpty() ? QString() : getPathForAudioName(audio));
    updateQuizData();
    loadTranslations();
}

// ---- Views ----

void LessonT2ViewController::loadViews()
{
    LessonViewController::loadViews();
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));
    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(0);
    // The placeholder names the language of the answer: the target language in a reversed quiz,
    // otherwise the mother language.
    const QString language =
        MultiLang::getLanguageStringInSentence(quizReversed() ? MultiLang::getTargetLanguage() : MultiLang::getMotherLanguage());
    // Needed before the setTextViewPlaceholderHidden call below, which writes this text into the
    // view. The two-argument arg replaces both markers in one pass, so a marker inside the
    // localised prompt would stay plain text.
    placeholderText_ = QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("LESSON_TYPE_IN_")), language);
    textViewUserInput_->setDelegate(this);
    textViewUserInput_->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20)));
    textViewUserInput_->setTextContainerInset(QMarginsF(4, 4, 4, 4));
    textViewUserInput_->layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPhone(4));
    // Takes the planned height of 150 down to 100, so the field that starts at 92 ends at 192
    // instead of 242.
    if (IOUtilitiesGlobals::isPhone4())
        IOUtilities::decrementAttribute(textViewUserInput_, IOUtilities::FrameHeight, 50);
    setTextViewPlaceholderHidden(false);
}

void LessonT2ViewController::setTextViewPlaceholderHidden(bool hidden)
{
    // The flag is recorded even while there is no text view. Both directions replace the view's
    // text, so a call with true wipes whatever was typed; callers must check the flag first if the
    // text is to survive.
    placeholderHidden_ = hidden;
    if (!textViewUserInput_)
        return;
    bool right = false;
    if (hidden) {
        textViewUserInput_->setText(QString());
        textViewUserInput_->setTextColor(Qt::white);
        // Right to left for a right-to-left script not shown romanised.
        right = quizWord().isAnswerRTL(isPhonetic());
    } else {
        // The placeholder is written in the mother language.
        textViewUserInput_->setText(placeholderText_);
        textViewUserInput_->setTextColor(placeholderColour_);
        right = MultiLang::isMotherRTL();
    }
    textViewUserInput_->setTextAlignment(right ? kit::TextAlignment::Right : kit::TextAlignment::Left);
}

void LessonT2ViewController::updateViewsAnimated(bool animated)
{
    LessonViewController::updateViewsAnimated(animated);
    // A reversed quiz starts silently unless auto play is on. didHandleOutcome makes the opposite
    // test, so the word left out here can be played after the check.
    if (animated && (!quizReversed() || isAutoPlayAudioActive()))
        playQuestionSoundWithSpeed(0);
}

// ---- Typing ----

bool LessonT2ViewController::textViewShouldBeginEditing(kit::TextView &)
{
    // Going back into a field that holds a typed answer leaves it alone, since the flag is still
    // true then.
    if (!placeholderHidden_)
        setTextViewPlaceholderHidden(true);
    return true;
}

bool LessonT2ViewController::shouldChangeTextInRange(kit::TextView &textView, int, int, const QString &replacement)
{
    if (replacement != QStringLiteral("\n"))
        return true;
    // The return key acts as Done: the answer never holds a line break.
    textView.resignFirstResponder();
    // Finishing with nothing typed brings the placeholder back, which also lets the next
    // textViewShouldBeginEditing clear it again.
    if (textView.text().isEmpty())
        setTextViewPlaceholderHidden(false);
    return false;
}

void LessonT2ViewController::textViewDidChange(kit::TextView &textView)
{
    // Taken before the placeholder can be written back. Reading the text again further down would
    // find the placeholder and switch Check on for an empty answer.
    const bool empty = IOUtilities::isEmpty(textView.text());
    if (empty) {
        setTextViewPlaceholderHidden(false);
        textView.resignFirstResponder();
    }
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(!empty);
}

// ---- The phonetic toggle ----

void LessonT2ViewController::phonetic()
{
    // After completion the toggle does nothing, so the question stays in the form in which it was
    // answered.
    if (isQuizCompleted())
        return;
    // Flipped first, so that the quiz data, the question and the translations below are refreshed
    // for the new form. The typed text is not touched here.
    setPhonetic(!isPhonetic());
    updateQuizData();
    if (defaultLabelQuestion_)
        defaultLabelQuestion_->setText(questionText());
    loadTranslations();
}

// ---- The check ----

void LessonT2ViewController::evaluateUserInput(CheckCompletion completion)
{
    LessonViewController::evaluateUserInput(completion);
    // Nothing in this class turns interaction on again. The text therefore can't be edited while
    // the validator works, and makeAnswerLabel later copies the same text that was judged.
    textViewUserInput_->setUserInteractionEnabled(false);
    // As typed: the validator does its own normalising.
    const QString answer = textViewUserInput_->text();
    setAnswer(answer);

    const QuizWord &word = quizWord();
    // Kept in a member because a local validator would be destroyed on return, perhaps before its
    // reply. The word's data must all be set before validateForText starts.
    validator_ = SolutionValidator::validator();
    validator_->setWordId(word.wordId);
    validator_->setMotherText(word.motherText);
    validator_->setSolutionText(word.answerText());
    validator_->setSolutionPhonetic(word.answerPhonetic());
    validator_->setQuizReversed(quizReversed());
    validator_->setSolutionLanguage(word.answerLanguage());
    validator_->setQuizType(validatorQuizType());
    // The reply does not keep the screen alive. If the screen has gone by then, the outcome is
    // dropped and the completion is not called.
    QPointer<LessonT2ViewController> self(this);
    validator_->validateForText(answer, [self, completion](int outcome) {
        if (self)
            self->onOutcome(outcome, completion);
    });
}

void LessonT2ViewController::onOutcome(int outcome, const CheckCompletion &completion)
{
    const QColor colour = outcome == SolutionValidator::kWrong      ? wrongAnswerTextColor()
                          : outcome == SolutionValidator::kAccepted ? almostAnswerColor()
                                                                    : correctAnswerTextColor();
    // What the completion returns is the wait before the word may be played: 1.5 plays it 1.5
    // later, while -1 plays nothing. A missing completion counts as -1.
    float delay = 0;
    if (outcome == SolutionValidator::kExact) {
        delay = completion ? completion(true) : -1;
        // The completion has already run at this point; its delay is then overridden, so that the
        // word is not played while the quiz moves on by itself.
        if (isAutoContinueQuizActive()) {
            scheduleAutoContinue();
            delay = -1;
        }
        // The typed text stays where it is and takes the colour.
        QPointer<kit::TextView> text = textViewUserInput_;
        IOUtilities::transitionWithAnimations(text, [text, colour] {
            if (text)
                text->setTextColor(colour);
        });
        checkDisplayDidEnd();
    } else {
        // Must come before the text is cleared below, as the label copies its text, font, colour
        // and alignment from the text view.
        makeAnswerLabel();
        if (outcome == SolutionValidator::kAccepted) {
            // Set before the container asks for it inside its completion.
            answerTolerance_ = true;
            delay = completion ? completion(true) : -1;
        } else {
            delay = completion ? completion(false) : -1;
        }
        // Emptied directly and not through setTextViewPlaceholderHidden(false), which would put
        // the placeholder under the label.
        textViewUserInput_->setText(QString());
        // A wrong answer is revealed whatever the hook says, and it alone jiggles. When the hook
        // declines for an almost-right answer, the label keeps the colour it copied, since
        // revealSolution is what applies the outcome's colour.
        if (outcome == SolutionValidator::kWrong || revealsAlmostRightAnswer())
            revealSolution(outcome == SolutionValidator::kWrong, colour);
        else
            checkDisplayDidEnd();
    }
    didHandleOutcome(delay);
}

void LessonT2ViewController::didHandleOutcome(float delay)
{
    // The learner has not heard the word yet: it follows the container's feedback.
    const bool tapped = soundPlayButton_ && soundPlayButton_->wasTapped();
    if (delay == -1 || tapped || !quizReversed() || isAutoPlayAudioActive())
        return;
    QPointer<LessonT2ViewController> self(this);
    // Negative delays other than -1 are raised to zero. The quiz may end during the wait, so the
    // container is looked up and asked again when the time comes.
    kit::after(std::max(0.0, double(delay)), [self] {
        MainLessonViewController *container = self ? self->mainLessonViewController() : nullptr;
        if (container && !container->isQuizDone())
            self->playQuestionSoundWithSpeed(0);
    }, this);
}

void LessonT2ViewController::makeAnswerLabel()
{
    // Puts the label over the typed text: a field at (0, 96) sized 320 by 150 gives a label at (9,
    // 100) that is 302 wide.
    const QRectF inset = textViewUserInput_->frame().adjusted(9, 4, -9, -4);
    kit::Label *label = IOUtilities::labelWithText(textViewUserInput_->text());
    // Scaled and moved later about its top left corner.
    label->layer()->setAnchorPoint(QPointF(0, 0));
    label->setFrame(inset);
    label->setFont(textViewUserInput_->font());
    label->setNumberOfLines(0);
    label->setTextColor(textViewUserInput_->textColor());
    label->setTextAlignment(textViewUserInput_->textAlignment());
    label->sizeToFit();
    // sizeToFit is there for the height; the full width is then restored, so that right-aligned
    // text still ends at the field's right side.
    IOUtilities::set(label, inset.width(), IOUtilities::FrameWidth);
    view()->addSubview(label);
    answerLabel_ = label;
}

void LessonT2ViewController::revealSolution(bool jiggle, const QColor &colour)
{
    kit::Label *answer = answerLabel_;
    const QRectF a = answer->frame();
    // Starts one answer height plus the gap higher: an answer at y 100 with height 24 and a gap of
    // 10 puts the solution at y 66, ending at 90. It stays invisible until slideSolution fades it
    // in.
    kit::Label *solution = IOUtilities::labelWithText(solutionText(), QRectF(a.x(), a.y() - a.height() - s_gap, a.width(), a.height()));
    solution->setAlpha(0);
    solution->setFont(textViewUserInput_->font());
    solution->setNumberOfLines(0);
    solution->setTextColor(correctAnswerBackgroundColor());
    solution->setTextAlignment(answer->textAlignment());
    view()->addSubview(solution);
    solutionLabel_ = solution;

    QPointer<kit::Label> label = answer;
    QPointer<LessonT2ViewController> self(this);
    IOUtilities::transitionWithAnimations(answer, [label, colour] {
        if (label)
            label->setTextColor(colour);
    }, [self, label, jiggle](bool) {
        if (!self)
            return;
        if (jiggle && label)
            KVXUtilities::jiggleWithDirection(label, 0);
        // Counted from the end of the recolouring, not from the end of the jiggle, which has only
        // just started here.
        kit::after(kSolutionPause, [self] {
            if (self)
                self->slideSolution();
        }, self);
    });
}

void LessonT2ViewController::slideSolution()
{
    QPointer<kit::Label> answer = answerLabel_;
    QPointer<kit::Label> solution = solutionLabel_;
    // The end is still reported when a label has gone, so an override waiting for
    // checkDisplayDidEnd is not left hanging.
    if (!answer || !solution) {
        checkDisplayDidEnd();
        return;
    }
    // Read before the animation moves and scales the answer, because the solution must land in
    // this exact rectangle.
    const QRectF a = answer->frame();
    // Leaves half a gap below the solution. With a height of 24 and a gap of 10 the drop is 29:
    // the solution fills 100 to 124 and the typed answer starts at 129.
    const double drop = a.height() + s_gap / 2;
    QPointer<LessonT2ViewController> self(this);
    kit::View::animateWithDuration(kSolutionSlide, [answer, solution, a, drop] {
        if (solution) {
            solution->setAlpha(1);
            solution->setFrame(a);
        }
        if (answer) {
            answer->setAlpha(kSolutionAnswerAlpha);
            answer->setTransform(QTransform::fromScale(kSolutionAnswerScale, kSolutionAnswerScale));
            answer->setCenter(answer->center() + QPointF(0, drop));
        }
    }, [self](bool) {
        if (self)
            self->checkDisplayDidEnd();
    });
}
