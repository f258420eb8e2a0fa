/*
 * Builds a fill-the-gap exercise: one word of the answer sentence is drawn at random and its slot
 * stays empty, while a tray offers that word among distractors. Loading fixes the sentence and the
 * drawn index first, then builds and shuffles the token lists, and the board's later questions are
 * answered from solutionWords() and tokensTextWords_. Location 1 stands for the sentence's slots
 * and location 0 for the tray. The tokens, the empty slot and the judged word are all found
 * through solutionWordIndex_, so it is drawn once and has to stay the same while the page is in
 * use.
 */
#include "exercises/LessonC1ViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokensViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringIOUtilities.h"

#include "kit/layers/Layer.h"

#include <algorithm>

namespace {

// As long as the pause before the solution row slides in.
constexpr double kSentenceFade = 0.6;

} // namespace

// ---- Loading ----

QStringList LessonC1ViewController::tokensFrom(const QStringList &sentence, const QString &otherField, QStringList &initial,
                                               QStringList &other) const
{
    initial = sentence;
    // The missing word goes in first, so that the merge below can drop a distractor equal to it.
    QStringList tokens{sentence.value(solutionWordIndex_, QStringLiteral(""))};
    // Distractor words are added for every language; only a word equal to the missing one is left
    // out (a word repeated within the distractor stays repeated).
    other = IOUtilities::getWords(answerLanguageWordField(otherWordId(), otherField));
    // With the sentence "the red car", index 1 and the distractor words "red" and "blue", the
    // result is "red", "blue".
    IOUtilities::addUniqueObjectsFromArray(tokens, other);
    return tokens;
}

void LessonC1ViewController::loadData()
{
    TokenExerciseViewController::loadData();
    loadWordData();
    // The lists are appended below, so without this a second load would leave an old list in
    // front, where first() would pick it.
    tokensWords_.clear();
    // Comes before the audio path and the token lists, which both read otherWordId().
    setOtherWordId(drawOtherWordId());
    const qint64 language = answerLanguage();
    if (answersGetDistractors(language))
        setOtherAudioFilePath(targetAudioFullPath(otherWordId()));
    // Has to run before tokensFrom, which reads the index drawn here.
    updateQuizData();

    // The text list goes in first and the phonetic one last; first() and last() rely on that
    // order. An answer in the mother tongue has one list only.
    if (quizReversed()) {
        tokensWords_.append(
            tokensFrom(IOUtilities::getWords(targetText()), QStringLiteral("text"), initialSolutionTextWords_, initialOtherTextWords_));
        if (ControllerManager::targetHasPhonetic())
            tokensWords_.append(tokensFrom(IOUtilities::getWords(targetPhonetic()), QStringLiteral("phonetic"),
                                           initialSolutionPhoneticWords_, initialOtherPhoneticWords_));
    } else {
        tokensWords_.append(
            tokensFrom(IOUtilities::getWords(motherText()), QStringLiteral("text"), initialSolutionTextWords_, initialOtherTextWords_));
    }
    shuffleTokenLists(tokensWords_);
    setSolutionAudioFilePath(targetAudioFullPath(wordId()));
    // This is a copy, so it is taken after the shuffle. Without a phonetic list, last() and
    // first() are the same list.
    tokensTextWords_ = quizReversed() && isPhonetic() ? tokensWords_.last() : tokensWords_.first();

    loadTranslations();
}

void LessonC1ViewController::updateQuizData()
{
    TokenExerciseViewController::updateQuizData();
    solutionTextWords_ = IOUtilities::getWords(quizReversed() ? targetText() : motherText());
    solutionPhoneticWords_ = IOUtilities::getWords(quizReversed() ? targetPhonetic() : motherPhonetic());
    setSolutionWords(IOUtilities::getWords(solutionText()));
    // A flag records the draw because 0 is itself a valid index.
    if (!solutionWordIndexDrawn_) {
        solutionWordIndexDrawn_ = true;
        // Both forms of a target-language answer get their tokens and slots from k: when the
        // text and the romanised form split into different numbers of words, k must lie in both.
        qsizetype count = solutionWords().size();
        // Five text words and four phonetic words give a count of 4, so the index falls in 0 to 3.
        // An empty form is left out, as it would bring the count down to 0.
        if (quizReversed() && ControllerManager::targetHasPhonetic() && !solutionTextWords_.isEmpty()
            && !solutionPhoneticWords_.isEmpty())
            count = std::min(solutionTextWords_.size(), solutionPhoneticWords_.size());
        solutionWordIndex_ = qint32(IOUtilities::getRandomNumberBelow(count));
    }
    // While loadData runs the lists are not built yet, and it picks one itself at its end. Later
    // calls only switch between the finished lists, so the tokens keep their shuffled order.
    if (tokensWords_.isEmpty())
        tokensTextWords_.clear();
    else
        tokensTextWords_ = quizReversed() && isPhonetic() ? tokensWords_.last() : tokensWords_.first();
}

// ---- Views ----

void LessonC1ViewController::loadViews()
{
    TokenExerciseViewController::loadViews();
    view()->setBackgroundColor(QColor());
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));
    setUpSoundButtonAndBoard(IOUtilitiesGlobals::getValueByDeviceForPhone(4));
    tokensViewController()->reloadData();
    // Without a slot no token could ever be placed, so the page moves on instead of waiting for an
    // answer.
    if (hasNothingToAnswer())
        continueWithoutExercise(QStringLiteral("loadViews"));
}

