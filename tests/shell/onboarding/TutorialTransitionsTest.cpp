// The morphs of the tutorial's four slides. On a small copy of the course whose words occur in the
// conversation's lines and in the token exercise (tea and coffee), every group of every slide runs;
// on the sample course itself the groups whose words are missing drop and the slides still end on
// their pages.
#include "TutorialTestSupport.h"

#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/layers/Layer.h"

using namespace tutorialtest;

namespace {

// The slides move their elements inside the scrolling strip, so a counterpart's frame has to be
// brought into the strip's coordinates before the two can be compared.
QRectF inStrip(const TutorialIntroViewController &tutorial, const kit::View *view)
{
    return IOUtilities::getAbsoluteFrameInView(view, tutorial.scrollViewLessonContainer());
}

class TutorialTransitions : public TutorialTest
{
protected:
    // The tile of the swipe cards ("cocoa") matches the question's "coffee," by its first two
    // letters; the cards' words are one word each in the conversation's lines and the tokens.
    QString extraContent() const override
    {
        // A non-empty result makes SetUp switch to a content copy before the server and the course
        // are opened. Word 489 gets a different text in each language: "Tee" has to be found in
        // the conversation, while "cocoa" has to meet "coffee," through "co".
        return QStringLiteral("UPDATE word_sentence_de SET text = 'Tee' WHERE id = 489;"
                              "UPDATE word_sentence_de SET text = 'Kaffee' WHERE id = 484;"
                              "UPDATE word_sentence_en SET text = 'cocoa' WHERE id = 489;");
    }

    // Starts the slide to the next page; the morphs stand at their start.
    void beginSlide() { tutorial_->moveToNextPage(); }
    // Falls after the texts have swapped and before the slide ends, both from the slide's start
    // and after a first step of 0.3 s (1.1 s in all).
    void toMiddle() { clock_.advance(0.8); }
    // Adds a whole slide length to whatever has already run, so the slide is over wherever the
    // test stood.
    void toEnd() { clock_.advance(TutorialIntroViewController::kSlideSeconds); }

    // During the slide the mover stands in for its counterpart; at the end they swap.
    static void expectStandsIn(const kit::View *mover, const kit::View *counterpart, bool ended, const char *what)
    {
        // The null checks are fatal because the lines below dereference both views; they leave
        // only this helper, and the caller goes on.
        ASSERT_TRUE(mover) << what;
        ASSERT_TRUE(counterpart) << what;
        EXPECT_EQ(mover->isHidden(), ended) << what;
        EXPECT_EQ(counterpart->isHidden(), !ended) << what;
    }
};

} // namespace

