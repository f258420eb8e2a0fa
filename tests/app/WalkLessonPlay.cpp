// The learner's hand on a lesson: each exercise page answered from what the page itself shows (its
// solution, options, cards and tokens), by taps, drags, typing and speech, then Check and Continue.

#include "WalkthroughSupport.h"

#include "support/SpokenAudio.h"

#include "exercises/LessonC1ViewController.h"
#include "exercises/LessonDViewController.h"
#include "exercises/LessonFViewController.h"
#include "exercises/LessonL1ViewController.h"
#include "exercises/LessonL2ViewController.h"
#include "exercises/LessonPViewController.h"
#include "exercises/LessonQViewController.h"
#include "exercises/LessonRViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "exercises/LessonW1ViewController.h"
#include "lesson/CategoryCompleteViewController.h"
#include "lesson/LessonFailViewController.h"
#include "lesson/LevelUpViewController.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "vocabulary/KSCardView.h"

#include "kit/controls/Button.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/text/Label.h"
#include "kit/text/TextView.h"

#include <QFile>
#include <QtEndian>

namespace walk {

namespace {

// The lesson page on screen: the last lesson container of the chain (the result screen, when
// shown, lies over it).
MainLessonViewController *lessonPageIn(kit::ViewController *root)
{
    // The whole presented chain is walked and each match overwrites the one before, so the deepest
    // lesson container wins and other screens between two pages do not end the search. A null root
    // gives a null page.
    MainLessonViewController *page = nullptr;
    for (kit::ViewController *at = root; at; at = at->presentedViewController())
        if (auto *container = qobject_cast<MainLessonViewController *>(at))
            page = container;
    return page;
}

LessonFailViewController *failScreenOver(MainLessonViewController *page)
{
    // The fail screen is a child of the page, not a presented screen, so it is looked for among
    // the children. A null page is accepted, which lets callers pass the result of lessonPageIn,
    // or a guard that has emptied, without a test of their own.
    if (!page)
        return nullptr;
    for (const kit::ViewController::Ptr &child : page->childViewControllers())
        if (auto *fail = qobject_cast<LessonFailViewController *>(child.get()))
            return fail;
    return nullptr;
}

// The units a token answer is built of, in order, as the page shows them: the words of the
// expected answer in the script its tokens use.
QStringList expectedTokenUnits(TokenExerciseViewController *screen)
{
    // The second entry of tokensWords holds the phonetic script; the size test has to come first,
    // because at(1) on a shorter list would abort.
    const bool phoneticTokens = screen->tokensWords().size() > 1 && screen->tokensTextWords() == screen->tokensWords().at(1);
    // The two special pages are asked for before the general return at the end: this one is
    // answered character by character, so its script is decided from the character lists instead
    // of the word lists.
    if (auto *letters = qobject_cast<LessonW1ViewController *>(screen)) {
        const bool phonetic = letters->tokensCharacters().size() > 1 && letters->tokensTextCharacters() == letters->tokensCharacters().at(1);
        return KVXUtilities::getTextCharacters(phonetic ? letters->quizWord().targetPhonetic : letters->solutionText());
    }
    if (auto *completion = qobject_cast<LessonC1ViewController *>(screen)) {
        const QStringList &sentence = phoneticTokens ? completion->solutionPhoneticWords() : completion->solutionTextWords();
        // One word of the sentence is the whole answer. An index out of range gives an empty
        // string here, not an empty list, so it passes answerPage's emptiness check and shows up
        // when no token of that name is found.
        return {sentence.value(completion->solutionWordIndex())};
    }
    return phoneticTokens ? screen->initialSolutionPhoneticWords() : screen->initialSolutionTextWords();
}

// A wrong answer of the same tokens: the units backwards, or a single token that is not the first
// unit when backwards reads the same.
QStringList wrongTokenUnits(TokenExerciseViewController *screen, const QStringList &expected)
{
    // Units a, b, c become c, b, a. An answer of one unit, or one such as a, b, a, reads the same
    // backwards and needs the other way below.
    QStringList backwards(expected.crbegin(), expected.crend());
    if (backwards != expected)
        return backwards;
    // The first source token that differs from the first unit is enough for a wrong answer. This
    // relies on the page offering such a token: if there is none, the units come back unchanged.
    for (TokenButton *token : screen->tokensViewController()->sourceTokenButtons())
        if (token->getText() != expected.value(0))
            return {token->getText()};
    return backwards;
}

// The answer typed with one letter off: a letter in the middle of its longest word changed.
QString withTypo(const QString &answer)
{
    qsizetype start = 0, length = 0;
    // The loop runs one step past the last character, so that a word reaching the end of the
    // answer is closed and measured too. A begin of -1 means no word is open.
    for (qsizetype at = 0, begin = -1; at <= answer.size(); ++at) {
        const bool letter = at < answer.size() && answer.at(at).isLetter();
        if (letter && begin < 0)
            begin = at;
        if (!letter && begin >= 0) {
            // Strictly longer, so the first of several equally long words is kept.
            if (at - begin > length) {
                start = begin;
                length = at - begin;
            }
            begin = -1;
        }
    }
    QString typed = answer;
    // For "the house" the longest word starts at 4 and is 5 long, so index 4 + 2 = 6 is changed
    // and "the hoese" is typed.
    const qsizetype at = start + length / 2;
    // The letter becomes an e, or an a where it is already an e or E, so the text surely differs.
    // An answer without letters is typed unchanged.
    if (length > 0)
        typed[at] = typed.at(at).toLower() == QLatin1Char('e') ? QLatin1Char('a') : QLatin1Char('e');
    return typed;
}

// Half a second of silence, as a microphone hears a learner who says nothing.
QString silenceWav()
{
    const QString path = screenshotPath(QStringLiteral("silence")).replace(QStringLiteral(".png"), QStringLiteral(".wav"));
    QFile file(path);
    // A file from an earlier call is used again as it is, so a change to the format below takes
    // effect once the old file is gone. When the file cannot be opened the path is returned all
    // the same, and the caller's check that it exists reports it.
    if (file.exists() || !file.open(QIODevice::WriteOnly))
        return path;
    // These are 32000 samples, which at 16000 a second last two seconds and fill 64000 bytes at
    // two bytes a sample.
    const quint32 samples = 16000 * 2;
    // WAV numbers are little-endian whatever the host. The value is converted in place because
    // write needs the address of the converted bytes.
    const auto le32 = [&](quint32 value) { file.write(reinterpret_cast<const char *>(&(value = qToLittleEndian(value))), 4); };
    const auto le16 = [&](quint16 value) { file.write(reinterpret_cast<const char *>(&(value = qToLittleEndian(value))), 2); };
    file.write("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data header make 36, and with 64000 bytes of samples 64036.
    le32(36 + samples * 2);
    file.write("WAVEfmt ");
    // The format chunk's 16 bytes: PCM, one channel, 16000 samples a second, 32000 bytes a second,
    // 2 bytes a frame, 16 bits a sample. The fields depend on each other (16000 × 1 × 2 = 32000),
    // so a new rate or width must be changed in all of them, and in the sample count above.
    le32(16);
    le16(1);
    le16(1);
    le32(16000);
    le32(32000);
    le16(2);
    le16(16);
    file.write("data");
    le32(samples * 2);
    file.write(QByteArray(int(samples * 2), '\0'));
    return path;
}

} // namespace

// Answers the page now on screen, rightly or wrongly, and leaves it by Continue where it waits for
// that. The page's class picks the branch; the branches fill in the answer and tap Check, except
// the card deck, which returns early, and a rightly spoken sentence, which needs no Check.
// playLesson sets almostNext_ beforehand. A failed ASSERT only returns from here, so the caller
// has to look for a fatal failure itself.
void Walkthrough::answerPage(bool right)
{
    MainLessonViewController *page = lessonPageIn(window().rootViewController());
    ASSERT_NE(page, nullptr) << "no lesson page: " << chain().toStdString();
    ASSERT_TRUE(advanceUntil([&] { return page->lessonViewController() && page->lessonViewController()->isViewLoaded(); }, 5));
    LessonViewController *screen = page->lessonViewController();
    pagesAnswered_ << QString::fromLatin1(screen->metaObject()->className());
    // The page can go away during any wait below. The guard turns null when it is destroyed, while
    // the plain page pointer would dangle, so the guard is tested before the page is used after a
    // long step.
    const QPointer<MainLessonViewController> guard(page);
    // The learner looks at the page while its cards come in.
    wait(1.5);
    ASSERT_TRUE(guard);
    // A one-time hint over the page (it may come once the server's dictionary has answered) is
    // tapped on its cutout; the verb's hint opens the verb's conjugation, which a tap beside closes.
    const auto shown = [](const kit::View *view) {
        // A view counts as shown when neither it nor any view above it is hidden or more than half
        // transparent, so a hint that is fading out is not tapped again. For a null view the loop
        // does not run and the answer is false.
        for (const kit::View *at = view; at; at = at->superview())
            if (at->isHidden() || at->alpha() < 0.5)
                return false;
        return view != nullptr;
    };
    const auto dismissHints = [&] {
        // Hints can follow one another, so up to three are closed in a row. The same lambda runs
        // again before each token and before Check, because a hint may arrive after the first
        // look.
        for (int hint = 0; hint < 3 && guard; ++hint) {
            CoachMarkView *over = nullptr;
            for (CoachMarkView *view : page->view()->findChildren<CoachMarkView *>())
                if (shown(view))
                    over = view;
            if (!over)
                break;
            snap(QStringLiteral("page-hint"));
            driver().tap(over->targetView() ? driver().centerOf(over->targetView()) : driver().centerOf(over));
            wait(1.5);
            if (touchable(screen->translationsTooltipBackground())) {
                snap(QStringLiteral("page-verb"));
                driver().tap(screen->translationsTooltipBackground()->convertPoint(QPointF(5, 5), nullptr));
                wait(1);
            }
        }
    };
    dismissHints();

    // The same button is Check now and Continue once the answer is checked. An ASSERT inside a
    // lambda leaves just the lambda, which is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto tapCheck = [&] {
        dismissHints();
        if (!advanceUntil([&] { return touchable(page->buttonContinue()) && page->buttonContinue()->isEnabled(); }, 10))
            snap(QStringLiteral("no-check"));
        ASSERT_TRUE(touchable(page->buttonContinue()) && page->buttonContinue()->isEnabled())
            << "Check is not there: " << screen->metaObject()->className();
        driver().tap(page->buttonContinue());
    };
    const auto tapTokens = [&](TokenExerciseViewController *tokens, const QStringList &units) {
        for (const QString &unit : units) {
            // The token is looked up afresh for each unit, since every tap moves one out of the
            // source. A word that occurs twice in the answer therefore gets two different tokens:
            // the one already placed is skipped.
            TokenButton *found = nullptr;
            // A token on its way to the answer may still be listed in the source.
            const QList<TokenButton *> placed = tokens->tokensViewController()->targetTokenButtons();
            for (TokenButton *token : tokens->tokensViewController()->sourceTokenButtons())
                if (token->getText() == unit && !found && !placed.contains(token))
                    found = token;
            ASSERT_NE(found, nullptr) << "no token " << unit.toStdString() << " on " << tokens->metaObject()->className();
            dismissHints();
            ASSERT_NO_FATAL_FAILURE(tapWhenReady(found, "a token"));
            wait(0.4);
        }
    };

