// The vocabulary quiz's flow on the sample course: the deck, the answer rule and requeueing, lives
// and stars, completion, the fail screen and its redo, quitting, the phonetic switch, and what
// reaches the user database and the local server.
#include "VocabularyQuizTestSupport.h"

using namespace quiztest;

namespace {

using Quiz = QuizTest;

// Plays the deck without a mistake: a word's first right answer brings it back reversed, its
// second removes it.
TEST_F(Quiz, WordsAnsweredWithoutAMistakeTakeTwoCardsEachAndComplete)
{
    open();
    ASSERT_EQ(quiz_->allCards().size(), kFoodWords);
    QMap<int, QList<bool>> reversals; // word -> the "reverse" of each of its cards, in order
    int cards = 0;
    // The bound of twice the expected number of cards ends the loop if the deck should fail to
    // empty.
    while (!quiz_->allAnswers().isEmpty() && cards < 4 * kFoodWords) {
        const QVariantMap record = current();
        // A QVariantMap returns its keys sorted, hence the alphabetical list.
        EXPECT_EQ(QStringList(record.keys()), QStringList({"correctCount", "isTopCorrectAnswer", "randWrongWordId", "reverse", "targetWordId"}));
        reversals[record.value(VocabularyViewController::kTargetWordId).toInt()] << record.value(VocabularyViewController::kReverse).toBool();
        ++cards;
        // One record left with one right answer already means that this card ends the quiz. It is
        // thrown by hand instead of through answer(), so that the clock can be stopped on either
        // side of the pause.
        if (quiz_->allAnswers().size() == 1 && record.value(VocabularyViewController::kCorrectCount).toInt() == 1) {
            // The last right answer completes 1.8 s later, not before.
            throwCard(currentTopIsRight());
            // kAfterRelease is the part of the pause already used up by the throw. The two steps
            // look 0.01 s before and 0.01 s after the end of kRightPause.
            clock_.advance(VocabularyViewController::kRightPause - kAfterRelease - 0.01);
            EXPECT_EQ(completeScreen(), nullptr);
            clock_.advance(0.02);
            break;
        }
        answer(true);
    }
    EXPECT_EQ(cards, 2 * kFoodWords);
    EXPECT_EQ(reversals.size(), kFoodWords);
    for (const QList<bool> &each : std::as_const(reversals))
        EXPECT_EQ(each, QList<bool>({false, true}));

    MainLessonCompleteViewController *complete = completeScreen();
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->plusScore(), 13);
    EXPECT_EQ(complete->stars(), 3);
    EXPECT_EQ(complete->screenSource(), 5);
    EXPECT_EQ(complete->getCategoryId(), kFood);
    EXPECT_EQ(complete->presentedViewControllerDelegate(), &probe_);
    // The attempt is no longer the current one, but log_ still holds it and shows it finished.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
    EXPECT_TRUE(log_->finished());
    EXPECT_EQ(GameScore::getStarsForVocabulary(kFood), 3);
    EXPECT_EQ(userInt(QStringLiteral("SELECT finished_count AS n FROM vocabulary_completed WHERE vocabulary_id = ?"), {kFood}), 1);

    // The upload runs on its own after the quiz has ended, so the test waits for it to arrive
    // before reading it.
    ASSERT_TRUE(settleOn(clock_, [&] { return !sentLogs().isEmpty(); }));
    const QJsonObject sent = sentLogs().last();
    EXPECT_EQ(sent.value(QStringLiteral("unit_type")).toInt(), 4);
    EXPECT_EQ(sent.value(QStringLiteral("stars")).toInt(), 3);
    EXPECT_EQ(sent.value(QStringLiteral("score")).toInt(), 13);
    EXPECT_TRUE(flag(sent, "done"));
    EXPECT_FALSE(flag(sent, "failed"));
}

TEST_F(Quiz, AWrongAnswerOnAWordsSecondCardPutsItBackWithCountZero)
{
    open();
    const int word = current().value(VocabularyViewController::kTargetWordId).toInt();
    // One right answer for each word uses up the first round and puts every word back once, so the
    // first word is on top again.
    for (int i = 0; i < kFoodWords; ++i)
        answer(true);
    // The first word again, reversed, one right answer in.
    QVariantMap second = current();
    ASSERT_EQ(second.value(VocabularyViewController::kTargetWordId).toInt(), word);
    EXPECT_EQ(second.value(VocabularyViewController::kCorrectCount).toInt(), 1);
    EXPECT_TRUE(second.value(VocabularyViewController::kReverse).toBool());
    const bool side = second.value(VocabularyViewController::kIsTopCorrectAnswer).toBool();

    // The wrong answer takes the count from 1 back to 0 but leaves the card reversed, so the word
    // does not start over with its first form.
    answer(false);
    const QVariantMap back = quiz_->allAnswers().last();
    EXPECT_EQ(back.value(VocabularyViewController::kTargetWordId).toInt(), word);
    EXPECT_EQ(back.value(VocabularyViewController::kCorrectCount).toInt(), 0);
    EXPECT_TRUE(back.value(VocabularyViewController::kReverse).toBool());
    EXPECT_EQ(back.value(VocabularyViewController::kIsTopCorrectAnswer).toBool(), side) << "the right answer keeps its side";
    // The wrong word offered beside it may change, but must not be the target word itself.
    EXPECT_NE(back.value(VocabularyViewController::kRandWrongWordId).toInt(), word);
    // The card left the front of the deck and went to its end, so the size is the same as before
    // the answer.
    EXPECT_EQ(quiz_->allAnswers().size(), kFoodWords);
}