void LessonC1ViewController::updateViewsAnimated(bool animated)
{
    TokenExerciseViewController::updateViewsAnimated(animated);
    // An answer in the mother tongue plays the question whatever the auto-play setting; a reversed
    // quiz plays it only with auto-play on. Updates without animation stay silent.
    if (animated && (!quizReversed() || isAutoPlayAudioActive()))
        playQuestionSoundWithSpeed(0);
}

// ---- Board ----

bool LessonC1ViewController::shouldReplaceTokenButtons()
{
    if (TokenExerciseViewController::shouldReplaceTokenButtons())
        return true;
    const TokensViewController *board = tokensViewController();
    // Five slots made for the text cannot show a phonetic form of four words. Before the board is
    // loaded there are no slots to compare.
    return board && board->isLoaded() && board->targetTokenPlaceholderViews().size() != solutionWords().size();
}

int LessonC1ViewController::numberOfTokenButtonsAtLocation(int location)
{
    // Every word of the sentence gets a slot, not just the missing one.
    if (location == 1)
        return int(solutionWords().size());
    // Without a slot to fill there is nothing to choose either.
    if (location == 0 && !hasNothingToAnswer())
        return int(tokensTextWords_.size());
    return 0;
}

QString LessonC1ViewController::textForTokenButton(TokenButton *token) { return wordTokenText(token, isPhonetic()); }

std::optional<QSizeF> LessonC1ViewController::sizeForTokenAtIndex(int index, int location)
{
    const QStringList &words = location == 1 ? solutionWords() : tokensTextWords_;
    // An index outside the current list gets an empty size, so the list is not read past its end.
    if (index < 0 || index >= words.size())
        return QSizeF(0, 0);
    // A slot is exactly as wide as its word, so the sentence reads as one; a token has room around
    // its word.
    if (location == 1)
        return QSizeF(IOUtilities::getSizeForFont(words[index], tokensViewController()->tokensFont()).width(), tokenHeight());
    return getSizeForTokenText(words[index]);
}

std::optional<QColor> LessonC1ViewController::backgroundColorForTokenPlaceholderViewsAtLocation(int location)
{
    return location == 1 ? QColor(Qt::transparent) : IOUtilities::blackColorWithAlpha(0.06);
}

std::optional<bool> LessonC1ViewController::isActiveTokenPlaceholderView(TokenPlaceholderView *slot)
{
    // Every tray place is active, but in the sentence only the gap is.
    const TokenPosition position = slot->tokenPosition();
    return position.location != 1 || position.index == solutionWordIndex_;
}

void LessonC1ViewController::didMoveTokenButton(TokenButton *token, int, bool, bool isLast, bool isAuto)
{
    // The flag is passed on as it is, so a move that is not the last one also turns the button off
    // again.
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(isLast);
    // Moves made by the program stay silent; only the learner's own moves play the word.
    if (!isAuto)
        playAudioSegmentForTokenButton(token);
}

void LessonC1ViewController::didTapTokenButton(TokenButton *token) { playAudioSegmentForTokenButton(token); }

void LessonC1ViewController::didReplaceTokenButtons()
{
    // The buttons have been replaced, so an answer placed before no longer counts and the check
    // waits for a new move.
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(false);
}

void LessonC1ViewController::didDisplayTokenPlaceholderView(TokenPlaceholderView *slot, int location)
{
    if (location != 1)
        return;
    const qint32 index = slot->tokenPosition().index;
    if (index == solutionWordIndex_) {
        // The empty slot: a white line along its bottom edge that follows the slot's width.
        const QRectF bounds = slot->bounds();
        // The line is one unit high and ends at the slot's bottom: a slot 40 high gets it at y =
        // 39.
        auto *line = new kit::View(QRectF(0, bounds.height() - 1, bounds.width(), 1));
        line->setBackgroundColor(Qt::white);
        line->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleTopMargin | kit::View::FlexibleBottomMargin);
        slot->addSubview(line);
    } else if (index >= 0 && index < solutionWords().size()) {
        // The other words are drawn on the slot itself and not as tokens, so they cannot be moved.
        slot->setText(solutionWords()[index], wordTokenFont());
    }
}

// ---- Check ----

TokenExerciseViewController::TokenCheck LessonC1ViewController::tokenCheck() const
{
    return TokenCheck{.quizType = 10, .answer = TokenCheck::Answer::FirstToken, .autoContinueInTutorial = true, .wordAudioAfterCheck = true};
}

QString LessonC1ViewController::checkSolutionText() const { return solutionTextWords_.value(solutionWordIndex_); }

// The index may lie outside this form, for instance when it has no words; value() then gives a
// null string.
QString LessonC1ViewController::checkSolutionPhonetic() const { return solutionPhoneticWords_.value(solutionWordIndex_); }

QStringList LessonC1ViewController::checkSolutionUnits() const { return solutionWords(); }

qsizetype LessonC1ViewController::solutionUnitIndexForAnswerPosition(qsizetype position) const
{
    // With the gap at index 3, answer position 0 maps to 3. No other position has a word, hence
    // -1.
    return position == 0 ? solutionWordIndex_ : -1;
}

void LessonC1ViewController::solutionRowWillShow()
{
    // Weak pointers, so a slot deleted before the block runs is skipped.
    QList<QPointer<TokenPlaceholderView>> fixed;
    // The active slot is left out and keeps its alpha.
    for (TokenPlaceholderView *slot : tokensViewController()->targetTokenPlaceholderViews())
        if (!slot->tokenPosition().isActive)
            fixed.append(slot);
    kit::View::animateWithDuration(kSentenceFade, [fixed] {
        for (const QPointer<TokenPlaceholderView> &slot : fixed)
            if (slot)
                slot->setAlpha(0);
    });
}