    if (auto *tokens = qobject_cast<TokenExerciseViewController *>(screen)) {
        const QStringList expected = expectedTokenUnits(tokens);
        ASSERT_FALSE(expected.isEmpty()) << tokens->metaObject()->className();
        ASSERT_NO_FATAL_FAILURE(tapTokens(tokens, right ? expected : wrongTokenUnits(tokens, expected)));
        ASSERT_NO_FATAL_FAILURE(tapCheck());
    } else if (auto *typing = qobject_cast<LessonT2ViewController *>(screen)) {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(typing->textViewUserInput(), "the text field"));
        // The page moves up over the keyboard.
        wait(1);
        const QString typed = right ? (almostNext_ ? withTypo(typing->solutionText()) : typing->solutionText()) : QStringLiteral("zzz");
        ASSERT_TRUE(driver().typeText(typed)) << "nothing takes the typing";
        wait(0.5);
        ASSERT_NO_FATAL_FAILURE(tapCheck());
    } else if (auto *choice = qobject_cast<LessonQViewController *>(screen)) {
        kit::Button *chosen = nullptr;
        const QList<kit::Button *> options = choice->optionButtons();
        // One comparison serves both cases: with right true the first option equal to the solution
        // is taken, with right false the first that differs from it. The picture cards below are
        // chosen the same way, by word id.
        for (qsizetype i = 0; i < options.size(); ++i)
            if ((choice->displayTextAtIndex(i) == choice->solutionText()) == right && !chosen)
                chosen = options.at(i);
        ASSERT_NE(chosen, nullptr) << "no option for " << choice->solutionText().toStdString();
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(chosen, "an option"));
        wait(0.5);
        ASSERT_NO_FATAL_FAILURE(tapCheck());
    } else if (auto *pictures = qobject_cast<LessonPViewController *>(screen)) {
        const QVariant wanted = pictures->correctItem().value(QStringLiteral("id"));
        int chosen = -1;
        for (int i = 0; i < pictures->wordList().size(); ++i)
            if ((pictures->wordList().at(i).value(QStringLiteral("id")) == wanted) == right && chosen < 0)
                chosen = i;
        ASSERT_GE(chosen, 0) << "no card for word " << wanted.toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(pictures->imageButton(chosen), "a picture"));
        wait(0.5);
        ASSERT_NO_FATAL_FAILURE(tapCheck());
    } else if (auto *drag = qobject_cast<LessonDViewController *>(screen)) {
        // Starting with missed equal to right means a right answer has its mistake already behind
        // it. A wrong answer misplaces its first tile and then drops the others correctly.
        bool missed = right;
        for (int tile = 0; tile < 12 && guard && drag->tileLabel() && !drag->tileStack().isEmpty(); ++tile) {
            // The tile has to be at rest, because the drag starts from the centre measured at that
            // moment.
            ASSERT_TRUE(advanceUntil([&] { return touchable(drag->tileLabel()) && !drag->isTileMoving(); }, 5));
            int slot = -1;
            for (int i = 0; i < drag->wordList().size(); ++i) {
                // The tile is matched to its card by the text it shows, through the word record of
                // each card's id.
                const QVariantMap record = PictureCardsViewController::wordRecord(drag->wordList().at(i).value(QStringLiteral("id")).toLongLong(), false);
                if (record.value(QStringLiteral("text")).toString() == drag->tileLabel()->text())
                    slot = i;
            }
            ASSERT_GE(slot, 0) << "no card for the tile " << drag->tileLabel()->text().toStdString();
            if (!missed) {
                // The next card, wrapping round: with four cards a tile that belongs on card 3
                // goes to card 0.
                slot = (slot + 1) % int(drag->wordList().size());
                missed = true;
            }
            driver().drag(driver().centerOf(drag->tileLabel()), driver().centerOf(drag->wrapperView(slot)));
            wait(2);
        }
        ASSERT_TRUE(guard);
    } else if (auto *cards = qobject_cast<LessonFViewController *>(screen)) {
        bool missed = right;
        // The page number is remembered because the deck turns the page by itself; a changed
        // number ends the loop before a card of the following page is dragged.
        const int page0 = ControllerManager::sharedManager().getCurrentPage();
        // The last card of a lesson's last page brings its result over the page.
        for (int card = 0; card < 12 && guard && ControllerManager::sharedManager().getCurrentPage() == page0 && cards->currentCardView()
                            && !qobject_cast<LessonCompleteViewController *>(topScreen());
             ++card) {
            KSCardView *cardView = cards->currentCardView();
            ASSERT_TRUE(advanceUntil([&] { return touchable(cardView); }, 5));
            // The current count indexes the answers, giving the word the card asks for. Position 0
            // means that word lies at the top, any other position the bottom; one wrong turn is
            // made at most, as with the tiles.
            const qint32 word = cards->allAnswers().value(int(cards->currentCount())).value(QStringLiteral("targetWordId")).toInt();
            bool top = cards->getPositionOfViewWithWord(word) == 0;
            if (!missed) {
                top = !top;
                missed = true;
            }
            // Dragged into the top or the bottom edge of the deck.
            const QRectF frame = cardView->frame();
            // In a deck 600 high, a card from 200 to 400 moves by -220 or by 400 - 200 + 20 = 220,
            // so its leading edge ends 20 beyond the deck's edge either way.
            const double by = top ? -(frame.top() + 20) : cardView->superview()->bounds().height() - frame.bottom() + 20;
            driver().drag(cardView, QSizeF(0, by));
            wait(2.6);
        }
        // The last card moves the page on by itself.
        return;
    } else if (auto *speaking = qobject_cast<LessonRViewController *>(screen)) {
        // The right sentence in the lesson's own recording, or silence.
        const QString recording = right ? speaking->getPathForAudioName(speaking->audioFilePath()) : silenceWav();
        ASSERT_TRUE(QFile::exists(recording)) << recording.toStdString();
        // The button is held for the delay before recording starts, the full length of the sound
        // and a small margin, so that the end of the sentence is not cut off.
        const double seconds = LessonRViewController::kHoldDelay + testsupport::audioDuration(recording) + 0.3;
        kit::MicrophoneInput::setTestInputFile(recording);
        // A right answer gets a single attempt; silence is repeated up to three times, or until
        // the page's button is enabled.
        for (int attempt = 0; attempt < 3 && guard && !page->buttonContinue()->isEnabled(); ++attempt) {
            ASSERT_TRUE(advanceUntil([&] { return touchable(speaking->buttonRecord()) && speaking->buttonRecord()->isEnabled(); }, 10))
                << "the record button";
            const QPointF at = driver().centerOf(speaking->buttonRecord());
            // Held while the recording plays into the microphone; the decoder's work is waited
            // out at each step.
            driver().touchDown(at);
            wait(seconds);
            driver().touchUp(at);
            wait(3);
            if (right)
                break;
        }
        kit::MicrophoneInput::setTestInputFile(QString());
        ASSERT_TRUE(guard);
        if (!right) {
            // Three misses end the page with its Check, which costs no life.
            ASSERT_NO_FATAL_FAILURE(tapCheck());
        }
    } else {
        FAIL() << "no hand for the page " << (screen ? screen->metaObject()->className() : "(none)");
    }

    // The outcome shows; Continue (unless the page went on by itself or the lives ran out).
    const auto outcomeShown = [&] {
        // The guard is tested first, so nothing is asked of a page that is gone, and its going
        // counts as an outcome. An enabled button alone proves nothing, as it may still be Check;
        // isAnswerChecked tells the two apart.
        return !guard || guard->isQuizDone() || failScreenOver(guard)
            || (touchable(guard->buttonContinue()) && guard->buttonContinue()->isEnabled() && guard->isAnswerChecked());
    };
    if (!advanceUntil(outcomeShown, 12))
        snap(QStringLiteral("no-continue"));
    ASSERT_TRUE(outcomeShown()) << "no Continue after the check: " << chain().toStdString();
    wait(0.5);
    if (guard && !guard->isQuizDone())
        snap(QStringLiteral("page-%1").arg(pagesAnswered_.last()));
    // Asked before Continue is tapped, while the page still holds its verdict: the answer must
    // count as correct and be marked as tolerated.
    if (auto *typing = qobject_cast<LessonT2ViewController *>(screen); typing && right && almostNext_ && guard) {
        EXPECT_TRUE(typing->getTolerance() && typing->isCorrectAnswer()) << "one letter off is almost right: " << typing->answer().toStdString();
    }
    if (guard && !guard->isQuizDone() && !failScreenOver(guard) && guard->buttonContinue()->isEnabled())
        driver().tap(guard->buttonContinue());
}