TEST_F(TutorialTransitions, ConversationToDragsCarriesTheTwoWordsOntoTheirCardsAndSwapsTheirTextsAtTheMiddle)
{
    start();
    auto *drag = page<LessonDViewController>(1);
    ASSERT_TRUE(drag);
    beginSlide();
    // Read after beginSlide(), because the slide picks its movers and their counterparts as it
    // starts.
    kit::Label *a = tutorial_->lastFirstConversationFirstText();
    kit::Label *b = tutorial_->lastFirstConversationSecondText();
    kit::Label *t1 = tutorial_->lastSecondQuizFirstText();
    kit::Label *t2 = tutorial_->lastSecondQuizSecondText();
    ASSERT_TRUE(a && b && t1 && t2);
    // Ties each counterpart to its card: the first word belongs to card 489 and the second to 484,
    // so a swapped pair would fail here.
    EXPECT_EQ(t1, TutorialIntroViewController::getTextFromCard(drag->getCardForId(489)));
    EXPECT_EQ(t2, TutorialIntroViewController::getTextFromCard(drag->getCardForId(484)));
    // The mover starts with the word as the line writes it, comma included; the card's own text
    // replaces it at the middle.
    EXPECT_EQ(a->text(), QStringLiteral("Tee,"));
    EXPECT_EQ(b->text(), QStringLiteral("Kaffee,"));
    // The label now hangs directly in the strip, which is why its frame can later be compared with
    // inStrip() of its counterpart.
    EXPECT_EQ(a->superview(), tutorial_->scrollViewLessonContainer());
    // Kept now because the card turns transparent while the word travels; the same colour must be
    // back on the card, and on the mover, at the end.
    const QColor card1 = drag->getCardForId(489)->backgroundColor();
    // This slide leaves the conversation, which shows no header, so the header's views start
    // invisible and reach full alpha by the end.
    for (kit::View *header : tutorial_->getHeaderSubviews())
        EXPECT_EQ(header->alpha(), 0);
    EXPECT_EQ(tutorial_->progressView()->alpha(), 0);

    clock_.advance(0.3);
    EXPECT_EQ(a->text(), QStringLiteral("Tee,")) << "not yet at the middle";
    expectStandsIn(a, t1, false, "A before the middle");
    EXPECT_EQ(drag->getCardForId(489)->backgroundColor(), QColor(Qt::transparent));
    toMiddle();
    EXPECT_EQ(a->text(), t1->text());
    EXPECT_EQ(a->font(), t1->font());
    EXPECT_EQ(b->text(), t2->text());
    expectStandsIn(a, t1, false, "A");
    expectStandsIn(b, t2, false, "B");
    // The text and font have already changed, yet the label is still on its way: the swap does not
    // wait for the arrival.
    EXPECT_NE(a->frame(), inStrip(*tutorial_, t1));
    // The two backgrounds do not fade in step: the lessons' picture is practically opaque while
    // the conversation's is still partly there, and that one reaches 0 only at the end.
    EXPECT_GT(tutorial_->lessonsBackgroundImageView()->alpha(), 0.99) << "the lessons' picture is in by the middle";
    EXPECT_GT(tutorial_->conversationBackgroundImageView()->alpha(), 0);

    toEnd();
    expectStandsIn(a, t1, true, "A");
    expectStandsIn(b, t2, true, "B");
    EXPECT_EQ(a->frame(), inStrip(*tutorial_, t1));
    EXPECT_EQ(b->frame(), inStrip(*tutorial_, t2));
    EXPECT_EQ(a->textColor(), t1->textColor());
    EXPECT_EQ(a->backgroundColor(), card1);
    EXPECT_EQ(drag->getCardForId(489)->backgroundColor(), card1);
    EXPECT_EQ(tutorial_->conversationBackgroundImageView()->alpha(), 0);
    EXPECT_EQ(tutorial_->lessonsBackgroundImageView()->alpha(), 1);
    for (kit::View *header : tutorial_->getHeaderSubviews())
        EXPECT_EQ(header->alpha(), 1);
}

TEST_F(TutorialTransitions, DragsToSwipeCardsMoveBothCardsWithPictureAndTextAndBringTheTileInOnArrival)
{
    start();
    auto *drag = page<LessonDViewController>(1);
    auto *cards = page<LessonFViewController>(2);
    tutorial_->moveToNextPage();
    toEnd();
    // The hand lifts views out of the page while it shows, so it has to end before the cards are
    // looked up and measured.
    endHand(drag->tutorialView());
    kit::View *card1 = drag->getCardForId(489);
    kit::View *card2 = drag->getCardForId(484);
    kit::View *v1 = cards->getCardViewForId(489);
    kit::View *v2 = cards->getCardViewForId(484);
    ASSERT_TRUE(card1 && card2 && v1 && v2);
    // Card, picture and text are looked up separately because each is a mover of its own, with its
    // own counterpart on the swipe card.
    kit::ImageView *p1 = TutorialIntroViewController::getImageFromCard(card1);
    kit::Label *t1 = TutorialIntroViewController::getTextFromCard(card1);
    kit::ImageView *q1 = TutorialIntroViewController::getImageFromCard(v1);
    kit::Label *u1 = TutorialIntroViewController::getTextFromCard(v1);
    kit::ImageView *p2 = TutorialIntroViewController::getImageFromCard(card2);
    kit::ImageView *q2 = TutorialIntroViewController::getImageFromCard(v2);

    // Where the counterparts stand as the slide begins: the movers' end frames.
    const QRectF target1 = inStrip(*tutorial_, v1);
    const QRectF target2 = inStrip(*tutorial_, v2);
    const QRectF picture1 = inStrip(*tutorial_, q1);
    const QRectF text1 = inStrip(*tutorial_, u1);
    beginSlide();
    // The tile has no mover standing in for it. It is held at alpha 0 through the slide and fades
    // in within half a second of the arrival.
    ASSERT_EQ(tutorial_->lastSecondQuizTile(), cards->getTile());
    EXPECT_EQ(cards->getTile()->alpha(), 0);
    // Clipping by bounds follows the picture as its frame changes during the move; no layer mask
    // may remain on it.
    EXPECT_TRUE(p1->clipsToBounds());
    EXPECT_EQ(p1->layer()->mask(), nullptr);
    toMiddle();
    expectStandsIn(card1, v1, false, "card 1");
    expectStandsIn(card2, v2, false, "card 2");
    expectStandsIn(p1, q1, false, "picture 1");
    expectStandsIn(t1, u1, false, "text 1");
    expectStandsIn(p2, q2, false, "picture 2");
    toEnd();
    expectStandsIn(card1, v1, true, "card 1");
    expectStandsIn(p1, q1, true, "picture 1");
    expectStandsIn(t1, u1, true, "text 1");
    // Compared with the frames measured before the slide began, so a counterpart shifted by the
    // slide itself could not hide a wrong target.
    EXPECT_EQ(card1->frame(), target1);
    EXPECT_EQ(card2->frame(), target2);
    EXPECT_EQ(p1->frame(), picture1);
    EXPECT_EQ(t1->frame(), text1);
    EXPECT_EQ(card1->backgroundColor(), v1->backgroundColor());
    clock_.advance(0.5);
    EXPECT_EQ(cards->getTile()->alpha(), 1) << "the tile fades in on arrival";
}

