/*
 * Turns the page's word data into word tokens for the board and handles what the learner does with
 * them. loadTokenWords builds a token list from the answer's text and, where there is one, from
 * its phonetic form; updateQuizData then picks the list on show as tokensTextWords_, from which
 * the board takes its counts and sizes. loadData has to run before loadViews, which reloads the
 * board and treats an empty list as a page to skip. Moving a token sets the container's Check
 * button and ends the hint pulse. The frame lookups at the end serve the tutorial and also
 * recolour button titles.
 */
#include "exercises/LessonT1ViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/layers/Layer.h"
#include "kit/text/AttributedString.h"
#include "kit/views/ViewAnimationOptions.h"

namespace {

constexpr double kWiggleDuration = 0.6;
constexpr double kWiggleDelay = 3.0;
// Fraction of full size at the small end of a pulse: a token 100 wide shrinks to 95.
constexpr double kWiggleScale = 0.95;

} // namespace

// ---- Loading ----

void LessonT1ViewController::loadTokenWords()
{
    loadWordData();
    tokensWords_.clear();
    // Drawn before any list is built, because tokensFrom reads the distractor's words through
    // otherWordId().
    setOtherWordId(drawOtherWordId());
    const bool tutorial = controllerManager().isTutorialIntro();
    const qint64 language = answerLanguage();
    const bool distractors = !tutorial && answersGetDistractors(language);
    if (distractors)
        setOtherAudioFilePath(targetAudioFullPath(otherWordId()));

    // The answer's words, with the distractor's words that are not among them yet; a one-word
    // answer always gets them.
    auto tokensFrom = [&](const QString &answer, const QString &otherField, QStringList &initial, QStringList &other) {
        QStringList words = IOUtilities::getWordsWithPunctuation(answer, true);
        // Copied before the distractor's words go in, so the initial list holds the bare answer in
        // sentence order, whatever is added or shuffled later.
        initial = words;
        if (distractors || words.size() == 1) {
            // With the answer "the cat" and the distractor "the dog", the tokens become the, cat,
            // dog. The size test also lets a one-word answer through in the tutorial, where
            // distractors is false, so the board offers a choice there too.
            other = IOUtilities::getWordsWithPunctuation(answerLanguageWordField(otherWordId(), otherField), true);
            IOUtilities::addUniqueObjectsFromArray(words, other);
        }
        return words;
    };
    // Order matters: the text list goes in first and the phonetic one last, and updateQuizData
    // relies on it. When the answer is in the mother language there is a single list.
    if (quizReversed()) {
        tokensWords_.append(tokensFrom(targetText(), QStringLiteral("text"), initialSolutionTextWords_, initialOtherTextWords_));
        if (ControllerManager::targetHasPhonetic())
            tokensWords_.append(
                tokensFrom(targetPhonetic(), QStringLiteral("phonetic"), initialSolutionPhoneticWords_, initialOtherPhoneticWords_));
    } else {
        tokensWords_.append(tokensFrom(motherText(), QStringLiteral("text"), initialSolutionTextWords_, initialOtherTextWords_));
    }
    if (!tutorial)
        shuffleTokenLists(tokensWords_);
    setSolutionAudioFilePath(targetAudioFullPath(wordId()));
    // Repeated here because tokensTextWords_ is a copy taken from tokensWords_; without this call
    // the board would still use the words from before the rebuild.
    updateQuizData();
}

void LessonT1ViewController::loadData()
{
    TokenExerciseViewController::loadData();
    loadTokenWords();
    loadTranslations();
}

void LessonT1ViewController::updateQuizData()
{
    TokenExerciseViewController::updateQuizData();
    // Where the target language has no phonetic form, tokensWords_ holds one list, so last() and
    // first() give the same words.
    const bool last = quizReversed() && isPhonetic();
    tokensTextWords_ = tokensWords_.isEmpty() ? QStringList() : (last ? tokensWords_.last() : tokensWords_.first());
}

// ---- Views ----