// The stars after each mistake, once the wrong sound and the star animations are over.
struct LivesCase
{
    const char *name;
    int mistakes;
    QStringList stars;
};
class LivesTable : public QuizTest, public ::testing::WithParamInterface<LivesCase> {};

// The quiz starts with five lives, and each wrong answer takes one: after three mistakes 5 - 3 = 2
// are left.
TEST_P(LivesTable, StarsFollowTheLivesLeft)
{
    open();
    for (int i = 0; i < GetParam().mistakes; ++i)
        answer(false);
    EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 5 - GetParam().mistakes);
    EXPECT_EQ(starNames(), GetParam().stars);
}

// The first two mistakes each put out a whole star, from the right. The third and fourth shrink
// the first star to two thirds and one third. The fifth has no smaller picture to change to, so
// its row equals the fourth.
INSTANTIATE_TEST_SUITE_P(Mistakes, LivesTable,
                         ::testing::Values(LivesCase{"none", 0, {"star_on", "star_on", "star_on"}},
                                           LivesCase{"one", 1, {"star_on", "star_on", "star_off"}},
                                           LivesCase{"two", 2, {"star_on", "star_off", "star_off"}},
                                           LivesCase{"three", 3, {"star_on_2_thirds", "star_off", "star_off"}},
                                           LivesCase{"four", 4, {"star_on_1_third", "star_off", "star_off"}},
                                           LivesCase{"five", 5, {"star_on_1_third", "star_off", "star_off"}}),
                         [](const auto &row) { return std::string(row.param.name); });

// A lost star changes once the wrong sound has played (its real length D): while three or more
// lives are left the star goes out at once and a lit copy pops away after D; below that the first
// star dissolves into its third after D.
TEST_F(Quiz, StarsChangeWhenTheWrongSoundHasPlayed)
{
    const double wrongSound = AudioMng::sharedInstance().getAudioDuration(QStringLiteral("wrong.mp3"));
    // Guards the timing below: with a missing or empty sound, "before D" and "after D" would be
    // the same moment.
    ASSERT_GT(wrongSound, 0.1);
    open();
    // The baseline for finding the lit copy, which is an extra view in the wrapper for as long as
    // it is shown.
    const std::size_t starViews = quiz_->viewLivesWrapper()->subviews().size();
    throwCard(!currentTopIsRight());
    EXPECT_EQ(starNames(), QStringList({"star_on", "star_on", "star_off"})) << "out at once";
    EXPECT_EQ(quiz_->viewLivesWrapper()->subviews().size(), starViews + 1) << "the lit copy";
    clock_.advance(wrongSound + 0.6 + 0.15 + 0.05);
    EXPECT_EQ(quiz_->viewLivesWrapper()->subviews().size(), starViews) << "popped away";
    // Lets the pause after the wrong answer run out, so that the next card is up before it is
    // answered.
    clock_.advance(VocabularyViewController::kWrongPause);

    answer(false);
    throwCard(!currentTopIsRight()); // the third mistake: two lives left
    // Stops 0.02 s before the sound ends, counting the time the throw already used; the next step
    // goes to 0.02 s after it.
    clock_.advance(wrongSound - kAfterRelease - 0.02);
    EXPECT_EQ(starNames().first(), QStringLiteral("star_on"));
    clock_.advance(0.04);
    EXPECT_EQ(starNames().first(), QStringLiteral("star_on_2_thirds"));
}

TEST_F(Quiz, TheFailScreensQuitStopsTimeCountingAndLeaves)
{
    open();
    // Five mistakes use up the lives, which brings up the fail screen.
    for (int i = 0; i < 5; ++i)
        answer(false);
    LessonFailViewController *fail = failScreen();
    ASSERT_NE(fail, nullptr);
    kit::testing::Driver(*window_).tap(fail->buttonMenu());
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_FALSE(TimeSpentManager::sharedTimeSpentManager().shouldCount());
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
}

