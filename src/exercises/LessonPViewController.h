#pragma once

#include "exercises/PictureCardsViewController.h"

namespace kit {
class Button;
}

// The picture-choice exercise (type code 0): the title asks for a word in the mother language and
// the learner picks its picture among up to four cards, each tap playing the card's word, then
// checks. The right word is drawn among the quiz's words that were not the right word of the last
// picture-choice pages (the controller manager's "P" stack, emptied at four), so a run of pages on
// the same words asks each of them in turn. The first-run tutorial's hand taps the right card.
class LessonPViewController : public PictureCardsViewController
{
    Q_OBJECT
public:
    LessonPViewController();

    // The right word and its card.
    const QVariantMap &correctItem() const { return correctItem_; }
    int correctAnswerIndex() const { return correctAnswerIndex_; }
    // The card chosen last (0 before any choice).
    int currentAnswerIndex() const { return currentAnswerIndex_; }
    int selectedOptionIndex() const { return selectedOptionIndex_; }
    kit::View *selectedOptionWrapperView() const { return selectedOptionWrapperView_; }
    kit::View *selectedOptionCardView() const { return selectedOptionCardView_; }
    // The last random draw.
    int randIndex() const { return randIndex_; }
    // The image button of slot i.
    kit::Button *imageButton(int index) const;

    void viewDidLoad() override;
    // The word list, then (first load only) the right word and the title, then the cards.
    void loadData() override;
    void onImageClick(kit::Button *sender);
    // Plays card k's word and, until the check, makes it the chosen card.
    void setSelectButton(int index);
    void evaluateUserInput(CheckCompletion completion) override;

    // ---- The first-run tutorial ----
    void showTutorialHand();
    // The centre of the right card's wrapper; the zero point when it is not a card.
    QPointF getPointForCorrectAnswer() const;
    QList<kit::View *> addMoreSteps() override;
    // Chooses the right card, as the learner's tap would.
    void tutorialIsOver() override;

protected:
    CardPlan cardPlan() const override;
    kit::View *makePicture(const QRectF &frame) override;
    void setPicture(int index, const kit::Image &image) override;

private:
    void loadWordList();
    void chooseCorrectWord();
    void updateTitle();
    void animateCorrectAnswer(kit::View *wrapper, kit::View *card, const QRectF &target);
    void animateWrongAnswer(kit::View *chosenWrapper, kit::View *chosenCard, kit::View *rightWrapper, kit::View *rightCard);

    QVariantMap correctItem_;
    int correctAnswerIndex_ = 0;
    int currentAnswerIndex_ = 0;
    int selectedOptionIndex_ = 0;
    QPointer<kit::View> selectedOptionWrapperView_;
    QPointer<kit::View> selectedOptionCardView_;
    int randIndex_ = 0;
    // The word list is empty: the page can only be continued.
    bool nothingToAnswer_ = false;
};