// Plays from the first page until a result or the out-of-lives screen is up, which leaveResult
// then closes. Both lists hold page numbers as getCurrentPage gives them. A page in both is
// answered wrongly, and the almost list matters on typing pages alone.
void Walkthrough::playLesson(const QList<int> &wrongPages, const QList<int> &almostPages)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    const auto ended = [&] {
        MainLessonViewController *page = lessonPageIn(window().rootViewController());
        return !page || failScreenOver(page) || qobject_cast<LessonCompleteViewController *>(topScreen());
    };
    ASSERT_TRUE(advanceUntil([&] { return lessonPageIn(window().rootViewController()) != nullptr; }, 10)) << "no lesson: " << chain().toStdString();
    // Keeps the page just answered from being taken for the next one. As a guarded pointer it
    // empties when that page is destroyed, so a new page at the same address is still seen as new.
    QPointer<MainLessonViewController> answered;
    for (int pages = 0; pages < 40; ++pages) {
        // The next page has come in (or the lesson ended).
        ASSERT_TRUE(advanceUntil(
            [&] {
                MainLessonViewController *page = lessonPageIn(window().rootViewController());
                return ended() || (page && page != answered && page->lessonViewController() && !page->isBeingPresented());
            },
            15))
            << "no next page: " << chain().toStdString();
        if (ended()) {
            wait(1);
            return;
        }
        answered = lessonPageIn(window().rootViewController());
        // Read before answering, because the answer can move the lesson on to the next page.
        const int index = manager.getCurrentPage();
        almostNext_ = almostPages.contains(index);
        answerPage(!wrongPages.contains(index));
        // Cleared before the failure test, so the flag does not outlast its page when answerPage
        // stops early.
        almostNext_ = false;
        if (::testing::Test::HasFatalFailure())
            return;
    }
    FAIL() << "the lesson did not end";
}

