// The correction animation at virtual time: a word turned into the correct one character by
// character, what the delegate hears and when, how runs of UTF-16 units land on the character
// labels, and a controller or label that goes away midway.

#include "lesson/LabelTransformerController.h"
#include "lesson/LabelTransformerControllerDelegate.h"

#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/foundation/Device.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Font.h"
#include "kit/views/Window.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/labels/StringMeasuring.h"

#include <gtest/gtest.h>

namespace {

using Kind = kit::TextDifference::Kind;
using Change = kit::TextDifference::Run;

// Allowance for rounding when positions are sums of text widths and times are differences of clock
// readings.
constexpr double kTolerance = 1e-6;

// These three build the runs that lead from the shown word to the correct one. Equal and deleted
// runs use up characters of the shown word, inserted runs add new ones: "cat" to "cut" is equal c,
// deleted a, inserted u, equal t.
Change equal(const QString &text) { return {Kind::Equal, text}; }
Change deleted(const QString &text) { return {Kind::Deletion, text}; }
Change inserted(const QString &text) { return {Kind::Insertion, text}; }

// What the delegate heard, with the virtual time of each call.
struct Heard
{
    QString what;
    // The change of the word's width: negative for a deletion, positive for an insertion. A
    // completion is recorded with 0.
    double size;
    // Absolute clock time; tests subtract start_ to get the time within the run.
    double at;
};

// Writes each delegate call down in the order it comes and checks on the spot that the announced
// duration is 0.3 s.
class RecordingDelegate : public LabelTransformerControllerDelegate
{
public:
    explicit RecordingDelegate(kit::testing::VirtualClock &clock) : clock_(clock) {}
    void willDeleteTextWithDuration(double duration, double size) override
    {
        EXPECT_DOUBLE_EQ(duration, 0.3);
        heard << Heard{QStringLiteral("delete"), size, clock_.now()};
    }
    void willInsertTextWithDuration(double duration, double size) override
    {
        EXPECT_DOUBLE_EQ(duration, 0.3);
        heard << Heard{QStringLiteral("insert"), size, clock_.now()};
    }
    void willCompleteWithDuration(double duration) override
    {
        EXPECT_DOUBLE_EQ(duration, 0.3);
        heard << Heard{QStringLiteral("complete"), 0, clock_.now()};
    }
    QList<Heard> heard;

private:
    kit::testing::VirtualClock &clock_;
};

// Puts one word label in a phone window and ties it to a controller and a recording delegate, all
// on a virtual clock. A test calls transform() with the runs, moves to chosen moments with at(),
// and reads the character labels that the controller places inside word_.
class CorrectionAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        auto *root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window_->setRootView(root);
        word_ = new kit::Label(QRectF(40, 200, 240, 44));
        word_->setFont(font_);
        word_->setTextColor(Qt::black);
        root->addSubview(word_);
        controller_ = std::make_unique<LabelTransformerController>();
        controller_->setDelegate(&delegate_);
        controller_->setSourceLabel(word_);
    }

    // Starts the transformation of `shown` by the runs; counts the completions.
    void transform(const QString &shown, const QList<Change> &runs)
    {
        // Set before the start, because the controller takes the characters from the label and
        // leaves its own text empty.
        word_->setText(shown);
        controller_->setDifferences(runs);
        // Read before the call, since a run with nothing to play completes inside it.
        start_ = clock_.now();
        controller_->transformWithCompletion([this] {
            // A count rather than a flag, so that a second completion shows.
            ++completions_;
            completedAt_ = clock_.now();
        });
    }
    // Collected afresh on each call, because labels leave and join the word during a run; a
    // pointer to a deleted character must not be kept.
    QList<kit::Label *> characters() const
    {
        QList<kit::Label *> labels;
        for (kit::View *view : word_->subviews())
            if (auto *label = qobject_cast<kit::Label *>(view))
                labels << label;
        return labels;
    }
    // The characters from left to right as the model places them.
    QStringList shownCharacters() const
    {
        QList<kit::Label *> labels = characters();
        // Inserted labels join later than the others, so the order of the subviews need not be the
        // order on the line. frame() is the place the label is set to, not where an animation
        // shows it at the moment.
        std::sort(labels.begin(), labels.end(), [](kit::Label *a, kit::Label *b) { return a->frame().x() < b->frame().x(); });
        QStringList texts;
        for (kit::Label *label : labels)
            texts << label->text();
        return texts;
    }
    // Gives the first match, so it suits words without repeated characters, such as "cat"; null
    // when no label has the text.
    kit::Label *character(const QString &text) const
    {
        for (kit::Label *label : characters())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    // The tests add up these single widths to get positions: the t of "cat" starts at the width of
    // c plus the width of a.
    double width(const QString &text) const { return IOUtilities::getSizeForFont(text, font_).width(); }
    // Runs the clock to `seconds` after the start.
    void at(double seconds) { clock_.advance(start_ + seconds - clock_.now()); }

    // Declared first because delegate_ keeps a reference to it. Members go in reverse order, so
    // controller_ is destroyed before the delegate and the window it works with.
    kit::testing::VirtualClock clock_;
    QFont font_ = kit::Font::named(QStringLiteral("HelveticaNeue"), 28);
    std::unique_ptr<kit::Window> window_;
    // Belongs to the view tree, not to the fixture; a test that deletes the label sets this to
    // null.
    kit::Label *word_ = nullptr;
    RecordingDelegate delegate_{clock_};
    std::unique_ptr<LabelTransformerController> controller_;
    double start_ = 0;
    int completions_ = 0;
    // -1 until a run has completed.
    double completedAt_ = -1;
};