// The fail screen keeps an attempt ready for a redo; left by End game, that attempt was never
// played, so neither the device keeps it nor does the next sync bring it to the server.
TEST_F(Quiz, EndGameLeavesOnlyTheFailedAttemptForTheServer)
{
    open();
    for (int i = 0; i < 5; ++i)
        answer(false);
    LessonFailViewController *fail = failScreen();
    ASSERT_NE(fail, nullptr);
    // The failed attempt leaves the device once the server took it.
    ASSERT_TRUE(settleOn(clock_, [&] { return userInt(QStringLiteral("SELECT COUNT(*) AS n FROM learning_unit_log WHERE failed = 1")) == 0; }));
    kit::testing::Driver(*window_).tap(fail->buttonMenu());
    clock_.advance(1);
    // The failed attempt is gone after its upload, so an empty table shows that the one prepared
    // for a redo was not stored.
    EXPECT_EQ(userInt(QStringLiteral("SELECT COUNT(*) AS n FROM learning_unit_log")), 0);

    bool synced = false;
    // Either callback ends the wait; the server's table then decides the test.
    manager().syncUserDataFromFreshStart(true, true, [&] { synced = true; }, [&] { synced = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return synced; }));
    // Exactly one row may be there, the failed attempt. A stored redo attempt would have come
    // along with this sync as a second.
    const SQLRows onServer = server().store().query(QStringLiteral("SELECT unit_type, failed FROM learning_unit_log"), {});
    EXPECT_EQ(onServer, (SQLRows{{{"unit_type", "4"}, {"failed", "1"}}}));
}

TEST_F(Quiz, TheFifthMistakeFailsAndRedoStartsANewDeckAndAttempt)
{
    open();
    // The first four mistakes may run through in full; the fifth is thrown by hand to look just
    // before and just after the end of kWrongPause.
    for (int i = 0; i < 4; ++i)
        answer(false);
    throwCard(!currentTopIsRight());
    clock_.advance(VocabularyViewController::kWrongPause - kAfterRelease - 0.01);
    EXPECT_EQ(failScreen(), nullptr);
    clock_.advance(0.02);
    LessonFailViewController *fail = failScreen();
    ASSERT_NE(fail, nullptr) << "with cards still in the deck";
    ASSERT_NE(quiz_->view()->viewWithTag(LessonFailViewController::kRootTag), nullptr);
    clock_.advance(1);
    EXPECT_EQ(starNames().first(), QStringLiteral("star_on_1_third"));

    // The failed attempt is closed and sent; the fail screen holds a new one, stored once played.
    EXPECT_TRUE(log_->failed());
    EXPECT_TRUE(log_->finished());
    // Held here as a shared pointer before the redo, since the fail screen that hands it out goes
    // away with the tap.
    const std::shared_ptr<LearningUnitLog> redoLog = fail->learningUnitLog();
    ASSERT_NE(redoLog, nullptr);
    // The new attempt exists in memory alone at this point. The redo gives it an id, which is
    // checked further down.
    EXPECT_FALSE(redoLog->isSaved());
    EXPECT_EQ(redoLog->unitType(), 4);
    EXPECT_EQ(redoLog->unitId(), QString::number(kFood));
    ASSERT_TRUE(settleOn(clock_, [&] { return !sentLogs().isEmpty(); }));
    EXPECT_TRUE(flag(sentLogs().last(), "failed"));

    kit::testing::Driver(*window_).tap(fail->buttonRedo());
    clock_.advance(0.6);
    EXPECT_EQ(quiz_->view()->viewWithTag(LessonFailViewController::kRootTag), nullptr);
    EXPECT_EQ(failScreen(), nullptr);
    EXPECT_EQ(quiz_->allCards().size(), kFoodWords);
    // No progress carries over: the words answered before the failure start again from zero.
    for (const QVariantMap &record : quiz_->allAnswers())
        EXPECT_EQ(record.value(VocabularyViewController::kCorrectCount).toInt(), 0);
    EXPECT_EQ(starNames(), QStringList({"star_on", "star_on", "star_on"}));
    EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 5);
    // The redo plays the very attempt the fail screen held, now stored under an id of its own, and
    // does not create another.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), redoLog);
    EXPECT_GT(redoLog->objectId(), 0);
    EXPECT_NE(redoLog->objectId(), log_->objectId());
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().screenSource(), 5);
    ASSERT_NE(quiz_->currentCardView(), nullptr);
    EXPECT_TRUE(quiz_->currentCardView()->isDescendantOf(quiz_->container()));
}

