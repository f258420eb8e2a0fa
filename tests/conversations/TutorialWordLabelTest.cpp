// The words the tutorial lifts out of a conversation line (where a word sits in a phrase, the label
// laid over it on a real card) and the tutorial description view's fade.

#include "conversations/CardTestSupport.h"
#include "support/Devices.h"

#include "conversations/ConversationWordLabels.h"
#include "conversations/TutorialIntroDescriptionDelegate.h"
#include "conversations/TutorialIntroDescriptionView.h"
#include "store/schema/LanguageTable.h"

#include "kit/scrolling/ScrollView.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"

#include <memory>

using namespace cardtest;

namespace {

// ---- Word ranges ----

struct RangeCase
{
    // The generator below turns this into part of the test's name, so it must be unique in the
    // list and hold just letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *text;
    const char *word;
    int start;          // -1: not found
    const char *covers; // the text of the range
};

class TutorialWordRange : public ::testing::TestWithParam<RangeCase> {};

// The range comes back as an optional pair of start and length, counted in QString characters and
// not UTF-8 bytes. For "a coffee, please" and "Coffee" it is 2 and 7, and mid(2, 7) gives
// "coffee,", so comparing the covered text also checks the length.
TEST_P(TutorialWordRange, RunsFromTheMatchToTheNextSpaceOrFullStop)
{
    const RangeCase &row = GetParam();
    kit::Label label;
    label.setText(QString::fromUtf8(row.text));
    const auto range = ConversationWordLabels::getRangeOfWord(QString::fromUtf8(row.word), &label);
    // A negative start expects an empty optional. The test returns here because the checks below
    // dereference the range.
    if (row.start < 0) {
        EXPECT_FALSE(range.has_value());
        return;
    }
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, row.start);
    EXPECT_EQ(label.text().mid(range->first, range->second), QString::fromUtf8(row.covers));
}

// The rows fix the matching rules. Case is ignored, the first match wins, and a comma or
// exclamation mark stays in the range while a full stop ends it. If the whole word is missing, its
// first two characters are searched instead: "Kakao" finds "Ka" at 6 and covers "Kaffee,". A
// single character gets no such second try, and an empty word is not found.
INSTANTIATE_TEST_SUITE_P(Phrases, TutorialWordRange, ::testing::Values(
    RangeCase{"capitalised_word_keeps_its_comma", "a coffee, please", "Coffee", 2, "coffee,"},
    RangeCase{"capital_in_the_text", "Coffee, please.", "coffee", 0, "Coffee,"},
    RangeCase{"first_two_characters", "Einen Kaffee, bitte.", "Kakao", 6, "Kaffee,"},
    RangeCase{"first_two_characters_any_case_up_to_the_full_stop", "Einen Kaffee, bitte.", "BIER", 14, "bitte"},
    RangeCase{"word_ending_the_text_keeps_its_last_character", "a coffee, please", "please", 10, "please"},
    RangeCase{"part_of_a_word_ending_the_text", "Gern, kommt sofort!", "sofo", 12, "sofort!"},
    RangeCase{"first_occurrence", "Tee, Tee und Tee", "tee", 0, "Tee,"},
    RangeCase{"one_character", "a coffee, please", "A", 0, "a"},
    RangeCase{"one_character_has_no_fallback", "a coffee, please", "x", -1, ""},
    RangeCase{"neither_word_nor_its_start", "a coffee, please", "tea", -1, ""},
    RangeCase{"empty_word", "a coffee, please", "", -1, ""},
    RangeCase{"non_ascii", "커피 한 잔 주세요.", "주세요", 7, "주세요"}),
    [](const auto &row) { return std::string(row.param.name); });

// A null label must give an empty optional and must not be dereferenced.
TEST(TutorialWordRangeWithoutLabel, IsNotFound)
{
    EXPECT_FALSE(ConversationWordLabels::getRangeOfWord(QStringLiteral("coffee"), nullptr).has_value());
}

// ---- The label over a card's phrase ----

