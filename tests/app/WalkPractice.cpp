// The walk's practice beyond lessons: a category's vocabulary quiz swiped to its end and its result,
// the review of the completed unit under its turning word cloud, the category's conversation
// recorded line by line and played back in the learner's voice, and a chatbot conversation typed
// to its end.
#include "WalkthroughSupport.h"

#include "chatbot/ChatBotViewController.h"
#include "chatbot/InputTextField.h"
#include "chatbot/records/ChatBotCompleted.h"
#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsViewController.h"
#include "conversations/ConversationViewController.h"
#include "home/CategoryLessonViewController.h"
#include "home/ChatBotItemViewController.h"
#include "home/ConversationItemViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "home/VocabularyItemViewController.h"
#include "lesson/CategoryCompleteViewController.h"
#include "lesson/LevelUpViewController.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "progress/GameScore.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "shell/CoachMarkView.h"
#include "speech/AudioMng.h"
#include "vocabulary/KSCardView.h"
#include "vocabulary/LearningUnitReviewViewController.h"
#include "vocabulary/WordButton.h"
#include "vocabulary/WordCloudView.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/layers/Layer.h"
#include "kit/controls/Button.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/StreamPlayer.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Label.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>

namespace walk {

// Plays one continuous session from the home screen: the quiz, a review and the conversation of
// one category, then a chatbot, then home again. Each part starts on the screen the part before it
// left, so the order is fixed, and a failed ASSERT ends the whole section at once. Counts in the
// user database and of requests are compared with a value read just before the action, so progress
// from earlier play does not upset them.
void Walkthrough::practice()
{
    MainViewController *main = home();
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->isPresented()) << chain().toStdString();

    // The "n" of a query on the user database (0 without a row).
    const auto userCount = [&](const QString &sql) {
        // The query has to name its column n. A NULL reads as 0 just like a missing row, so a
        // first completion compares 0 with 1.
        const SQLRows rows = user(sql);
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
    };
    // The window frame of a view.
    const auto frameOf = [&](const kit::View *view) { return view->convertRect(view->bounds(), nullptr); };
    // Starts at 0,0 and so shares the window coordinates frameOf returns; it serves below to tell
    // whether a pin lies on the page now in view.
    const QRectF screen(QPointF(), window().bounds().size());