TEST_F(TutorialTransitions, SwipeCardsToTokensSendTheTileToItsWordAndTheCardTextOntoItsToken)
{
    start();
    slide();
    endHand(page<LessonDViewController>(1)->tutorialView());
    slide();
    ASSERT_EQ(currentPage(), 2);
    auto *cards = page<LessonFViewController>(2);
    endHand(cards->tutorialView());
    auto *tokens = page<LessonT1ViewController>(3);
    kit::View *cardView = cards->getCardViewForId(484);
    auto *cardText = qobject_cast<kit::Label *>(cards->getCardTextForId(484));
    auto *tile = qobject_cast<kit::Label *>(cards->getTile());
    ASSERT_TRUE(cardView && cardText && tile);
    EXPECT_EQ(tile->text(), QStringLiteral("cocoa"));
    // Both heights are taken before the slide, since starting it lifts the text out of the card
    // and shortens the card.
    const double cardHeight = cardView->frame().height();
    const double textHeight = cardText->frame().height();

    beginSlide();
    // On this slide the button reads Check from the start; on the slide to the multiple choice the
    // title changes only at the middle.
    EXPECT_EQ(tutorial_->buttonContinue()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CHECK")));
    EXPECT_EQ(tutorial_->lastFirstQuizFirstCardText(), cardText);
    ASSERT_TRUE(tutorial_->lastSecondQuizFirstToken());
    // The card says "Kaffee" and the token "Kaffee,", so the match has to tolerate the trailing
    // comma.
    EXPECT_EQ(tutorial_->lastSecondQuizFirstToken()->getText(), QStringLiteral("Kaffee,"));
    EXPECT_EQ(tutorial_->lastFirstQuizTile(), tile) << "matched by its first two letters";
    kit::Button *target = tutorial_->lastSecondQuizTargetTextButton();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->titleLabel()->text().contains(QStringLiteral("coffee")));
    // The card loses exactly the strip its text filled: a card 200 high with a text 40 high would
    // be left at 160.
    EXPECT_EQ(cardView->frame().height(), cardHeight - textHeight);
    // Once out of the card the text needs the card's colour itself, or it would lose its
    // background at the first frame of the move.
    EXPECT_EQ(cardText->backgroundColor(), cardView->backgroundColor());
    EXPECT_EQ(tile->superview(), tutorial_->scrollViewLessonContainer());

    clock_.advance(0.3);
    EXPECT_EQ(tile->text(), QStringLiteral("cocoa"));
    EXPECT_EQ(cardText->text(), QStringLiteral("Kaffee"));
    toMiddle();
    // The tile matched on two letters only, so at the middle it takes the question's full word,
    // punctuation included.
    EXPECT_EQ(tile->text(), target->titleLabel()->text()) << "the tile shows the whole word";
    EXPECT_EQ(cardText->text(), QStringLiteral("Kaffee,"));
    TokenButton *token = tutorial_->lastSecondQuizFirstToken();
    expectStandsIn(cardText, token, false, "card text");
    EXPECT_FALSE(tile->isHidden());
    toEnd();
    expectStandsIn(cardText, token, true, "card text");
    EXPECT_TRUE(tile->isHidden());
    EXPECT_EQ(cardText->frame(), inStrip(*tutorial_, token));
    EXPECT_EQ(cardText->layer()->cornerRadius(), token->layer()->cornerRadius());
    EXPECT_EQ(cardText->backgroundColor(), token->backgroundColor());
    // The tile ends in the question's own background colour, so hiding it there leaves no visible
    // patch.
    EXPECT_EQ(tile->backgroundColor(), tokens->getTargetWordsContainer()->backgroundColor());
    // The word's place in the question shows again once the page is reached.
    EXPECT_EQ(target->attributedTitleForState(kit::Control::Normal)->string(), target->titleForState(kit::Control::Normal));
    EXPECT_EQ(target->titleLabel()->text(), target->titleForState(kit::Control::Normal));
}