// How many pixels of the label's own drawing inside a rect of its coordinates carry ink.
int inkInside(const kit::Label *label, const QRectF &rect)
{
    // At scale 1.0 one image pixel stands for one unit of the label's coordinates, so the rect can
    // index pixels without conversion.
    const QImage image = label->renderImage(1.0);
    // Pulling the edges in by one keeps the soft edges of neighbouring characters out of the
    // count. The intersection keeps pixelColor inside the image, and an empty one makes the loops
    // run zero times, giving 0.
    const QRect area = rect.adjusted(1, 1, -1, -1).toAlignedRect().intersected(image.rect());
    int ink = 0;
    // QRect's bottom and right are the last pixels inside the rect, hence the <= in both loops. A
    // pixel counts when it is more than about half opaque, so faint smoothing is ignored.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    return ink;
}

struct LabelCase
{
    const char *name;
    // A LanguageTable id, handed to MultiLang as the target language.
    int target;
    int card;
    const char *word;
    // What the label must read. It takes the phrase's own spelling and punctuation, so the word
    // "Coffee" shows as "coffee,".
    const char *shows;
};

class WordLabelTest : public CardTest
{
protected:
    // The card's line, expanded so it shows the target phrase, once its phrase stopped pulsing.
    ConversationCardViewController *openOn(int target, int index, Device device = Device::Phone)
    {
        // Both languages are set before open(), so the conversation is opened with them already in
        // place.
        MultiLang::setMotherLanguage(LanguageTable::kGerman);
        MultiLang::setTargetLanguage(target);
        open(0, 0, device);
        host_->select(card(index));
        clock_.advance(2.0);
        // Laid out again after the clock has moved on, so that the frames the tests measure belong
        // to the settled, expanded card.
        host_->relayout();
        return card(index);
    }
};

// The label stands where the phrase label itself lays out the range, in their superview.
void expectOverTheRange(const kit::Label *label, const kit::Label *phrase, int start, int length)
{
    // rectForRange answers in the phrase label's own coordinates, while the lifted label's frame
    // is in the superview's. Adding the phrase's origin makes them comparable: a word at x 20 in a
    // phrase at x 15 lies at 35.
    const QRectF word = phrase->rectForRange(start, length).translated(phrase->frame().topLeft());
    // A null rect means the phrase laid out nothing for the range. This ASSERT leaves just this
    // helper; the calling test goes on.
    ASSERT_FALSE(word.isNull());
    // Centre and width may differ by 2 units. Vertically the label has only to span the word's
    // middle, so its height is free to differ from the line's.
    EXPECT_NEAR(label->frame().center().x(), word.center().x(), 2.0);
    EXPECT_NEAR(label->frame().width(), word.width(), 2.0);
    EXPECT_LE(label->frame().top(), word.center().y());
    EXPECT_GE(label->frame().bottom(), word.center().y());
}

// WordLabelTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TutorialWordLabel : public WordLabelTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(TutorialWordLabel, LiesOverTheWordWhileThePhraseLeavesItsPlaceClear)
{
    const LabelCase &row = GetParam();
    ConversationCardViewController *line = openOn(row.target, row.card);
    kit::Label *phrase = line->getTargetLanguagePhraseLabel();
    ASSERT_TRUE(phrase);
    // Text, colour and range are read before the label is created, because createLabelForWord
    // recolours part of the phrase and the later checks need the values from before.
    const QString text = phrase->text();
    const QColor colour = phrase->textColor();
    const auto range = ConversationWordLabels::getRangeOfWord(QString::fromUtf8(row.word), phrase);
    ASSERT_TRUE(range.has_value()) << text.toStdString();
    const int start = int(range->first);
    const int length = int(range->second);

    kit::Label *label = ConversationWordLabels::createLabelForWord(QString::fromUtf8(row.word), line);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8(row.shows));
    EXPECT_EQ(label->superview(), phrase->superview());
    EXPECT_EQ(label->font(), phrase->font());
    EXPECT_EQ(label->textColor(), colour);
    EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);

    expectOverTheRange(label, phrase, start, length);

    // Same text, clear only over the word.
    EXPECT_EQ(phrase->text(), text);
    // Checking the first and last character of the range and the neighbour on each side catches a
    // clear stretch that is one character too short or too long.
    const kit::AttributedString &attributed = phrase->attributedText();
    EXPECT_EQ(attributed.attributesAt(start).foregroundColor, QColor(Qt::transparent));
    EXPECT_EQ(attributed.attributesAt(start + length - 1).foregroundColor, QColor(Qt::transparent));
    // A word that opens the phrase has no character before it, and one that ends it, such as
    // "up!", has none after it. Without these guards attributesAt would be asked for a position
    // outside the text.
    if (start > 0) {
        EXPECT_EQ(attributed.attributesAt(start - 1).foregroundColor, colour);
    }
    if (start + length < text.size()) {
        EXPECT_EQ(attributed.attributesAt(start + length).foregroundColor, colour);
    }
    // Drawn, the phrase leaves the word's place empty and shows the rest.
    EXPECT_EQ(inkInside(phrase, phrase->rectForRange(start, length)), 0);
    // The phrase as a whole must show ink, or a label that drew nothing at all would pass the zero
    // check above.
    EXPECT_GT(inkInside(phrase, phrase->rectForRange(0, int(text.size()))), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, TutorialWordLabel, ::testing::Values(
    LabelCase{"left_card_word_with_comma", LanguageTable::kEnglish, 4, "Coffee", "coffee,"},
    LabelCase{"right_card_word_ending_the_line", LanguageTable::kEnglish, 3, "please", "please"},
    LabelCase{"last_word_keeps_its_last_character", LanguageTable::kEnglish, 5, "up", "up!"},
    LabelCase{"phonetic_phrase", LanguageTable::kKorean, 4, "Juseyo", "juseyo"}),
    [](const auto &row) { return std::string(row.param.name); });

class TutorialWordLabelEdges : public WordLabelTest {};

// Two outcomes are kept apart: with no word or no card the caller gets an empty label, while a
// word the phrase lacks gives a null pointer.
TEST_F(TutorialWordLabelEdges, WithoutWordOrCardIsEmptyAndAMissingWordGivesNothing)
{
    openOn(LanguageTable::kEnglish, 4);

    for (kit::Label *empty : {ConversationWordLabels::createLabelForWord(QString(), card(4)),
                              ConversationWordLabels::createLabelForWord(QStringLiteral("coffee"), nullptr)}) {
        // These labels have no superview to own them, so the test takes ownership and deletes
        // them.
        std::unique_ptr<kit::Label> owned(empty);
        ASSERT_TRUE(owned);
        EXPECT_TRUE(owned->text().isEmpty());
        EXPECT_FALSE(owned->superview());
    }

    kit::Label *phrase = card(4)->getTargetLanguagePhraseLabel();
    // The subview count is taken before the failed lookup, to show that no stray label is left on
    // the card. An attributed text without runs shows that the phrase was not recoloured either.
    const auto children = phrase->superview()->subviews().size();
    EXPECT_EQ(ConversationWordLabels::createLabelForWord(QStringLiteral("tea"), card(4)), nullptr);
    EXPECT_TRUE(phrase->attributedText().runs().empty());
    EXPECT_EQ(phrase->superview()->subviews().size(), children);
}

// The lifted word over its line on each device; the phrase shows a gap where the label stands.
class TutorialWordLabelLooks : public WordLabelTest, public ::testing::WithParamInterface<Device> {};