// Takes over where playLesson ends and taps through to the screen the lesson was started from,
// noting each screen's class in resultScreens_ in the order met. The callback may be empty; it
// runs while the result is still up, and not at all when the lives ran out.
void Walkthrough::leaveResult(const std::function<void(LessonCompleteViewController &)> &onResult)
{
    // The screen the lesson was started from lies under its first page.
    kit::ViewController *start = nullptr;
    for (kit::ViewController *at = window().rootViewController(); at; at = at->presentedViewController())
        if (qobject_cast<MainLessonViewController *>(at->presentedViewController()) && !qobject_cast<MainLessonViewController *>(at)) {
            start = at;
            break;
        }
    ASSERT_NE(start, nullptr) << "no lesson in " << chain().toStdString();
    const QPointer<kit::ViewController> from(start);
    resultScreens_.clear();

    MainLessonViewController *page = lessonPageIn(window().rootViewController());
    if (LessonFailViewController *fail = failScreenOver(page)) {
        resultScreens_ << QString::fromLatin1(fail->metaObject()->className());
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(fail->buttonMenu(), "the out-of-lives screen's end game", 10));
    } else {
        auto *result = qobject_cast<LessonCompleteViewController *>(topScreen());
        ASSERT_NE(result, nullptr) << "no result screen: " << chain().toStdString();
        resultScreens_ << QString::fromLatin1(result->metaObject()->className());
        // The learned words' cloud first, when the result opens on it.
        const auto cloudButton = [result]() -> kit::Button * {
            BrainMapView *map = result->wordsBrainMapView();
            WordCloudBackgroundView *chrome = map ? map->wordCloudBackgroundViewObject() : nullptr;
            return chrome ? chrome->buttonContinue() : nullptr;
        };
        // Returns at whichever comes first, the sequence or the cloud. Its own outcome is not
        // checked, as the assertion after the tap covers both ways.
        advanceUntil([&] { return result->resultSequenceStarted() || (cloudButton() && touchable(cloudButton())); }, 15);
        if (!result->resultSequenceStarted() && cloudButton())
            driver().tap(cloudButton());
        ASSERT_TRUE(advanceUntil([&] { return result->resultSequenceStarted(); }, 10)) << "the result's sequence";
        wait(12);
        snap(QStringLiteral("lesson-result"));
        if (onResult)
            onResult(*result);
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(result->buttonContinue(), "the result's Continue", 10));
    }
    // The level-up and category-complete screens, then back where the lesson started.
    for (int step = 0; step < 6; ++step) {
        ASSERT_TRUE(advanceUntil(
            [&] {
                kit::ViewController *top = topScreen();
                return (from && top == from.data()) || qobject_cast<LevelUpViewController *>(top) || qobject_cast<CategoryCompleteViewController *>(top);
            },
            15))
            << "still in the lesson: " << chain().toStdString();
        kit::ViewController *top = topScreen();
        if (!from || top != from.data())
            resultScreens_ << QString::fromLatin1(top->metaObject()->className());
        if (auto *levelUp = qobject_cast<LevelUpViewController *>(top)) {
            wait(3);
            snap(QStringLiteral("lesson-level-up"));
            ASSERT_NO_FATAL_FAILURE(tapWhenReady(levelUp->buttonContinue(), "the level-up's Continue", 10));
        } else if (auto *complete = qobject_cast<CategoryCompleteViewController *>(top)) {
            wait(3);
            snap(QStringLiteral("lesson-category-complete"));
            ASSERT_NO_FATAL_FAILURE(tapWhenReady(complete->buttonContinue(), "the category-complete's Continue", 10));
        } else {
            break;
        }
        // Gives the tapped screen time to leave; still on top, it would be noted and tapped a
        // second time.
        wait(1);
    }
    // Also catches a loop that used up its six steps without getting back.
    ASSERT_TRUE(from && topScreen() == from.data()) << chain().toStdString();
    wait(1);
    // The rating prompt may come after a finished lesson: the learner declines it.
    ASSERT_NO_FATAL_FAILURE(answerAlerts(QStringLiteral("after-lesson-alert")));
}

} // namespace walk