void LessonT1ViewController::loadViews()
{
    TokenExerciseViewController::loadViews();
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(titleKey()));
    if (IOUtilitiesGlobals::isPhone4()) {
        // The upper area loses 30, so the source area moves up by 30 to stay next to it; being 30
        // shorter as well, its bottom edge ends 60 higher.
        IOUtilities::decrementAttribute(viewTarget(), IOUtilities::FrameHeight, 30);
        IOUtilities::decrementAttribute(viewSource(), IOUtilities::FrameY, 30);
        IOUtilities::decrementAttribute(viewSource(), IOUtilities::FrameHeight, 30);
    }
    setUpSoundButtonAndBoard(IOUtilitiesGlobals::getValueByDeviceForPhone(4));
    tokensViewController()->reloadData();
    // Tests the list that loadData filled, so it comes out true as well if the views are loaded
    // before the data.
    if (hasNothingToAnswer())
        continueWithoutExercise(QStringLiteral("loadViews"));
}

QString LessonT1ViewController::titleKey() const { return QStringLiteral("LESSON_T1_TITLE"); }

void LessonT1ViewController::updateViewsAnimated(bool animated)
{
    TokenExerciseViewController::updateViewsAnimated(animated);
    if (!animated || controllerManager().isTutorialIntro())
        return;
    // Unreversed, the question is the target-language phrase and is played whatever the auto-play
    // setting. Reversed, the target text is the answer, and sound depends on that setting.
    if (!quizReversed() || isAutoPlayAudioActive())
        playQuestionSoundWithSpeed(0);
    createWiggle();
}

// ---- Board ----

int LessonT1ViewController::numberOfTokenButtonsAtLocation(int) { return int(tokensTextWords_.size()); }

// Uses the same condition as updateQuizData. The two must agree, or tokens would show one form of
// the word at a size measured for the other.
QString LessonT1ViewController::textForTokenButton(TokenButton *token) { return wordTokenText(token, quizReversed() && isPhonetic()); }

std::optional<QSizeF> LessonT1ViewController::sizeForTokenAtIndex(int index, int)
{
    // An index outside the current list gets a zero size instead of reading past the end.
    if (index < 0 || index >= tokensTextWords_.size())
        return QSizeF(0, 0);
    return getSizeForTokenText(tokensTextWords_[index]);
}

std::optional<QColor> LessonT1ViewController::backgroundColorForTokenPlaceholderViewsAtLocation(int location)
{
    return location == 1 ? QColor(Qt::transparent) : IOUtilities::blackColorWithAlpha(0.06);
}

std::optional<bool> LessonT1ViewController::shouldMoveToTargetTokenButton(TokenButton *) { return true; }

void LessonT1ViewController::didMoveTokenButton(TokenButton *token, int, bool isAtLeastOne, bool, bool isAuto)
{
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(isAtLeastOne);
    // Moves flagged as automatic stay silent; the learner's own moves play the word.
    if (!isAuto)
        playAudioSegmentForTokenButton(token);
}

void LessonT1ViewController::didTapTokenButton(TokenButton *token) { playAudioSegmentForTokenButton(token); }

void LessonT1ViewController::willMoveTokenButton(TokenButton *) { stopWiggle(); }

void LessonT1ViewController::didReplaceTokenButtons()
{
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(false);
}

// ---- Hint wiggle ----

void LessonT1ViewController::createWiggle()
{
    if (!tokensViewController())
        return;
    for (TokenButton *token : tokensViewController()->sourceTokenButtons()) {
        // The animation block may run after the board has replaced its tokens; the guarded pointer
        // turns null then, and the block does nothing.
        QPointer<TokenButton> guard(token);
        kit::View::animateWithDuration(kWiggleDuration, kWiggleDelay,
                                       kit::AnimationOption::AllowUserInteraction | kit::AnimationOption::Repeat
                                           | kit::AnimationOption::Autoreverse,
                                       [guard] {
                                           if (guard)
                                               guard->setTransform(QTransform::fromScale(kWiggleScale, kWiggleScale));
                                       });
    }
}

