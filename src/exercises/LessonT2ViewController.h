#pragma once

#include "exercises/WordExerciseViewController.h"

#include "kit/text/TextView.h"

#include <QPointer>
#include <memory>

class SolutionValidator;
namespace kit {
class Label;
}

// The typing translation exercise (type code 2, and the advanced quizzes): the learner reads, and
// can hear, a word or sentence and types its translation. The text view shows the placeholder as
// its own text while it is empty; Check is on exactly while it holds text. The check sends the text
// unchanged to the answer validator: an exact answer takes the correct colour in place, otherwise
// the typed answer becomes a label over which the expected answer appears and slides down into its
// place while the typed one shrinks below it. Main thread only.
class LessonT2ViewController : public WordExerciseViewController, public kit::TextViewDelegate
{
    Q_OBJECT
public:
    LessonT2ViewController();
    ~LessonT2ViewController() override;

    // The space between a typed answer and the solution shown above it: 10 points on phones, 20 on
    // pads, set for every instance when one is made.
    static double gap();

    // ---- Views ----
    kit::TextView *textViewUserInput() const { return textViewUserInput_; }
    // The typed answer and the expected one after a check that was not exact; null before.
    kit::Label *answerLabel() const { return answerLabel_; }
    kit::Label *solutionLabel() const { return solutionLabel_; }

    // ---- Placeholder ----
    bool isTextViewPlaceholderHidden() const { return placeholderHidden_; }
    QString textViewPlaceholderText() const { return placeholderText_; }
    QColor textViewPlaceholderTextColor() const { return placeholderColour_; }
    // Hidden: an empty text in white, aligned as the answer reads. Shown: the placeholder as the
    // text, aligned as the mother language reads.
    void setTextViewPlaceholderHidden(bool hidden);

    // ---- Hooks ----
    void viewDidLoad() override;
    void loadView() override;
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    // Locks the text view and judges its text as typed; the container hears the outcome once.
    void evaluateUserInput(CheckCompletion completion) override;
    bool getTolerance() const override { return answerTolerance_; }
    void phonetic() override;

    // ---- Typing ----
    bool textViewShouldBeginEditing(kit::TextView &textView) override;
    // The return key ends editing instead of typing a line break.
    bool shouldChangeTextInRange(kit::TextView &textView, int location, int length, const QString &replacement) override;
    void textViewDidChange(kit::TextView &textView) override;

protected:
    // The validator's quiz type.
    virtual int validatorQuizType() const { return 2; }
    // After an almost-right answer: whether the expected answer is revealed.
    virtual bool revealsAlmostRightAnswer() const { return true; }
    // After the outcome's visuals are under way, with the container's delay (-1: nothing follows).
    virtual void didHandleOutcome(float delay);
    // The outcome's visuals have ended: at once for an exact answer or an almost-right one shown
    // without the solution, else when the solution has slid into place.
    virtual void checkDisplayDidEnd() {}
    // The question row and the text view laid out for the device.
    void buildViews();

    QPointer<kit::TextView> textViewUserInput_;

private:
    void onOutcome(int outcome, const CheckCompletion &completion);
    // Label A: the typed answer over the text view's text.
    void makeAnswerLabel();
    void revealSolution(bool jiggle, const QColor &colour);
    void slideSolution();

    bool placeholderHidden_ = false;
    QString placeholderText_;
    QColor placeholderColour_;
    bool answerTolerance_ = false;
    std::unique_ptr<SolutionValidator> validator_;
    QPointer<kit::Label> answerLabel_;
    QPointer<kit::Label> solutionLabel_;
};