TEST_F(CorrectionAnimation, CatBecomesCutCharacterByCharacter)
{
    transform(QStringLiteral("cat"), {equal("c"), deleted("a"), inserted("u"), equal("t")});
    EXPECT_EQ(word_->text(), QString());
    ASSERT_EQ(shownCharacters(), (QStringList{"c", "a", "t"}));
    kit::Label *a = character("a");
    kit::Label *t = character("t");
    // Turns null by itself when the label is destroyed, which is how the removal is seen; the
    // plain pointer a must not be used after 1.2 s.
    const QPointer<kit::Label> aLeft(a);
    const double wc = width("c"), wa = width("a"), wu = width("u");
    EXPECT_NEAR(t->frame().x(), wc + wa, kTolerance);
    EXPECT_EQ(t->frame().height(), word_->bounds().height());
    EXPECT_EQ(t->font(), font_);

    // The deletion: red after 0.3 s, shown red, faded out from 0.9 s, closed up from 1.2 s.
    at(0.29);
    // Looking at 0.29 s and 0.31 s pins the change of colour to 0.3 s.
    EXPECT_EQ(a->textColor(), QColor(Qt::black));
    at(0.31);
    EXPECT_EQ(a->textColor(), QColor(231, 76, 60));
    at(0.89);
    EXPECT_EQ(a->layer()->presentation().opacity, 1);
    at(1.05);
    // Halfway through the fade from 0.9 s to 1.2 s. The bounds are open, so the test does not
    // depend on the easing curve.
    EXPECT_GT(a->layer()->presentation().opacity, 0);
    EXPECT_LT(a->layer()->presentation().opacity, 1);
    at(1.2);
    EXPECT_TRUE(aLeft.isNull()) << "the deleted character leaves the label";
    at(1.35);
    // Halfway through the 0.3 s slide, t is between its old place (wc + wa) and its new one (wc).
    // The presentation layer gives the place shown at this moment.
    EXPECT_GT(t->layer()->presentation().frame().x(), wc + kTolerance);
    EXPECT_LT(t->layer()->presentation().frame().x(), wc + wa - kTolerance);
    at(1.5);
    EXPECT_NEAR(t->layer()->presentation().frame().x(), wc, kTolerance);

    // The insertion: a green u waits unseen where the gap opens, then fades in and turns black.
    kit::Label *u = character("u");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->textColor(), QColor(76, 218, 100));
    EXPECT_EQ(u->alpha(), 0);
    // The u has the same x as the t, because the gap has not opened yet; its zero alpha keeps the
    // two from showing over each other.
    EXPECT_NEAR(u->frame().x(), wc, kTolerance);
    at(2.1);
    // The gap opens from 1.8 s to 2.1 s and pushes t right by the width of u. Only then may u
    // start to appear.
    EXPECT_NEAR(t->layer()->presentation().frame().x(), wc + wu, kTolerance);
    EXPECT_EQ(u->layer()->presentation().opacity, 0);
    at(2.25);
    EXPECT_GT(u->layer()->presentation().opacity, 0);
    at(2.4);
    EXPECT_EQ(u->layer()->presentation().opacity, 1);
    EXPECT_EQ(u->textColor(), QColor(Qt::black));
    // The u is fully there at 2.4 s, yet the run is not over: the completion comes 0.3 s later.
    EXPECT_EQ(completions_, 0);
    at(2.7);

    EXPECT_EQ(completions_, 1);
    EXPECT_NEAR(completedAt_ - start_, 2.7, kTolerance);
    ASSERT_EQ(delegate_.heard.size(), 3);
    EXPECT_EQ(delegate_.heard[0].what, "delete");
    // A deletion announces the width lost, so a delegate can add the size to its own width in both
    // cases: first -wa, then +wu.
    EXPECT_NEAR(delegate_.heard[0].size, -wa, kTolerance);
    EXPECT_NEAR(delegate_.heard[0].at - start_, 1.2, kTolerance);
    EXPECT_EQ(delegate_.heard[1].what, "insert");
    EXPECT_NEAR(delegate_.heard[1].size, wu, kTolerance);
    // The slide ends at 1.5 s and the insertion is announced 0.3 s after that.
    EXPECT_NEAR(delegate_.heard[1].at - start_, 1.8, kTolerance);
    EXPECT_EQ(delegate_.heard[2].what, "complete");
    EXPECT_NEAR(delegate_.heard[2].at - start_, 2.7, kTolerance);
    EXPECT_EQ(shownCharacters(), (QStringList{"c", "u", "t"}));
    EXPECT_EQ(word_->text(), QString()) << "the character labels keep showing the word";
    // Well past the end, to show that no leftover timer completes the run again.
    clock_.advance(5);
    EXPECT_EQ(completions_, 1);
}

