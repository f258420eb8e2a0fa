// The sentence-completion exercise on real course words: the sentence's slots with one word missing,
// the tokens (the missing word and the distractor's words), the check of that one word driven
// through the lesson container, the phonetic toggle, the word audio and pages it cannot show.
// Screenshots of the screen before and after a wrong check on every device.

#include "ExercisePage.h"

#include "exercises/LessonC1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokensViewController.h"
#include "speech/AudioMng.h"
#include "store/PreferencesManager.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "server/ABTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/Screenshots.h"

#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"

using namespace exercisetest;

namespace {

using Device = kit::Device::Class;

// The answer area as the learner reads it: each slot's word, "[ ]" for the one to fill.
QStringList slotsShown(const LessonC1ViewController *screen)
{
    QStringList shown;
    for (TokenPlaceholderView *slot : screen->tokensViewController()->targetTokenPlaceholderViews()) {
        if (slot->tokenPosition().isActive)
            shown << QStringLiteral("[ ]");
        else
            shown << (slot->titleLabel() ? slot->titleLabel()->text() : QStringLiteral("?"));
    }
    return shown;
}

TokenPlaceholderView *emptySlot(const LessonC1ViewController *screen)
{
    const QList<TokenPlaceholderView *> active = screen->tokensViewController()->solutionTokenPlaceholderViews();
    return active.size() == 1 ? active.first() : nullptr;
}

// The white line under the empty slot.
kit::View *lineUnder(const TokenPlaceholderView *slot)
{
    for (kit::View *subview : slot->subviews())
        if (subview->frame().height() == 1 && subview->backgroundColor() == QColor(Qt::white))
            return subview;
    return nullptr;
}

class SentenceCompletion : public ExercisePage
{
protected:
    void TearDown() override
    {
        PreferencesManager::sharedManager().setPreferenceWithId(1, false);
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
        ExercisePage::TearDown();
    }

    LessonC1ViewController *showC1(int wordId, bool reversed, Device device = Device::Phone)
    {
        screen_ = show<LessonC1ViewController>(10, quizItem(wordId, reversed, 10), device);
        driver_ = std::make_unique<kit::testing::Driver>(*window());
        return screen_;
    }

    TokenButton *token(const QString &text) const
    {
        for (TokenButton *t : screen_->tokensViewController()->sourceTokenButtons())
            if (t->getText() == text)
                return t;
        ADD_FAILURE() << "no token " << text.toStdString();
        return nullptr;
    }

    // A tap moves the token into the empty slot (or back); the board reports after its 0.3 s move.
    void place(const QString &text)
    {
        driver_->tap(token(text));
        clock_.advance(0.35);
    }

    bool checkEnabled() const { return container()->buttonContinue()->isEnabled(); }

    LessonC1ViewController *screen_ = nullptr;
    std::unique_ptr<kit::testing::Driver> driver_;
};

// ---- Loading: the sentence, the missing word and the tokens ----

struct LoadingCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    int wordId;
    bool reversed;
    // Distractor offset (0: the next word), then the missing word's position, then the shuffle.
    QList<qsizetype> draws;
    qint32 missing;
    QStringList shownSlots;
    QStringList tokens;
};

class SentenceCompletionLoading : public SentenceCompletion, public ::testing::WithParamInterface<LoadingCase>
{
};