void LessonT1ViewController::stopWiggle()
{
    if (!tokensViewController())
        return;
    for (TokenButton *token : tokensViewController()->sourceTokenButtons()) {
        token->layer()->removeAllAnimations();
        // The animation block left the transform at 0.95, so removing the animation is not enough:
        // without the reset the tokens would stay shrunk.
        token->setTransform(QTransform());
    }
}

// ---- Check ----

TokenExerciseViewController::TokenCheck LessonT1ViewController::tokenCheck() const
{
    return TokenCheck{.quizType = 1, .answer = TokenCheck::Answer::WordsWithBlanks, .autoContinueInTutorial = false, .wordAudioAfterCheck = true};
}

// ---- For the first-run tutorial ----

kit::Label *LessonT1ViewController::getTargetWordsContainer() const { return defaultLabelQuestion(); }

QList<TokenButton *> LessonT1ViewController::getTokenButtons() const
{
    if (!tokensViewController())
        return {};
    return tokensViewController()->getTokenButtonsAtLocation(0).value_or(QList<TokenButton *>());
}

// Tries the buttons in subview order, testing the whole word and then its first two letters on one
// button before going to the next, so the first button matching either way decides. The short form
// finds inflected words: "apples" is not in "an apple.", but "ap" is. A one-letter word has no
// such fallback, and matching is case-sensitive.
QRectF LessonT1ViewController::getFrameOfWord(const QString &word)
{
    if (word.isEmpty() || !defaultLabelQuestion())
        return QRectF();
    for (kit::View *subview : defaultLabelQuestion()->subviews()) {
        auto *button = qobject_cast<kit::Button *>(subview);
        if (!button)
            continue;
        const QString title = button->titleLabel()->text();
        if (title.contains(word))
            return getFrameOfWord(word, true, button);
        if (word.size() >= 2 && title.contains(word.left(2)))
            return getFrameOfWord(word.left(2), false, button);
    }
    return QRectF();
}

std::pair<qsizetype, qsizetype> LessonT1ViewController::getRangeOfWord(const QString &word, bool entirely, const kit::Label *label)
{
    const QString text = label ? label->text() : QString();
    const qsizetype start = word.isEmpty() ? -1 : text.indexOf(word);
    // An empty word, a null label and a missing word all end here; callers recognise them by the
    // zero length.
    if (start < 0)
        return {0, 0};
    if (entirely)
        return {start, word.size()};
    // The search starts behind the matched letters. For "ap" in "an apple." the start is 3, no
    // blank follows, the full stop is at 8, and the range {3, 5} covers "apple".
    qsizetype end = text.indexOf(QLatin1Char(' '), start + word.size());
    if (end < 0)
        end = text.indexOf(QLatin1Char('.'), start + word.size());
    if (end < 0)
        end = text.size();
    return {start, end - start};
}

QRectF LessonT1ViewController::getFrameOfWord(const QString &word, bool entirely, kit::Button *button)
{
    if (!button)
        return QRectF();
    kit::Label *titleLabel = button->titleLabel();
    const auto [location, length] = getRangeOfWord(word, entirely, titleLabel);
    if (length <= 0)
        return QRectF();
    const QString title = titleLabel->text();
    const QString part = title.mid(location, length);
    QRectF frame = IOUtilities::getFrameInLabel(part, titleLabel);
    // Leaves before the title is touched, so a word is not hidden unless its frame can be
    // returned.
    if (frame.isNull())
        return QRectF();
    // The word's place stays empty while the tutorial lays another view over it.
    kit::AttributedString attributed = button->attributedTitleForState(kit::Button::Normal).value_or(kit::AttributedString(title));
    // Colouring the whole title first brings back a word hidden by an earlier call, so a button
    // has at most one hidden range at a time.
    attributed.setForegroundColor(titleLabel->textColor(), 0, int(title.size()));
    attributed.setForegroundColor(Qt::transparent, int(location), int(length));
    button->setAttributedTitle(attributed, kit::Button::Normal);
    // The measured frame is relative to the label; adding the label's x gives the button's
    // horizontal position, and the height becomes that of the full label.
    frame.translate(titleLabel->frame().x(), 0);
    frame.setHeight(titleLabel->frame().height());
    return frame;
}