struct NothingToPlay
{
    const char *name;
    QList<Change> runs;
};

class CorrectionWithNothingToPlay : public CorrectionAnimation, public ::testing::WithParamInterface<NothingToPlay> {};

TEST_P(CorrectionWithNothingToPlay, CompletesAtOnceShowingTheWordInCharacterLabels)
{
    transform(QStringLiteral("casa"), GetParam().runs);
    // The clock has not moved since the start, so the completion cannot have come from a timer.
    EXPECT_EQ(completions_, 1) << "within the call";
    // Only the completion is announced; a run without edits must not report a deletion or an
    // insertion.
    ASSERT_EQ(delegate_.heard.size(), 1);
    EXPECT_EQ(delegate_.heard[0].what, "complete");
    EXPECT_EQ(word_->text(), QString());
    EXPECT_EQ(shownCharacters(), (QStringList{"c", "a", "s", "a"}));
    clock_.advance(3);
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(delegate_.heard.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, CorrectionWithNothingToPlay,
                         ::testing::Values(NothingToPlay{"no_differences", {}},
                                           NothingToPlay{"one_equal_run", {equal(QStringLiteral("casa"))}}),
                         [](const auto &row) { return std::string(row.param.name); });

// Where runs of UTF-16 units land on labels of whole characters, and what is left at the end.
struct Landing
{
    const char *name;
    QString shown;
    QList<Change> runs;
    // The characters left at the end, from left to right, one entry for each label.
    QStringList result;
    // The kinds of delegate call in order; an edit that touches no label must not appear here.
    QStringList heard;
};

class CorrectionLanding : public CorrectionAnimation, public ::testing::WithParamInterface<Landing> {};

TEST_P(CorrectionLanding, EndsWithTheCharactersOfTheCorrectWord)
{
    transform(GetParam().shown, GetParam().runs);
    // Ample time: one deletion and one insertion together take 2.7 s.
    clock_.advance(10);
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(shownCharacters(), GetParam().result);
    QStringList heard;
    for (const Heard &call : delegate_.heard)
        heard << call.what;
    EXPECT_EQ(heard, GetParam().heard);
    // Side by side, without gaps or overlaps.
    QList<kit::Label *> labels = characters();
    std::sort(labels.begin(), labels.end(), [](kit::Label *a, kit::Label *b) { return a->frame().x() < b->frame().x(); });
    // The first label must start at 0 and each next one where the last ended: in "cats" the s
    // belongs at the sum of the widths of c, a and t.
    double x = 0;
    for (kit::Label *label : labels) {
        EXPECT_NEAR(label->frame().x(), x, kTolerance) << qPrintable(label->text());
        x += width(label->text());
    }
}

// Runs may be longer than the word: deleting "at" from "ca" removes the a and ignores the t, and
// an equal "abc" over "ab" stops at the end, so d follows b. The emoji is two units but one label,
// so deleting it removes one label. In the last row the equal "e" already takes the whole accented
// character, which leaves the deletion nothing to remove and nothing to announce.
INSTANTIATE_TEST_SUITE_P(
    Runs, CorrectionLanding,
    ::testing::Values(
        Landing{"deletion_past_the_end", "ca", {equal("c"), deleted("at")}, {"c"}, {"delete", "complete"}},
        Landing{"insertion_at_the_end", "cat", {equal("cat"), inserted("s")}, {"c", "a", "t", "s"}, {"insert", "complete"}},
        Landing{"equal_run_past_the_end", "ab", {equal("abc"), inserted("d")}, {"a", "b", "d"}, {"insert", "complete"}},
        Landing{"insertion_at_the_start", "ola", {inserted(QStringLiteral("h")), equal("ola")}, {"h", "o", "l", "a"},
                {"insert", "complete"}},
        Landing{"emoji_counts_two_units", QStringLiteral("a\U0001F600b"),
                {equal("a"), deleted(QStringLiteral("\U0001F600")), inserted("x"), equal("b")}, {"a", "x", "b"},
                {"delete", "insert", "complete"}},
        Landing{"emoji_before_an_edit", QStringLiteral("\U0001F600ab"),
                {equal(QStringLiteral("\U0001F600a")), deleted("b")}, {QStringLiteral("\U0001F600"), "a"},
                {"delete", "complete"}},
        // A run ending inside a character takes it whole; the next run does not take its neighbour.
        Landing{"combining_mark_split", QStringLiteral("e\u0301t"),
                {equal("e"), deleted(QStringLiteral("\u0301")), equal("t")}, {QStringLiteral("e\u0301"), "t"},
                {"complete"}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CorrectionAnimation, AControllerDestroyedMidwayStopsQuietly)
{
    transform(QStringLiteral("cat"), {equal("c"), deleted("a"), inserted("u"), equal("t")});
    // The a is red by now, but the first delegate call is due only at 1.2 s, so the list must
    // still be empty at the end. Steps already scheduled must do nothing once the controller is
    // gone.
    at(0.5);
    controller_.reset();
    clock_.advance(5);
    EXPECT_EQ(completions_, 0);
    EXPECT_TRUE(delegate_.heard.isEmpty());
}

TEST_F(CorrectionAnimation, ALabelDestroyedMidwayEndsTheRun)
{
    transform(QStringLiteral("cat"), {equal("c"), deleted("a"), inserted("u"), equal("t")});
    // Between the two edits: the deletion closed up at 1.5 s and the insertion is due at 1.8 s.
    at(1.6);
    delete word_;
    word_ = nullptr;
    clock_.advance(5);
    // Unlike a destroyed controller, a destroyed label still leads to one completion, so whoever
    // waits for it is not left hanging.
    EXPECT_EQ(completions_, 1);
    ASSERT_FALSE(delegate_.heard.isEmpty());
    EXPECT_EQ(delegate_.heard.last().what, "complete");
}

TEST_F(CorrectionAnimation, TheControllerServesTheNextWordFromItsCompletion)
{
    auto *second = new kit::Label(QRectF(40, 300, 240, 44));
    second->setFont(font_);
    second->setText(QStringLiteral("dog"));
    word_->superview()->addSubview(second);
    word_->setText(QStringLiteral("cat"));
    controller_->setDifferences({equal("ca"), deleted("t"), inserted("r")});
    int done = 0;
    // The second run starts inside the first one's completion, so the controller must be done with
    // its old state before it calls back; otherwise it would clear or mix up the new runs.
    controller_->transformWithCompletion([&] {
        controller_->setSourceLabel(second);
        controller_->setDifferences({equal("do"), deleted("g"), inserted("t")});
        controller_->transformWithCompletion([&] { ++done; });
    });
    clock_.advance(10);
    EXPECT_EQ(done, 1);
    // Moving on to another label leaves the finished word's characters in place.
    EXPECT_EQ(shownCharacters(), (QStringList{"c", "a", "r"}));
    QStringList secondTexts;
    for (kit::View *view : second->subviews())
        secondTexts << qobject_cast<kit::Label *>(view)->text();
    EXPECT_EQ(secondTexts.size(), 3);
    // Checks membership only, because the order of the subviews says nothing about the order on
    // the line.
    EXPECT_TRUE(secondTexts.contains("t") && !secondTexts.contains("g"));
}

// A frame of the correction on every device: the a of "cat" red and fading, in a token.
class CorrectionScreenshots : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(CorrectionScreenshots, TheDeletedCharacterRedAndFading)
{
    // These tests do not use the fixture above, so each builds its own clock, window and label.
    kit::testing::VirtualClock clock;
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(44, 62, 80));
    window.setRootView(root);
    auto *token = new kit::View(QRectF(window.bounds().width() / 2 - 80, 200, 160, 56));
    token->setBackgroundColor(Qt::white);
    token->layer()->setCornerRadius(10);
    root->addSubview(token);
    // Centred in the token: 20 + 120 + 20 makes its width of 160, and 6 + 44 + 6 its height of 56.
    auto *word = new kit::Label(QRectF(20, 6, 120, 44));
    word->setFont(kit::Font::named(QStringLiteral("HelveticaNeue"), 32));
    word->setTextColor(QColor(44, 62, 80));
    word->setText(QStringLiteral("cat"));
    token->addSubview(word);
    LabelTransformerController controller;
    controller.setSourceLabel(word);
    controller.setDifferences({equal("c"), deleted("a"), inserted("u"), equal("t")});
    controller.transformWithCompletion();
    // One second lies inside the fade from 0.9 s to 1.2 s, so the a is red and partly see-through.
    clock.advance(1.0);
    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("correction_cat_") + kit::Device::name(GetParam()))));
    clock.advance(5);
    // The current device is shared by the whole process, so it goes back to the phone for the
    // tests that follow.
    kit::Device::setCurrent(kit::Device::Class::Phone);
}

INSTANTIATE_TEST_SUITE_P(Devices, CorrectionScreenshots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