TEST_P(SentenceCompletionLoading, ShowsTheSentenceWithOneSlotToFillAndItsTokens)
{
    const LoadingCase &row = GetParam();
    setLanguages(row.mother, row.target);
    ControllerManager::setPhonetic(false);
    scriptDraws(row.draws);
    auto *screen = showC1(row.wordId, row.reversed);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->solutionWordIndex(), row.missing);
    EXPECT_EQ(slotsShown(screen), row.shownSlots);
    EXPECT_EQ(screen->tokensTextWords(), row.tokens);
    EXPECT_EQ(texts(screen->tokensViewController()->sourceTokenButtons()), row.tokens);
    EXPECT_FALSE(checkEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    RealWords, SentenceCompletionLoading,
    ::testing::Values(
        // The distractor "Un café, por favor." adds every word but the missing one, punctuation
        // dropped; the shuffle keeps the order.
        LoadingCase{"spanish_second_word_missing", LanguageTable::kEnglish, LanguageTable::kSpanish, 10223, true, {0, 1}, 1,
                    {"Un", "[ ]", "por", "favor"}, {"té", "Un", "café", "por", "favor"}},
        // The English answer: the distractor's "please" equals the missing word and is left out.
        LoadingCase{"english_answer_last_word_missing", LanguageTable::kEnglish, LanguageTable::kSpanish, 10223, false, {0, 2}, 2,
                    {"A", "tea", "[ ]"}, {"please", "A", "coffee"}},
        // A one-word sentence: its one slot is the empty one. Korean answers get distractors too.
        LoadingCase{"korean_one_word", LanguageTable::kEnglish, LanguageTable::kKorean, 484, true, {}, 0, {"[ ]"}, {"물", "설탕"}},
        // The first word missing: the distractor's "Un" equals it. The shuffle swaps 0 with 3,
        // then 1 with 2.
        LoadingCase{"spanish_first_word_missing_shuffled", LanguageTable::kEnglish, LanguageTable::kSpanish, 10223, true, {0, 0, 3, 1}, 0,
                    {"[ ]", "té", "por", "favor"}, {"favor", "por", "café", "Un"}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SentenceCompletion, EmptySlotIsAsWideAsItsWordWithAWhiteLineAlongItsBottom)
{
    scriptDraws({0, 1});
    auto *screen = showC1(10223, true);
    ASSERT_TRUE(screen);
    TokenPlaceholderView *slot = emptySlot(screen);
    ASSERT_TRUE(slot);
    const QFont font = screen->tokensViewController()->tokensFont();
    EXPECT_EQ(slot->frame().width(), std::ceil(IOUtilities::getSizeForFont("té", font).width()));
    kit::View *line = lineUnder(slot);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frame(), QRectF(0, slot->bounds().height() - 1, slot->bounds().width(), 1));
    EXPECT_EQ(line->autoresizingMask().toInt(), 42);
    // A source token has the side space on both sides of its word.
    EXPECT_EQ(token("té")->frame().width(), std::ceil(IOUtilities::getSizeForFont("té", font).width() + 2 * screen->tokenSideSpace()));
}

// ---- Check button ----

TEST_F(SentenceCompletion, CheckIsEnabledOnlyWhileTheEmptySlotHoldsAToken)
{
    scriptDraws({0, 1});
    auto *screen = showC1(10223, true);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(checkEnabled());
    place("café");
    EXPECT_EQ(texts(screen->tokensViewController()->targetTokenButtons()), QStringList{"café"});
    EXPECT_TRUE(checkEnabled());
    // A second token takes the slot and sends the first back: still filled.
    place("té");
    EXPECT_EQ(texts(screen->tokensViewController()->targetTokenButtons()), QStringList{"té"});
    EXPECT_TRUE(checkEnabled());
    place("té");
    EXPECT_TRUE(screen->tokensViewController()->targetTokenButtons().isEmpty());
    EXPECT_FALSE(checkEnabled());
}

// ---- The check, through the container ----

struct CompletionCheckCase
{
    const char *name;
    QString placed;
    bool autoContinue;
    bool correct;
    bool continues;
};

class SentenceCompletionCheck : public SentenceCompletion, public ::testing::WithParamInterface<CompletionCheckCase>
{
};

TEST_P(SentenceCompletionCheck, JudgesTheOneWordAgainstTheMissingWord)
{
    const CompletionCheckCase &row = GetParam();
    PreferencesManager::sharedManager().setPreferenceWithId(2, row.autoContinue);
    scriptDraws({0, 1});
    auto *screen = showC1(10223, true);
    ASSERT_TRUE(screen);
    place(row.placed);
    tapButton();
    EXPECT_EQ(screen->answer(), row.placed) << "the one token, nothing added";
    clock_.advance(0.5);
    EXPECT_EQ(screen->isCorrectAnswer(), row.correct);
    EXPECT_EQ(screen->solutionWords(), (QStringList{"Un", "té", "por", "favor"})) << "the sentence's words, kept";
    TokenButton *placed = token(row.placed);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->backgroundColor(), row.correct ? screen->correctAnswerBackgroundColor() : screen->wrongAnswerBackgroundColor());
    if (row.correct) {
        EXPECT_FALSE(screen->solutionRowView()) << "an exact answer shows no solution row";
    } else {
        // The whole sentence slides in over the learner's word, which shrinks and fades below it.
        ASSERT_TRUE(screen->solutionRowView());
        EXPECT_EQ(texts(screen->solutionTokenButtons()), (QStringList{"Un", "té", "por", "favor"}));
        clock_.advance(1.3);
        EXPECT_DOUBLE_EQ(screen->solutionRowView()->alpha(), 0.5);
        for (TokenButton *solution : screen->solutionTokenButtons())
            EXPECT_DOUBLE_EQ(solution->alpha(), 1);
    }
    clock_.advance(1.0);
    EXPECT_EQ(container()->isQuizDone(), row.continues);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SentenceCompletionCheck,
    ::testing::Values(CompletionCheckCase{"exact_continues_with_auto_continue", "té", true, true, true},
                      CompletionCheckCase{"exact_waits_without_auto_continue", "té", false, true, false},
                      CompletionCheckCase{"wrong_word_shows_the_sentence", "café", true, false, false},
                      CompletionCheckCase{"word_of_the_sentence_in_the_wrong_place", "Un", true, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SentenceCompletion, AutoContinuesAfterAnExactAnswerInTheTutorialToo)
{
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    scriptDraws({0, 1});
    auto *screen = showC1(10223, true);
    ASSERT_TRUE(screen);
    manager().setIsTutorialIntro(true);
    place("té");
    tapButton();
    clock_.advance(0.9);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.2);
    EXPECT_TRUE(container()->isQuizDone());
    manager().setIsTutorialIntro(false);
}

// ---- The missing word in both scripts ----

TEST_F(SentenceCompletion, PhoneticToggleKeepsTheMissingWord)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    scriptDraws({0, 2});
    auto *screen = showC1(10223, true);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->solutionWordIndex(), 2);
    const QStringList textTokens{"잔", "커피", "한", "주세요"};
    const QStringList romanTokens{"jan", "keopi", "han", "juseyo"};
    const QStringList textSentence{"차", "한", "잔", "주세요"};
    const QStringList romanSentence{"cha", "han", "jan", "juseyo"};
    for (int toggle = 0; toggle < 3; ++toggle) {
        SCOPED_TRACE(screen->isPhonetic() ? "romanised" : "Korean script");
        const bool roman = screen->isPhonetic();
        EXPECT_EQ(screen->solutionWordIndex(), 2);
        EXPECT_EQ(screen->solutionWords(), roman ? romanSentence : textSentence);
        // Both lists are as long: the tokens change script in place.
        EXPECT_EQ(texts(screen->tokensViewController()->sourceTokenButtons()), roman ? romanTokens : textTokens);
        EXPECT_EQ(emptySlot(screen), screen->tokensViewController()->targetTokenPlaceholderViews().value(2));
        screen->phonetic();
        clock_.advance(0.5);
    }
    if (!screen->isPhonetic())
        screen->phonetic();
    clock_.advance(0.5);
    // The check compares with the missing word in the script on screen.
    place("jan");
    tapButton();
    clock_.advance(0.5);
    EXPECT_TRUE(screen->isCorrectAnswer());
    EXPECT_EQ(token("jan")->backgroundColor(), screen->correctAnswerBackgroundColor());
}