TEST_P(TutorialWordLabelLooks, WordOverItsLine)
{
    ConversationCardViewController *line = openOn(LanguageTable::kEnglish, 4, GetParam());
    kit::Label *phrase = line->getTargetLanguagePhraseLabel();
    kit::Label *label = ConversationWordLabels::createLabelForWord(QStringLiteral("Coffee"), line);
    ASSERT_TRUE(label);
    // Start 2 and length 7 are the range of "coffee," with its comma in this line.
    expectOverTheRange(label, phrase, 2, 7);
    // Tinted to show its extent; the controls would cover the line on the small phone.
    label->setBackgroundColor(QColor(255, 160, 0, 120));
    controls()->view()->setHidden(true);
    clock_.advance(0.1);
    // The picture is saved for viewing and not compared, so this fails just when it can't be
    // written. The device name in the path keeps one device's picture from replacing another's.
    ASSERT_TRUE(window_->renderImage().save(
        screenshotPath(QStringLiteral("conversation-word-label-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialWordLabelLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

// ---- The description view ----

struct Listener : TutorialIntroDescriptionDelegate
{
    // Counts the calls instead of setting a flag, so that a second notification would show.
    void tutorialIntroDescriptionDidHide() override { ++hidden; }
    int hidden = 0;
};

// Overrides nothing, so it can be created only because the delegate's method has a default body.
struct Silent : TutorialIntroDescriptionDelegate
{
};

TEST(TutorialIntroDescription, CoversTheViewAndHoldsPageZero)
{
    // The origin is not zero on purpose: the description must take this view's size but sit at 0,
    // 0 in its coordinates. Copying the frame would give 40, 60.
    kit::View over(QRectF(40, 60, 320, 568));
    kit::ScrollView scroll(QRectF(0, 0, 320, 400));
    TutorialIntroDescriptionView description(&over, &scroll);
    EXPECT_EQ(description.frame(), QRectF(0, 0, 320, 568));
    EXPECT_EQ(description.descriptionPage(), 0);
    EXPECT_EQ(description.scrollView(), &scroll);
    EXPECT_EQ(description.delegate(), nullptr);
}

TEST(TutorialIntroDescription, HideLocksTheScrollViewFadesAndTellsTheDelegateOnceAfterwards)
{
    kit::testing::VirtualClock clock;
    kit::View over(QRectF(0, 0, 320, 568));
    kit::ScrollView scroll(QRectF(0, 0, 320, 400));
    TutorialIntroDescriptionView description(&over, &scroll);
    Listener listener;
    description.setDelegate(&listener);

    description.onContinueTap();
    EXPECT_FALSE(scroll.isUserInteractionEnabled());
    // alpha() is already the end value when the fade starts. The opacity on screen is read from
    // the layer's presentation, which is still between 0 and 1 after 0.3 seconds.
    EXPECT_EQ(description.alpha(), 0.0);
    clock.advance(0.3);
    const double shown = description.layer()->presentation().opacity;
    EXPECT_GT(shown, 0.0);
    EXPECT_LT(shown, 1.0);
    EXPECT_EQ(listener.hidden, 0);
    // The steps add up to 0.59 seconds with no call yet and 0.61 with one, which pins the end of
    // the fade to about 0.6. The two further seconds show that the call is not repeated.
    clock.advance(0.29);
    EXPECT_EQ(listener.hidden, 0);
    clock.advance(0.02);
    EXPECT_EQ(listener.hidden, 1);
    clock.advance(2.0);
    EXPECT_EQ(listener.hidden, 1);
}

TEST(TutorialIntroDescription, HidesWithADelegateThatDoesNotListenOrAScrollViewAlreadyGone)
{
    kit::testing::VirtualClock clock;
    kit::View over(QRectF(0, 0, 320, 568));
    auto scroll = std::make_unique<kit::ScrollView>(QRectF(0, 0, 320, 400));
    TutorialIntroDescriptionView description(&over, scroll.get());
    Silent silent;
    description.setDelegate(&silent);
    // The description must notice that its scroll view was deleted and answer null. hide() then
    // has no scroll view to lock and must still finish the fade.
    scroll.reset();
    EXPECT_EQ(description.scrollView(), nullptr);
    description.hide();
    clock.advance(1.0);
    EXPECT_EQ(description.alpha(), 0.0);
}

TEST(TutorialIntroDescription, DestroyedWhileFadingTellsNobody)
{
    kit::testing::VirtualClock clock;
    kit::View over(QRectF(0, 0, 320, 568));
    Listener listener;
    // A null scroll view is accepted from the start as well.
    auto description = std::make_unique<TutorialIntroDescriptionView>(&over, nullptr);
    description->setDelegate(&listener);
    description->hide();
    clock.advance(0.3);
    // Destroyed about halfway through the fade. The clock then runs past the point where the
    // delegate would have been told, so a completion that outlived the view would show up as a
    // call.
    description.reset();
    clock.advance(1.0);
    EXPECT_EQ(listener.hidden, 0);
}

} // namespace