// Goes through the alert twice, first cancelling and then quitting, because cancelling must leave
// the attempt current and the quiz on screen. Button 0 cancels and button 1 quits.
TEST_F(Quiz, QuittingFinishesTheAttemptWithoutDoneAndLeaves)
{
    open();
    answer(true);
    kit::testing::Driver(*window_).tap(quiz_->quitBtn());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    auto alert = kit::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->message(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_MESSAGE_QUIT_CONTENT")));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_QUIT")));

    // Cancel keeps everything.
    kit::testing::Driver(*window_).tap(alert->buttonView(0));
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), quiz_.get());
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), log_);

    kit::testing::Driver(*window_).tap(quiz_->quitBtn());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    kit::testing::Driver(*window_).tap(kit::AlertView::visibleAlerts().front()->buttonView(1));
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    // Quitting closes the attempt but does not mark it done, and the same holds for the copy sent
    // to the server. The vocabulary therefore does not count as completed.
    EXPECT_TRUE(log_->finished());
    EXPECT_FALSE(log_->done());
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
    EXPECT_EQ(probe_.states, QList<qint32>{0});
    ASSERT_TRUE(settleOn(clock_, [&] { return !sentLogs().isEmpty(); }));
    EXPECT_FALSE(flag(sentLogs().last(), "done"));
    EXPECT_FALSE(GameScore::isVocabularyCompleted(kFood));
}

TEST_F(Quiz, AFailedUploadKeepsTheLogAndTheStars)
{
    // Set before the quiz opens, so the fault is in place when the attempt is uploaded.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("application-error"), 1));
    open();
    // One mistake leaves two stars, which the last check expects. It also costs extra cards, so
    // the loop below runs until the deck is empty or the complete screen is up.
    answer(false);
    while (!quiz_->allAnswers().isEmpty() && !completeScreen())
        answer(true);
    ASSERT_NE(completeScreen(), nullptr);
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/progress/add-log")).isEmpty(); }));
    // The request has arrived, but its reply may still be under way. The log is looked up after
    // the reply has been handled, as that is when a successful upload would remove it.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(LearningUnitLog::getObjectById(log_->objectId()).has_value()) << "kept for the next sync";
    EXPECT_EQ(GameScore::getStarsForVocabulary(kFood), 2);
}

TEST_F(Quiz, ThePhoneticSwitchChangesOnlyTheCardOnScreen)
{
    // The language and the switch are set before the quiz opens, so that its cards are built with
    // plain text and the button is there.
    MultiLang::setTargetLanguage(LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    open();
    ASSERT_NE(quiz_->phoneticButton(), nullptr);
    const QVariantMap before = current();
    KSCardView *shown = quiz_->currentCardView();
    KSCardView *waiting = quiz_->allCards().at(1);
    // Reads a card's text by tag; the view with that tag must be a label, as the result of the
    // cast is used unchecked.
    auto text = [](KSCardView *card, int tag) { return qobject_cast<kit::Label *>(card->viewWithTag(tag))->text(); };
    const int word = before.value(VocabularyViewController::kTargetWordId).toInt();
    const bool top = before.value(VocabularyViewController::kIsTopCorrectAnswer).toBool();
    // The right answer is in the upper label, 100, or the lower one, 102, depending on the draw.
    const int rightTag = top ? 100 : 102;
    EXPECT_EQ(text(shown, rightTag), MultiLang::localizedTargetWSItem(word)->value(QStringLiteral("text")));
    // Remembered before the switch, to show afterwards that the next card in the deck kept its
    // text.
    const QString waitingUpper = text(waiting, 100);

    quiz_->phoneticButton()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_TRUE(quiz_->isPhonetic());
    EXPECT_TRUE(ControllerManager::isPhonetic());
    EXPECT_EQ(text(shown, rightTag), MultiLang::localizedTargetWSItem(word)->value(QStringLiteral("phonetic")));
    // The prompt is in the mother tongue and keeps its plain text; the target language's answer is
    // what changes form.
    EXPECT_EQ(text(shown, 101), MultiLang::localizedMotherWSItem(word)->value(QStringLiteral("text")));
    EXPECT_EQ(current(), before) << "the same draw, only the form changes";
    EXPECT_EQ(text(waiting, 100), waitingUpper);
}

// The audio of a word is its resource row's file in the target language's folder; none without a row.
TEST_F(Quiz, AWordsAudioIsInTheTargetLanguagesFolder)
{
    open();
    const int word = current().value(VocabularyViewController::kTargetWordId).toInt();
    const QString audio = MultiLang::getWSResourceItem(word)->value(QStringLiteral("audio"));
    EXPECT_EQ(VocabularyViewController::getTargetAudioPath(word), QStringLiteral("lesson_de/") + audio);
    // A word without a row gives a null string, not just the bare folder name.
    EXPECT_TRUE(VocabularyViewController::getTargetAudioPath(999999).isNull());
}

} // namespace