// "お願いします" is three words in its text but one, "onegaishimasu", romanised: the missing word is
// drawn among the positions both forms have, so the romanised tokens hold it and a board rebuilt
// in that script still has a slot to fill.
TEST_F(SentenceCompletion, MissingWordLiesInBothFormsWhenTheyHaveDifferentWordCounts)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kJapanese);
    ControllerManager::setPhonetic(false);
    // The text alone would take the second draw as its missing word's position.
    scriptDraws({0, 2});
    auto *screen = showC1(917, true);
    ASSERT_TRUE(screen);
    const QStringList text = IOUtilities::getWords(screen->targetText());
    ASSERT_EQ(text.size(), 3) << text.join(" ").toStdString();
    ASSERT_EQ(IOUtilities::getWords(screen->targetPhonetic()), QStringList{"onegaishimasu"});
    EXPECT_EQ(screen->solutionWordIndex(), 0);
    EXPECT_EQ(screen->tokensWords().value(0).value(0), text.first());
    EXPECT_EQ(screen->tokensWords().value(1).value(0), QStringLiteral("onegaishimasu"));
    // Two lists of different lengths: the toggle rebuilds the board in the romanised form.
    screen->phonetic();
    clock_.advance(0.5);
    EXPECT_EQ(slotsShown(screen), QStringList{"[ ]"});
    place("onegaishimasu");
    EXPECT_TRUE(checkEnabled());
    tapButton();
    clock_.advance(0.5);
    EXPECT_TRUE(screen->isCorrectAnswer());
}