TEST_F(TutorialTransitions, TokensToMultipleChoiceLayTheTokensOntoTheOptionsWords)
{
    start();
    // moveToNextPage() does not wait for answers, so the pages can be passed without playing them
    // or ending their hands.
    slide();
    slide();
    slide();
    ASSERT_EQ(currentPage(), 3);
    auto *tokens = page<LessonT1ViewController>(3);
    auto *choice = page<LessonQViewController>(4);
    kit::Label *from = tokens->getTargetWordsContainer();
    kit::Label *to = choice->getTargetWordsContainer();
    kit::Label *option = choice->getOptionButtonForId(10224)->titleLabel();
    const QList<TokenButton *> words = tokens->getTokenButtons();
    ASSERT_FALSE(words.isEmpty());
    // The previous slide left the title at Check. Setting Continue, as after a checked answer,
    // lets the change at the middle be seen; without it the later Check would prove nothing.
    tutorial_->setButtonTextContinue();

    beginSlide();
    clock_.advance(0.3);
    EXPECT_EQ(tutorial_->buttonContinue()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")));
    toMiddle();
    EXPECT_EQ(tutorial_->buttonContinue()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CHECK")));
    expectStandsIn(from, to, false, "question");
    // All tokens share one counterpart, the title of the option with id 10224, which stays hidden
    // until every word has landed on it.
    for (TokenButton *word : words)
        expectStandsIn(word->getTitleLabel(), option, false, "token");
    toEnd();
    expectStandsIn(from, to, true, "question");
    EXPECT_EQ(from->frame(), inStrip(*tutorial_, to));
    const QPointF origin = inStrip(*tutorial_, option).topLeft();
    for (TokenButton *word : words) {
        // The word's rectangle inside the option's text is shifted by the label's corner in the
        // strip: a word at (40, 0) in a label at (1520, 300) is expected at (1560, 300). The
        // height is then taken from the whole label, not from the word.
        QRectF expected = IOUtilities::getFrameInLabel(word->getText(), option).translated(origin);
        expected.setHeight(option->bounds().height());
        EXPECT_EQ(word->getTitleLabel()->frame(), expected) << qPrintable(word->getText());
        EXPECT_TRUE(word->getTitleLabel()->isHidden());
    }
    EXPECT_FALSE(option->isHidden());
}

TEST_F(TutorialTransitions, OnAPadTheHeaderKeepsItsHeightThroughEverySlide)
{
    start(Device::Pad);
    for (int p = 1; p < 5; ++p) {
        beginSlide();
        toMiddle();
        // Checked in the middle of all four slides, where a header that was changing height would
        // show a value other than 183.
        EXPECT_EQ(tutorial_->headerBlur()->frame().height(), 183) << p;
        toEnd();
    }
}

TEST_F(TutorialTransitions, OnAPhoneTheHeaderGrowsDuringTheSlide)
{
    start();
    // Two slides lead to the swipe cards; the one under test is the third, from the cards to the
    // tokens.
    slide();
    slide();
    beginSlide();
    toMiddle();
    const double middle = tutorial_->headerBlur()->frame().height();
    // Strict bounds on both sides show that the height is animated and does not jump to 156 at
    // either end of the slide.
    EXPECT_GT(middle, 113);
    EXPECT_LT(middle, 156);
    EXPECT_GT(tutorial_->buttonContinue()->alpha(), 0);
    // The button's fade has only just begun here, so it lags well behind the header's growth.
    EXPECT_LT(tutorial_->buttonContinue()->alpha(), 0.1);
    toEnd();
    EXPECT_EQ(tutorial_->headerBlur()->frame().height(), 156);
}

namespace {

// Leaves extraContent() empty, so SetUp makes no copy and the words keep the course's own texts.
class TutorialTransitionsOnTheCourse : public TutorialTest
{
};

} // namespace

TEST_F(TutorialTransitionsOnTheCourse, GroupsWithoutTheirWordsDropAndEverySlideStillEndsOnItsPage)
{
    start();
    for (int p = 1; p < 5; ++p) {
        tutorial_->moveToNextPage();
        clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
        // An exact multiple of the screen width means the strip rests on the page: on a screen 375
        // wide, page 3 stands at 1125.
        EXPECT_EQ(tutorial_->scrollViewLessonContainer()->contentOffset().x(), p * tutorial_->screenWidth()) << p;
        if (p == 1)
            endHand(page<LessonDViewController>(1)->tutorialView());
        if (p == 2)
            endHand(page<LessonFViewController>(2)->tutorialView());
    }
    // "der Tee" and "das Wasser" are not words of the lines; "tea" is no word of the question.
    EXPECT_EQ(tutorial_->lastFirstConversationFirstText(), nullptr);
    // These are read after all four slides, so they also show that no later slide filled in a
    // group that had dropped.
    EXPECT_EQ(tutorial_->lastSecondQuizFirstText(), nullptr);
    EXPECT_EQ(tutorial_->lastFirstQuizFirstCardText(), nullptr);
    EXPECT_EQ(tutorial_->lastSecondQuizFirstToken(), nullptr);
    // The cards carry over from the drags to the swipe cards.
    EXPECT_NE(tutorial_->lastSecondQuizTile(), nullptr);
    // Background and header do not depend on any word, so they reach their final state although
    // groups were dropped.
    EXPECT_EQ(tutorial_->lessonsBackgroundImageView()->alpha(), 1);
    EXPECT_EQ(tutorial_->headerBlur()->frame().height(), 156);
}

TEST(TutorialLookups, CardsButtonsAndTokensAreFoundByClassAndText)
{
    kit::View card;
    // Added first, so a lookup that took the first subview instead of checking its class would
    // return this one.
    auto *plainView = new kit::View;
    auto *picture = new kit::ImageView;
    auto *label = new kit::Label;
    card.addSubview(plainView);
    card.addSubview(picture);
    card.addSubview(label);
    EXPECT_EQ(TutorialIntroViewController::getImageFromCard(&card), picture);
    EXPECT_EQ(TutorialIntroViewController::getTextFromCard(&card), label);
    // A card without a picture or label gives null, which callers have to expect.
    kit::View empty;
    EXPECT_EQ(TutorialIntroViewController::getImageFromCard(&empty), nullptr);
    EXPECT_EQ(TutorialIntroViewController::getTextFromCard(&empty), nullptr);

    kit::Button first;
    first.setTitle(QStringLiteral("coffee,"));
    kit::Button second;
    second.setTitle(QStringLiteral("tea"));
    // The card in the list is not a button and must be passed over, as must the button with
    // another title.
    EXPECT_EQ(TutorialIntroViewController::getButtonFromList({&card, &first, &second}, QStringLiteral("tea")), &second);
    // "te" begins "tea" but finds nothing: this lookup wants the whole title, unlike the tile's
    // match by two letters.
    EXPECT_EQ(TutorialIntroViewController::getButtonFromList({&first, &second}, QStringLiteral("te")), nullptr);
}

TEST(TutorialLookups, TheMiddleOfAPageAndThePageOfATime)
{
    // The page runs from 375 to 750, so its middle is (375 + 750) / 2 = 562.5: 562 is still before
    // it and 563 already after. Halving in whole numbers would put the middle at 562 as well, so
    // the two neighbours pin the boundary down.
    const TutorialIntroViewController::Page page{1, 375, 750};
    EXPECT_FALSE(TutorialIntroViewController::timeIsAfterMiddleOfPage(562, page));
    EXPECT_TRUE(TutorialIntroViewController::timeIsAfterMiddleOfPage(563, page));
    EXPECT_TRUE(TutorialIntroViewController::timeIsAfterMiddleOfPage(749, page));
}