    // Opens a category from its pin on the home screen, paging with the arrows to the pin and
    // waiting out the download of its archive; the category screen has grown when this returns.
    CategoryLessonViewController *category = nullptr;
    // An ASSERT inside a lambda leaves only the lambda, so callers wrap this one in
    // ASSERT_NO_FATAL_FAILURE to stop the section too. The screen found is handed back through the
    // captured category pointer, which swipeToPage reads as well.
    const auto openCategory = [&](int categoryId) {
        ASSERT_NO_FATAL_FAILURE(tapCategoryPin(categoryId));
        // A category not downloaded yet comes behind the progress alert.
        ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()) != nullptr; }, 60)) << chain().toStdString();
        category = dynamic_cast<CategoryLessonViewController *>(topScreen());
        EXPECT_EQ(category->getCategoryId(), categoryId);
        // Half a second longer than the opening animation, so that later taps meet views at rest;
        // the progress alert of a download has to be gone by then.
        wait(MainScreenCategoryAnimator::kDuration + 0.5);
        EXPECT_TRUE(alerts().empty());
    };

    // Taps a view once a touch at its centre reaches it (a button fading in takes no touches yet).
    const auto tapWhenHit = [&](kit::View *view, const char *what) {
        const auto hit = [&] {
            if (!touchable(view))
                return false;
            // The hit test returns the deepest view under the point, which may be a child of the
            // wanted one. Climbing the superviews accepts that case, while a view lying on top,
            // outside this branch, makes the climb miss and the wait go on.
            for (kit::View *at = window().view()->hitTest(driver().centerOf(view)); at; at = at->superview())
                if (at == view)
                    return true;
            return false;
        };
        ASSERT_TRUE(advanceUntil(hit, 10)) << what << " takes no touch: " << chain().toStdString();
        driver().tap(view);
    };
    // Swipes the category's cards to a page.
    const auto swipeToPage = [&](int page) {
        // A swipe to the left raises the page number and one to the right lowers it. From page 2
        // to page 0 that is two swipes to the right, each given a second to settle. The limit of
        // ten ends the loop when the pages do not move, and the assertion after it reports that.
        for (int step = 0; step < 10 && category->currentPage() != page; ++step) {
            driver().swipe(category->thirdScrollView(), category->currentPage() < page ? kit::testing::Driver::Direction::Left
                                                                                     : kit::testing::Driver::Direction::Right);
            wait(1);
        }
        ASSERT_EQ(category->currentPage(), page);
    };

    // ---- The category of the lessons played before.
    ASSERT_NO_FATAL_FAILURE(openCategory(kFood));
    snap(QStringLiteral("practice-category"));
    // The lesson page comes first and the vocabulary page last among the category's pages. The
    // pages stay owned by the category screen, so these raw pointers are good only as long as it
    // keeps them.
    auto *lessonPage = dynamic_cast<LessonItemViewController *>(category->pages().front().get());
    ASSERT_TRUE(lessonPage);

    // ---- The vocabulary quiz.
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(category->view()->viewWithTag(CategoryLessonViewController::kVocabularyTabTag), "the vocabulary tab"));
    auto *vocabularyPage = dynamic_cast<VocabularyItemViewController *>(category->pages().back().get());
    ASSERT_TRUE(vocabularyPage);
    ASSERT_TRUE(advanceUntil([&] { return category->currentPage() == int(category->pages().size()) - 1; }, 3));
    wait(1);
    snap(QStringLiteral("practice-vocabulary-page"));
    // Both baselines are read before the quiz starts, so that whatever it writes or sends counts
    // as new.
    const int finishedBefore = userCount(QStringLiteral("SELECT finished_count AS n FROM vocabulary_completed WHERE vocabulary_id = %1").arg(kFood));
    const qsizetype logsBefore = sentLogs().size();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(vocabularyPage->buttonStart(), "the vocabulary's start"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<VocabularyViewController *>(topScreen()) != nullptr; }, 3)) << chain().toStdString();
    auto *quiz = dynamic_cast<VocabularyViewController *>(topScreen());
    wait(1);
    snap(QStringLiteral("practice-quiz"));

    // Every card dragged to the edge of the right answer, until the result shows.
    const auto resultShown = [&] { return dynamic_cast<MainLessonCompleteViewController *>(quiz->presentedViewController()) != nullptr; };
    // The result may come up in place of a next card, so it is looked for again after the wait as
    // well as in the loop's condition. The limit of 100 cards stops a quiz that never ends, which
    // the assertion behind the loop then reports.
    for (int cards = 0; !resultShown() && cards < 100; ++cards) {
        ASSERT_TRUE(advanceUntil([&] { return resultShown() || touchable(quiz->currentCardView()); }, 5)) << "no card to answer";
        if (resultShown())
            break;
        const KSCardView *card = quiz->currentCardView();
        // The first entry of the answers is taken as the one for the card on show. Window y grows
        // downwards: a card 300 high centred at y 400 is dragged to y 100 when the top answer is
        // right, and to y 700 otherwise.
        const bool top = quiz->allAnswers().first().value(VocabularyViewController::kIsTopCorrectAnswer).toBool();
        const QRectF frame = frameOf(card);
        driver().drag(frame.center(), frame.center() + QPointF(0, top ? -frame.height() : frame.height()));
        if (cards == 0) {
            wait(0.3);
            snap(QStringLiteral("practice-quiz-answered"));
        }
        // The card flies off and the next one comes in.
        wait(VocabularyViewController::kRightPause + 0.6);
    }
    ASSERT_TRUE(resultShown()) << chain().toStdString();
    wait(2);
    snap(QStringLiteral("practice-quiz-result"));
    // One run through the quiz adds exactly one completion, however many cards it had. Each card
    // was dragged to its right answer, hence the full three stars.
    EXPECT_EQ(userCount(QStringLiteral("SELECT finished_count AS n FROM vocabulary_completed WHERE vocabulary_id = %1").arg(kFood)), finishedBefore + 1);
    EXPECT_EQ(GameScore::getStarsForVocabulary(kFood), 3);
    // The log may arrive after the result is on screen. Without this wait the last entry could be
    // an older one, or the list could be empty.
    ASSERT_TRUE(settle([&] { return sentLogs().size() > logsBefore; }));
    const QJsonObject sent = sentLogs().last();
    // The unit type tells the kinds of log apart: the quiz is expected as 4, and the conversation
    // lines further down are picked out by 3.
    EXPECT_EQ(sent.value(QStringLiteral("unit_type")).toInt(), 4);
    EXPECT_EQ(sent.value(QStringLiteral("unit_id")).toString(), QString::number(kFood));
    // Going through QVariant accepts a number as well as a boolean; QJsonValue::toBool alone gives
    // false for anything but a JSON boolean.
    EXPECT_TRUE(sent.value(QStringLiteral("done")).toVariant().toBool());

    // The result: the new words fly into the cloud, its Continue leads to the figures, whose
    // Continue (and that of a level-up) leads back to the category.
    auto *result = dynamic_cast<MainLessonCompleteViewController *>(quiz->presentedViewController());
    // Looks the button up anew at each call, because the map and its background view may not exist
    // yet when the polling begins. Until they do, the result is null.
    const auto cloudContinue = [result]() -> kit::Button * {
        BrainMapView *map = result->wordsBrainMapView();
        WordCloudBackgroundView *chrome = map ? map->wordCloudBackgroundViewObject() : nullptr;
        return chrome ? chrome->buttonContinue() : nullptr;
    };
    // The figures may start without a tap on the cloud's Continue, so the wait ends on either
    // event and the button is tapped only when the figures have not begun.
    ASSERT_TRUE(advanceUntil([&] { return result->resultSequenceStarted() || touchable(cloudContinue()); }, 20));
    if (!result->resultSequenceStarted()) {
        snap(QStringLiteral("practice-quiz-words"));
        driver().tap(cloudContinue());
    }
    ASSERT_TRUE(advanceUntil([&] { return result->resultSequenceStarted(); }, 10)) << "the result's figures";
    wait(12);
    snap(QStringLiteral("practice-quiz-figures"));
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(result->buttonContinue(), "the result's Continue"));
    // Deals with none, one or several level-up screens on the way back. The outcome of the inner
    // wait is ignored on purpose: a pass that finds neither screen just tries again, and the
    // assertion after the loop decides.
    for (int step = 0; step < 4 && topScreen() != category; ++step) {
        advanceUntil([&] { return topScreen() == category || qobject_cast<LevelUpViewController *>(topScreen()); }, 10);
        if (auto *levelUp = qobject_cast<LevelUpViewController *>(topScreen())) {
            wait(3);
            snap(QStringLiteral("practice-level-up"));
            ASSERT_NO_FATAL_FAILURE(tapWhenReady(levelUp->buttonContinue(), "the level-up's Continue"));
        }
    }
    ASSERT_TRUE(advanceUntil([&] { return topScreen() == category; }, 10)) << chain().toStdString();
    wait(1.5);
    EXPECT_EQ(category->currentPage(), int(category->pages().size()) - 1);
    EXPECT_TRUE(touchable(vocabularyPage->buttonReview())) << "a completed vocabulary offers its review";
    snap(QStringLiteral("practice-vocabulary-done"));

    // ---- The review of a completed unit: its words (with pictures for a lesson), phrases and verbs
    // under the turning cloud of its words.
    // The finished lesson's review when a lesson was played before, else the vocabulary's.
    const bool reviewLesson = touchable(lessonPage->buttonReview());
    // The lesson's review button sits on the first page while the vocabulary page is showing, so
    // the cards are swiped back first. The vocabulary's own button needs no swipe.
    if (reviewLesson) {
        ASSERT_NO_FATAL_FAILURE(swipeToPage(0));
    }
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(reviewLesson ? lessonPage->buttonReview() : vocabularyPage->buttonReview(), "the lesson's review"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<LearningUnitReviewViewController *>(topScreen()) != nullptr; }, 3)) << chain().toStdString();
    auto *review = dynamic_cast<LearningUnitReviewViewController *>(topScreen());
    wait(3);
    snap(QStringLiteral("practice-review"));
    if (reviewLesson) {
        EXPECT_EQ(review->learningUnitType(), LearningUnitReviewViewController::kLesson);
        EXPECT_FALSE(review->wordItems().isEmpty());
    }
    EXPECT_FALSE(review->phraseItems().isEmpty());
    EXPECT_GE(review->sectionsCount(), reviewLesson ? 4 : 3) << "top, (words,) phrases, bottom";
    WordCloudView *cloud = review->wordCloudView();
    ASSERT_TRUE(cloud);
    ASSERT_FALSE(cloud->wordButtons().isEmpty());
    EXPECT_EQ(cloud->wordButtons().size(), review->wordIds().size());
    const WordButton *word = cloud->wordButtons().first();
    // A copy of the position, compared after a second without any touch, so that a difference can
    // only come from the cloud's own turning.
    const QPointF before = word->center();
    wait(1);
    EXPECT_NE(word->center(), before) << "the cloud turns by itself";
    // The list scrolls up over the cloud.
    kit::TableView *list = review->tableViewReviewItems();
    // Dragging up by 250 moves the content up and makes the offset positive; a list that stayed
    // put would still be at 0.
    driver().drag(frameOf(list).center(), frameOf(list).center() - QPointF(0, 250), 0.5);
    wait(1);
    snap(QStringLiteral("practice-review-list"));
    EXPECT_GT(list->contentOffset().y(), 0);
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(review->buttonBack(), "the review's back"));
    ASSERT_TRUE(advanceUntil([&] { return topScreen() == category; }, 3)) << chain().toStdString();

    // ---- The category's conversation: each line recorded by holding the record button (silence
    // here, with the right timing), kept as MP3 and reported, then the whole conversation played.
    int conversationIndex = -1;
    // Unlike the lesson and vocabulary pages, this one is searched for by its type, as its place
    // is not assumed. With pages lesson, conversation, vocabulary the index becomes 1; without a
    // conversation it stays -1 and the next assertion fails.
    for (int page = 0; page < int(category->pages().size()); ++page)
        if (dynamic_cast<ConversationItemViewController *>(category->pages()[std::size_t(page)].get()))
            conversationIndex = page;
    ASSERT_GE(conversationIndex, 0) << "the category's conversation page";
    auto *conversationPage = dynamic_cast<ConversationItemViewController *>(category->pages()[std::size_t(conversationIndex)].get());
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(category->view()->viewWithTag(CategoryLessonViewController::kConversationTabTag), "the conversation tab"));
    ASSERT_TRUE(advanceUntil([&] { return category->currentPage() == conversationIndex; }, 3));
    wait(1);
    snap(QStringLiteral("practice-conversation-page"));
    // Only the number of these entries is compared; the unit ids are collected for the failure
    // message, where they show which lines were reported.
    const auto lineLogs = [&] {
        QStringList lines;
        for (const QJsonObject &log : sentLogs())
            if (log.value(QStringLiteral("unit_type")).toInt() == 3)
                lines << log.value(QStringLiteral("unit_id")).toString();
        return lines;
    };
    const qsizetype lineLogsBefore = lineLogs().size();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(conversationPage->buttonStart(), "the conversation's start"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<ConversationViewController *>(topScreen()) != nullptr; }, 3)) << chain().toStdString();
    auto *conversation = dynamic_cast<ConversationViewController *>(topScreen());
    ConversationControlsViewController *controls = conversation->conversationControlsViewController();
    wait(2);
    snap(QStringLiteral("practice-conversation"));
    const int lines = conversation->getConversationItemsCount();
    // With a single line there would be no next line to move to and no second voice to wait for
    // during play-all.
    ASSERT_GT(lines, 1);
    for (int line = 0; line < lines; ++line) {
        ConversationCardViewController *card = conversation->getConversationCardViewControllerAtIndex(line);
        // A timeout does not stop here but takes a picture of the stuck screen first; the
        // assertion below checks the same condition again and says which half of it failed.
        if (!advanceUntil([&] { return conversation->selectedConversationCardViewController() == card && touchable(controls->buttonRecord()); }, 10))
            snap(QStringLiteral("practice-conversation-stuck"));
        ASSERT_TRUE(conversation->selectedConversationCardViewController() == card && touchable(controls->buttonRecord()))
            << "line " << line << " is not ready to record: selected " << (conversation->selectedConversationCardViewController() == card)
            << ", record touchable " << touchable(controls->buttonRecord());
        // Held for 2.5 s: 2 s kept after the half-second delay.
        const QPointF record = driver().centerOf(controls->buttonRecord());
        driver().touchDown(record);
        // 25 steps of 0.1 s make the 2.5 s. The finger is still down when the first line's picture
        // is taken, so it shows the recording going on. The release uses the point read before the
        // press.
        for (int step = 0; step < 25; ++step)
            wait(0.1);
        if (line == 0)
            snap(QStringLiteral("practice-conversation-recording"));
        driver().touchUp(record);
        // Gives the release time to start the conversion. Checked at once, isConverting could
        // still be false from before, and the file would be looked for too early.
        wait(0.1);
        ASSERT_TRUE(settle([&] { return !conversation->isConverting(); })) << "line " << line << " converting";
        ASSERT_TRUE(QFile::exists(card->getRecordedFilePath())) << "line " << line;
        // The learner hears the recording, then the next line comes.
        wait(3);
        if (line + 1 < lines) {
            ASSERT_NO_FATAL_FAILURE(tapWhenHit(controls->buttonNext(), "the next line"));
        }
    }
    wait(1);
    snap(QStringLiteral("practice-conversation-recorded"));
    // Reports may trail behind the recordings, so the count is waited for: at least one new log
    // for each line.
    ASSERT_TRUE(settle([&] { return lineLogs().size() >= lineLogsBefore + lines; })) << lineLogs().join(QStringLiteral(", ")).toStdString();

    // Play all: the bar turns to play mode (its hints taught by tapping into them) and the lines
    // play one after another in the learner's voice.
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(controls->buttonPlayAll(), "play all"));
    ASSERT_TRUE(advanceUntil([&] { return controls->controlState() == 1; }, 3));
    wait(1);
    // The hint view is asked for again on each pass, as it can be null or hidden once a hint is
    // done. Tapping the control a hint points at is what moves on to the next, with three as the
    // limit.
    for (int hint = 0; hint < 3 && conversation->coachMarkView() && conversation->coachMarkView()->isVisible(); ++hint) {
        snap(QStringLiteral("practice-conversation-hint"));
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(conversation->coachMarkView()->targetView(), "the hint's control"));
        wait(1.5);
    }
    // The last hint may have pointed at play-all itself and so started it already. A state of 0
    // means it is running, and a second tap would then interfere with the playback.
    if (controls->playAllState() != 0) {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(controls->buttonPlayAll(), "play all"));
    }
    QStringList played;
    bool playingShot = false;
    AudioMng &audio = AudioMng::sharedInstance();
    // The condition doubles as a sampler: at each poll it notes which file is sounding, and it is
    // met once play-all has ended. A name is added only when it differs from the last one, so
    // polls seeing a, a, b, a leave a, b, a. The 120 s limit is judged by the expectation that
    // follows.
    advanceUntil(
        [&] {
            kit::AudioPlayer *player = audio.getAudioPlayer();
            const QString name = player && audio.isPlayingAudio() ? QFileInfo(player->path()).fileName() : QString();
            if (!name.isEmpty() && (played.isEmpty() || played.last() != name))
                played << name;
            // The list can stay at two names for many polls, so the flag keeps the picture to a
            // single one.
            if (played.size() == 2 && !playingShot) {
                playingShot = true;
                snap(QStringLiteral("practice-conversation-playing"));
            }
            return controls->playAllState() == 1;
        },
        120);
    EXPECT_EQ(controls->playAllState(), 1) << "play-all ends after the last line";
    EXPECT_EQ(conversation->selectedConversationCardViewController(), conversation->getConversationCardViewControllerAtIndex(lines - 1));
    QStringList recordings;
    for (int line = 0; line < lines; ++line)
        recordings << QFileInfo(conversation->getConversationCardViewControllerAtIndex(line)->getRecordedFilePath()).fileName();
    // Compares file names without their folders and counts the played entries that are a line's
    // recording. The bound is an integer division: with 7 lines at least 3 must be in the
    // learner's voice.
    const auto learnerLines = std::count_if(played.begin(), played.end(), [&](const QString &name) { return recordings.contains(name); });
    EXPECT_GE(learnerLines, lines / 2) << "the learner's voice: " << played.join(QStringLiteral(", ")).toStdString();
    wait(1);
    snap(QStringLiteral("practice-conversation-played"));
    // Hints can also show once the playback is over; they are followed before the screen is
    // closed.
    for (int hint = 0; hint < 3 && conversation->coachMarkView() && conversation->coachMarkView()->isVisible(); ++hint) {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(conversation->coachMarkView()->targetView(), "the hint's control"));
        wait(1.5);
    }
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(conversation->buttonClose(), "the conversation's close"));
    ASSERT_TRUE(advanceUntil([&] { return topScreen() == category; }, 3)) << chain().toStdString();
    wait(1.5);
    snap(QStringLiteral("practice-conversation-done"));

    // ---- Back home, and the chatbot pin.
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(category->btnBack(), "the category's back"));
    ASSERT_TRUE(advanceUntil([&] { return main->isPresented(); }, 5)) << chain().toStdString();
    wait(1);
    kit::View *chatBotPin = main->buttonChatBotPin();
    ASSERT_TRUE(chatBotPin);
    // Pages only to the right, at most once per home page, until the pin's centre falls inside the
    // window. A pin already in view needs no paging.
    for (int page = 0; page < MainViewController::kNumberOfPages && !screen.contains(frameOf(chatBotPin).center()); ++page) {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(main->imageRightArrow(), "the arrow"));
        wait(1);
    }
    snap(QStringLiteral("practice-chatbot-pin"));
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(chatBotPin, "the chatbot pin"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()) != nullptr; }, 10)) << chain().toStdString();
    // From here on category means the chatbots' screen. The page pointers taken from the earlier
    // category must no longer be used.
    category = dynamic_cast<CategoryLessonViewController *>(topScreen());
    EXPECT_TRUE(category->shouldShowChatBots());
    wait(MainScreenCategoryAnimator::kDuration + 1);
    snap(QStringLiteral("practice-chatbots"));
    auto *botPage = dynamic_cast<ChatBotItemViewController *>(category->pages()[std::size_t(category->currentPage())].get());
    ASSERT_TRUE(botPage);
    EXPECT_EQ(int(category->pages().size()), CategoryLessonViewController::kChatBotsCount);
    EXPECT_TRUE(touchable(botPage->buttonStart()));

    // ---- A chatbot conversation answered to its end: its hints taught by doing what they show,
    // each answer a suggestion's words, the first typed and the others put in by tapping the
    // suggestion, then sent.
    const int bot = botPage->chatBotId();
    // Leaves a placeholder for the column name. Both arguments go in with one call, which does not
    // look again at inserted text, so for bot 7 the result is "SELECT %1 AS n ... bot_id = 7". Two
    // chained calls would put the 7 in place of the inserted %1 and leave %2 unfilled.
    const QString botCount = QStringLiteral("SELECT %1 AS n FROM chat_bot_completed WHERE bot_id = %2").arg(QStringLiteral("%1"), QString::number(bot));
    const int botStartedBefore = userCount(botCount.arg(QStringLiteral("started_count")));
    const int botFinishedBefore = userCount(botCount.arg(QStringLiteral("finished_count")));
    // The start request is later expected exactly once more, while the analyze requests only have
    // to grow, since the number of turns is not fixed.
    const qsizetype botStartsBefore = requestsTo(QStringLiteral("chatbot/start")).size();
    const qsizetype botAnswersBefore = requestsTo(QStringLiteral("chatbot/analyze")).size();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(botPage->buttonStart(), "the chatbot's start"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<ChatBotViewController *>(topScreen()) != nullptr; }, 5)) << chain().toStdString();
    auto *chat = dynamic_cast<ChatBotViewController *>(topScreen());
    // The introduction comes before the first opening's conversation.
    advanceUntil([&] { return touchable(chat->buttonIntroContinue()) || chat->buttonRecord()->isEnabled() || (chat->inputTextField() && chat->inputTextField()->isEnabled()); }, 10);
    // The wait before this ends on the intro's button or on enabled controls, so the branch is
    // skipped when the conversation opens directly.
    if (touchable(chat->buttonIntroContinue())) {
        // Its lines come in one after another.
        wait(3);
        snap(QStringLiteral("practice-chatbot-intro"));
        ASSERT_NO_FATAL_FAILURE(tapWhenHit(chat->buttonIntroContinue(), "the chatbot intro's continue"));
        ASSERT_TRUE(advanceUntil([&] { return chat->viewIntro()->alpha() == 0; }, 3)) << "the intro stays";
    }
    const auto completeShown = [&] { return touchable(chat->buttonCompleteContinue()); };
    // The learner's turn: the controls are back and the suggestions are written out.
    const auto learnersTurn = [&] {
        // The text of the first suggestion is part of the condition because the answer is read
        // from that label; an empty one would leave nothing to type or compare.
        if (chat->isUserInputSending() || !chat->inputTextField() || !chat->inputTextField()->isEnabled())
            return false;
        const auto labels = chat->labelsSuggestions();
        return !labels.isEmpty() && labels.first() && !labels.first()->text().isEmpty();
    };
    const auto hintShown = [&] { return chat->coachMarkView() && chat->coachMarkView()->isVisible(); };
    // Does what a hint shows: taps into a tap hint (on a suggestion when it points at them), holds a
    // hold hint's control.
    const auto followHints = [&](int turn) {
        // A suggestion tapped through a hint is heard before the next hint shows.
        for (int hint = 0; hint < 4 && advanceUntil(hintShown, hint == 0 ? 1 : 8); ++hint) {
            wait(0.5);
            CoachMarkView *overlay = chat->coachMarkView();
            snap(QStringLiteral("practice-chatbot-hint-%1-%2").arg(turn).arg(hint));
            kit::View *target = overlay->targetView();
            ASSERT_TRUE(target) << "a hint without a target";
            // When a hint points at the whole group of suggestions, the first one is touched
            // instead of the group's centre, which might fall between two labels. It is also the
            // label the answer is read from.
            if (target == chat->viewSuggestions())
                target = chat->labelsSuggestions().first();
            if (overlay->coachMarkType() == CoachMarkView::Hold)
                driver().longPress(target, 0.8);
            else
                driver().tap(target);
            wait(0.5);
        }
        // The loop waits 1 s for a first hint, so turns without hints cost little, and up to 8 s
        // for each following one. It follows four at most; one still showing after that fails
        // here.
        ASSERT_FALSE(hintShown()) << "the hint stays";
    };
    for (int turn = 0; turn < 8 && !completeShown(); ++turn) {
        // Waits for silence too, so that the bot has finished speaking. The assertion below leaves
        // the sound out: if only the audio is still playing after 60 s, a picture is taken and the
        // turn goes on.
        if (!advanceUntil([&] { return completeShown() || (learnersTurn() && !audio.isPlayingAudio()); }, 60))
            snap(QStringLiteral("practice-chatbot-stuck"));
        ASSERT_TRUE(completeShown() || learnersTurn()) << "turn " << turn << ": " << chain().toStdString() << " sending " << chat->isUserInputSending()
                                                       << " field " << (chat->inputTextField() && chat->inputTextField()->isEnabled()) << " playing "
                                                       << audio.isPlayingAudio();
        if (completeShown())
            break;
        wait(1);
        snap(QStringLiteral("practice-chatbot-turn-%1").arg(turn));
        ASSERT_NO_FATAL_FAILURE(followHints(turn));
        kit::TextField *field = chat->inputTextField();
        // Copied before the field is used, as the suggestions are away while the keyboard is up;
        // the field's text is compared with this copy before sending.
        const QString answer = chat->labelsSuggestions().first()->text();
        if (turn == 0) {
            // A hint followed just before may already have put the cursor in the field, and then
            // no further tap is needed.
            if (!field->isFirstResponder()) {
                ASSERT_NO_FATAL_FAILURE(tapWhenReady(field, "the typing field"));
            }
            wait(0.5);
            ASSERT_TRUE(driver().typeText(answer));
        } else {
            // A tap beside the controls puts the keyboard away and the suggestions come back.
            if (field->isFirstResponder()) {
                driver().tap(driver().centerOf(chat->labelInput()));
                wait(0.5);
            }
            ASSERT_NO_FATAL_FAILURE(tapWhenReady(chat->labelsSuggestions().first(), "the first suggestion"));
        }
        wait(0.5);
        EXPECT_EQ(field->text(), answer) << "turn " << turn;
        snap(QStringLiteral("practice-chatbot-answer-%1").arg(turn));
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(chat->buttonSend(), "the send button", 3));
        // The sending has to be seen to begin before the next pass. Otherwise the learner's turn
        // could still look open and the same turn would be answered twice.
        ASSERT_TRUE(advanceUntil([&] { return chat->isUserInputSending(); }, 2)) << "turn " << turn << " not sent";
    }
    // The loop may also end by its limit of eight turns, with the last answer still being worked
    // on, so the completion gets its own wait.
    ASSERT_TRUE(advanceUntil(completeShown, 60)) << chain().toStdString();
    wait(1);
    snap(QStringLiteral("practice-chatbot-complete"));
    EXPECT_GT(requestsTo(QStringLiteral("chatbot/analyze")).size(), botAnswersBefore);
    EXPECT_EQ(requestsTo(QStringLiteral("chatbot/start")).size(), botStartsBefore + 1);
    // The start and the finish are counted in separate columns, and one conversation played to its
    // end raises each by exactly one.
    EXPECT_EQ(userCount(botCount.arg(QStringLiteral("started_count"))), botStartedBefore + 1);
    EXPECT_EQ(userCount(botCount.arg(QStringLiteral("finished_count"))), botFinishedBefore + 1);
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(chat->buttonCompleteContinue(), "the completion's continue"));
    ASSERT_TRUE(advanceUntil([&] { return topScreen() == category; }, 5)) << chain().toStdString();
    wait(1.5);
    snap(QStringLiteral("practice-chatbot-done"));
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(category->btnBack(), "the chatbots' back"));
    ASSERT_TRUE(advanceUntil([&] { return main->isPresented(); }, 5)) << chain().toStdString();
    wait(1);
    snap(QStringLiteral("practice-home"));
    EXPECT_TRUE(homeAlone()) << chain().toStdString();
    EXPECT_TRUE(alerts().empty());
}


} // namespace walk