// ---- Word audio ----

// A token's word plays on its own player, in place of whatever played: with "b" NO the sentence's
// audio goes on when a token is tapped, with "b" YES the token's word takes over.
TEST_F(SentenceCompletion, TokensPlayTheirWordOnlyForATargetLanguageAnswer)
{
    // Word spans from the course's table (A/B test 25), and the category's downloaded audio of the
    // sentence and of the distractor.
    abtests::storeTest(25, true);
    const QString folder = kit::AppPaths::documentsDirectory() + QStringLiteral("/Downloads/resources_es/lessons_audio/lesson_es/");
    QDir().mkpath(folder);
    ASSERT_FALSE(MediaFixtures::makeTone(folder + QStringLiteral("10223.mp3"), 2.0).isNull());
    ASSERT_FALSE(MediaFixtures::makeTone(folder + QStringLiteral("10224.mp3"), 2.0).isNull());
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed ? "b YES" : "b NO");
        scriptDraws({0, 1});
        auto *screen = showC1(10223, reversed);
        ASSERT_TRUE(screen);
        clock_.advance(3);
        ASSERT_EQ(screen->solutionTextResultSegments().value_or(QList<ResultSegment>()).size(), 4);
        screen->playQuestionSoundWithSpeed(0);
        clock_.advance(0.05);
        ASSERT_TRUE(AudioMng::sharedInstance().isPlayingAudio());
        driver_->tap(token(screen->tokensTextWords().first()));
        clock_.advance(0.05);
        EXPECT_EQ(AudioMng::sharedInstance().isPlayingAudio(), !reversed);
        clock_.advance(3);
    }
}

// ---- Pages it cannot show ----

TEST_F(SentenceCompletion, WordWithoutRowsLetsTheLearnerContinue)
{
    kit::Analytics::shared().clearRecord();
    auto *screen = showC1(999999, true);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->tokensViewController()->targetTokenPlaceholderViews().isEmpty());
    EXPECT_TRUE(screen->tokensViewController()->sourceTokenButtons().isEmpty());
    QStringList events;
    for (const auto &call : kit::Analytics::shared().callsNamed("logEvent"))
        events << call.arguments.value(0).toString();
    EXPECT_TRUE(events.contains("Bug: LessonC1ViewController: loadViews")) << events.join(" | ").toStdString();
    EXPECT_TRUE(checkEnabled());
    tapButton();
    EXPECT_TRUE(container()->isQuizDone());
}

TEST_F(SentenceCompletion, DistractorWithoutRowLeavesTheMissingWordAlone)
{
    // 10225 is no word.
    scriptDraws({0, 1});
    auto *screen = showC1(10224, true);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->otherWordId(), 10225);
    EXPECT_EQ(slotsShown(screen), (QStringList{"Un", "[ ]", "por", "favor"}));
    EXPECT_EQ(screen->tokensTextWords(), QStringList{"café"});
    EXPECT_TRUE(screen->initialOtherTextWords().isEmpty());
}

// ---- Screenshots ----

struct Shot
{
    const char *name;
    Device device;
    qint64 mother;
    qint64 target;
    bool reversed;
    bool phonetic;
};

class SentenceCompletionScreens : public SentenceCompletion, public ::testing::WithParamInterface<Shot>
{
protected:
    // What must hold on every picture: the words of the sentence side by side, every slot and token
    // inside the screen.
    void expectLaidOut(LessonC1ViewController *screen)
    {
        const QRectF bounds = screen->view()->bounds();
        const QList<TokenPlaceholderView *> answerSlots = screen->tokensViewController()->targetTokenPlaceholderViews();
        for (qsizetype i = 0; i < answerSlots.size(); ++i) {
            EXPECT_TRUE(bounds.contains(answerSlots[i]->frame())) << "slot " << i;
            for (qsizetype j = i + 1; j < answerSlots.size(); ++j)
                EXPECT_FALSE(answerSlots[i]->frame().intersects(answerSlots[j]->frame())) << "slots " << i << " and " << j;
        }
        for (TokenButton *t : screen->tokensViewController()->sourceTokenButtons())
            EXPECT_TRUE(bounds.contains(t->frame())) << t->getText().toStdString();
    }
};

TEST_P(SentenceCompletionScreens, BeforeAndAfterAWrongCheck)
{
    const Shot &shot = GetParam();
    setLanguages(shot.mother, shot.target);
    ControllerManager::setPhonetic(shot.phonetic);
    scriptDraws({0, 1});
    auto *screen = showC1(10223, shot.reversed, shot.device);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->isPhonetic(), shot.phonetic);
    clock_.advance(3);
    expectLaidOut(screen);
    TokenPlaceholderView *slot = emptySlot(screen);
    ASSERT_TRUE(slot);
    const QImage before = window()->renderImage();
    ASSERT_TRUE(before.save(screenshotPath(QStringLiteral("c1-%1-before").arg(shot.name))));
    // The white line shows under the empty slot.
    const QRectF line = IOUtilities::getAbsoluteFrameInView(lineUnder(slot), nullptr);
    const QColor drawn = before.pixelColor((line.center() * kit::Window::scale()).toPoint());
    EXPECT_GT(qGray(drawn.rgb()), 230) << "line at " << line.x() << "," << line.y();

    // A distractor word: wrong.
    const QString wrong = screen->tokensTextWords().value(1);
    place(wrong);
    tapButton();
    clock_.advance(2.5);
    ASSERT_TRUE(screen->solutionRowView());
    for (TokenButton *solution : screen->solutionTokenButtons())
        EXPECT_TRUE(screen->view()->bounds().contains(solution->frame())) << solution->getText().toStdString();
    const QImage after = window()->renderImage();
    ASSERT_TRUE(after.save(screenshotPath(QStringLiteral("c1-%1-after-wrong").arg(shot.name))));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SentenceCompletionScreens,
    ::testing::Values(Shot{"phone-en-mother", Device::Phone, LanguageTable::kEnglish, LanguageTable::kSpanish, false, false},
                      Shot{"phone4-en-mother", Device::Phone4, LanguageTable::kEnglish, LanguageTable::kSpanish, false, false},
                      Shot{"pad-en-mother", Device::Pad, LanguageTable::kEnglish, LanguageTable::kSpanish, false, false},
                      Shot{"phone-ar-mother", Device::Phone, LanguageTable::kArabic, LanguageTable::kSpanish, false, false},
                      Shot{"phone4-ar-mother", Device::Phone4, LanguageTable::kArabic, LanguageTable::kSpanish, false, false},
                      Shot{"pad-ar-mother", Device::Pad, LanguageTable::kArabic, LanguageTable::kSpanish, false, false},
                      Shot{"phone-ar-target", Device::Phone, LanguageTable::kEnglish, LanguageTable::kArabic, true, false},
                      Shot{"phone4-ar-target", Device::Phone4, LanguageTable::kEnglish, LanguageTable::kArabic, true, false},
                      Shot{"pad-ar-target", Device::Pad, LanguageTable::kEnglish, LanguageTable::kArabic, true, false},
                      Shot{"phone-ar-target-phonetic", Device::Phone, LanguageTable::kEnglish, LanguageTable::kArabic, true, true},
                      Shot{"phone4-ar-target-phonetic", Device::Phone4, LanguageTable::kEnglish, LanguageTable::kArabic, true, true},
                      Shot{"pad-ar-target-phonetic", Device::Pad, LanguageTable::kEnglish, LanguageTable::kArabic, true, true}),
    [](const auto &row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
