// Tap-to-translate: the word buttons laid over a question, the dictionary request and its double
// underlines, the verb coach mark's sequence and the two tooltips, on a small exercise of the tests
// placed in a container as the lesson places it.
#include "server/ABTestSupport.h"
#include "server/ContentServerTest.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "ScreenInContainer.h"

#include "lesson/LessonViewController.h"
#include "lesson/TranslateButtons.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

using servertest::ContentServerTest;

namespace {

// The tests lay a sentence as buttons over a question label, one for each word and one for each
// run of punctuation or blanks, then read the buttons back as short strings, frames and title
// attributes. Word buttons carry their word's position as tag, and the others carry this constant,
// which keeps the two kinds apart. The fixture's languages, profile and phonetic setting are
// shared state, so a test sets them before it places a screen. Laying comes next, and a second
// laying shows what changed in between, such as dictionary entries. Time moves only when a test
// advances the clock.
constexpr int kMarkTag = 900;

// An exercise with a question label, laying its buttons as the exercises do.
class QuestionExercise : public LessonViewController
{
public:
    void viewDidLoad() override
    {
        LessonViewController::viewDidLoad();
        // The tests depend on this width and font size: "¿Dónde está la estación?" stays on one
        // line, while the long sentence about breakfast food wraps onto several.
        question = new kit::Label(QRectF(10, 40, 280, 60));
        question->setFont(kit::Font::systemFont(22));
        view()->addSubview(question);
    }
    // Stores the sentence and loads its data before any button is made, because the buttons' tags
    // and underlines come from that data. The view must be loaded already, since the buttons go
    // into the question label.
    void lay(const QString &sentence, bool reversed = false)
    {
        setQuizReversed(reversed);
        setTranslationTargetText(sentence);
        loadTranslateButtonsData();
        createTranslateButtonFromTarget(sentence, question);
    }
    // Builds the buttons again from the stored sentence without reloading its data. Underlines are
    // decided while laying, so a test calls this after it changes the dictionary entries.
    void layAgain() { createTranslateButtonFromTarget(translationTargetText(), question); }

    // Follows the label's subview order, which the tests read as the order of laying, and passes
    // over subviews that are not buttons.
    QList<kit::Button *> buttons() const
    {
        QList<kit::Button *> list;
        for (kit::View *view : question->subviews())
            if (auto *button = qobject_cast<kit::Button *>(view))
                list << button;
        return list;
    }
    // "title#tag" of every button, in the order laid.
    QStringList described() const
    {
        QStringList list;
        for (kit::Button *button : buttons())
            list << QStringLiteral("%1#%2").arg(titleOf(button)).arg(button->tag());
        return list;
    }
    // Underlined words carry an attributed title and the others may have just a plain one, so the
    // attributed title is tried first.
    static QString titleOf(kit::Button *button)
    {
        if (const auto title = button->attributedTitleForState(kit::Button::Normal))
            return title->string();
        return button->titleForState(kit::Button::Normal);
    }
    // Gives the first match: in "la, casa la." asking for "la" finds the button tagged 0, not the
    // one tagged 2. The result is null when no word has that title, so check it before use where
    // the word may be missing.
    kit::Button *word(const QString &title) const
    {
        for (kit::Button *button : buttons())
            if (button->tag() != kMarkTag && titleOf(button) == title)
                return button;
        return nullptr;
    }

    // Null until viewDidLoad has run.
    kit::Label *question = nullptr;
};

// A tutorial stand-in that hears the verb buttons.
struct VerbListener : TranslateButtons
{
    void translateButtons(const QList<kit::Button *> &) override {}
    // Keeps one number per call, so a list holding a single 1 means one call with one verb, and a
    // second call would lengthen the list.
    void verbButtons(const QList<kit::Button *> &buttons) override { heard << buttons.size(); }
    QList<int> heard;
};

// The built sample course (its verbs and dictionary), Spanish from English, online.
class TapToTranslate : public ContentServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    // The base fixture goes first, then the shared manager is reset, so that the languages and the
    // profile are set on a fresh state. A test that needs another language sets it again and
    // creates another profile before placing its screen.
    void SetUp() override
    {
        ContentServerTest::SetUp();
        ControllerManager::sharedManager().resetForTesting();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kSpanish);
        UserManager::sharedManager().createProfileWithTargetLanguage(LanguageTable::kSpanish, 1);
    }
    // Lets go of the screen and its container before the shared manager and the base fixture are
    // reset, so that the screen does not outlive what it was built on.
    void TearDown() override
    {
        screen_.reset();
        placed_.reset();
        ControllerManager::sharedManager().resetForTesting();
        ContentServerTest::TearDown();
    }
    // Each call replaces the fixture's screen, so a reference from an earlier call must not be
    // used afterwards; the loops take a new one in every round. The word_id given here, 913, is
    // the one the dictionary test expects to find in its request.
    QuestionExercise &place(kit::Device::Class device = kit::Device::Class::Phone)
    {
        screen_ = std::make_shared<QuestionExercise>();
        screen_->setQuizType(1);
        screen_->setQuizItem({{"id", "7"}, {"word_id", "913"}, {"quiz_type", "1"}, {"other_word_list", ""}, {"b", "0"}});
        placed_.place(screen_, device);
        return *screen_;
    }
    // Coach marks pointing at a word button (the alphabet hint points at the phonetic toggle).
    int coachMarksShown() const
    {
        int count = 0;
        for (kit::View *view : placed_.container->view()->subviews())
            if (auto *hint = qobject_cast<CoachMarkView *>(view))
                count += hint->targetView() && hint->targetView()->superview() == screen_->question;
        return count;
    }
    // Changes the stored mark and saves it, so the value lasts beyond the current screen. A test
    // that depends on a mark sets it explicitly.
    static void setDone(int coachMarkId, bool done)
    {
        CoachMark mark = CoachMark::getCoachMarkById(coachMarkId);
        mark.setDone(done);
        mark.saveObject();
    }

    ScreenInContainer placed_;
    std::shared_ptr<QuestionExercise> screen_;
};

} // namespace

TEST_F(TapToTranslate, SpanishQuestionGetsAMarkButtonAndPunctuationButtons)
{
    QuestionExercise &screen = place();
    screen.lay(QStringLiteral("¿Dónde está la estación?"));
    EXPECT_EQ(screen.described(), (QStringList{"¿#900", "Dónde#0", " #900", "está#1", " #900", "la#2", " #900", "estación#3", "?#900"}));
    // The word list differs from the buttons: "¿Dónde" stays one entry here although its mark has
    // a button of its own, and the closing question mark is dropped. Both still count four words,
    // so tags 0 to 3 match the positions in this list.
    EXPECT_EQ(screen.targetTextWords(), (QStringList{"¿Dónde", "está", "la", "estación"}));
    EXPECT_EQ(screen.dictionaryWordsCount(), 4);
    // The buttons now draw the sentence, so text left in the label would show behind them. The
    // label must also accept touches, or its buttons would get none.
    EXPECT_TRUE(screen.question->text().isEmpty());
    EXPECT_TRUE(screen.question->isUserInteractionEnabled());
    // One line: the words follow each other at the same top.
    kit::Button *first = screen.word(QStringLiteral("Dónde"));
    kit::Button *second = screen.word(QStringLiteral("está"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->frame().top(), 13);
    EXPECT_GT(second->frame().left(), first->frame().right());
}

TEST_F(TapToTranslate, ARepeatedWordIsFoundAtItsLaterPlace)
{
    QuestionExercise &screen = place();
    // Searching from the start for every word would place the last "la" on the first one. The
    // comma and the blank after it share one button, while the final full stop gets its own.
    screen.lay(QStringLiteral("la, casa la."));
    EXPECT_EQ(screen.described(), (QStringList{"la#0", ", #900", "casa#1", " #900", "la#2", ".#900"}));
}

TEST_F(TapToTranslate, ALongSentenceTakesASmallerFontAndTighterPunctuation)
{
    QuestionExercise &screen = place();
    // Read before laying, so the comparison uses the label's original size: 22 here, which makes
    // the words 20.
    const double size = kit::Font::size(screen.question->font());
    screen.lay(QStringLiteral("Nosotros comemos pan con tomate y aceite todos los días en la cocina."));
    kit::Button *first = screen.word(QStringLiteral("Nosotros"));
    kit::Button *second = screen.word(QStringLiteral("comemos"));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(kit::Font::size(first->titleLabel()->font()), size - 2);
    // Position 1 is the blank between the first two words.
    const kit::Button *space = screen.buttons().at(1);
    ASSERT_EQ(space->tag(), kMarkTag);
    // The cursor moved by half the blank's width only.
    EXPECT_NEAR(second->frame().left(), first->frame().right() + space->frame().width() / 2, 0.01);
    // Several lines: tops step down from o + 3.
    EXPECT_EQ(first->frame().top(), 3);
    EXPECT_GT(screen.buttons().last()->frame().top(), 3);
}

TEST_F(TapToTranslate, ArabicRunsFromTheRightWithAnEmbeddingBeforeAFullStop)
{
    // Arabic script, not its romanised spelling (which an earlier test of the process may have left on).
    ControllerManager::setPhonetic(false);
    MultiLang::setTargetLanguage(22);
    UserManager::sharedManager().createProfileWithTargetLanguage(22, 1);
    QuestionExercise &screen = place();
    ASSERT_TRUE(MultiLang::targetShouldShowRTL());
    screen.lay(QStringLiteral("أنا آكل."));
    const QList<kit::Button *> buttons = screen.buttons();
    // Two words, the blank between them and the full stop.
    ASSERT_EQ(buttons.size(), 4);
    // The first word touches the label's right edge and the next word ends where the first begins
    // or further left. The 0.01 below allows for rounding.
    EXPECT_DOUBLE_EQ(buttons.at(0)->frame().right(), screen.question->frame().width());
    EXPECT_LT(buttons.at(2)->frame().right(), buttons.at(0)->frame().left() + 0.01);
    // U+202B is the right-to-left embedding character. A full stop has no direction of its own, so
    // the character in front makes it run with the Arabic text.
    EXPECT_EQ(QuestionExercise::titleOf(buttons.at(3)), QString(QChar(0x202B)) + QStringLiteral("."));
    EXPECT_EQ(buttons.at(3)->titleLabel()->textAlignment(), kit::TextAlignment::Right);
}

TEST_F(TapToTranslate, VerbsAreUnderlinedThickAndTheTutorialHearsThemOnce)
{
    QuestionExercise &screen = place();
    VerbListener listener;
    // Must be set before laying, because the verbs are reported during the layout.
    screen.setDelegate(&listener);
    screen.lay(QStringLiteral("Nosotros comemos pan."));
    // One entry per word, empty where the word is no verb, so "comemos" with tag 1 is found at
    // position 1.
    EXPECT_EQ(screen.word_id_conj(), (QStringList{"", "comemos", ""}));
    const auto title = screen.word(QStringLiteral("comemos"))->attributedTitleForState(kit::Button::Normal);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attributesAt(0).underlineStyle, kit::UnderlineStyle::Thick);
    EXPECT_EQ(listener.heard, QList<int>{1});
    // The first layout drops the delegate once it has been told, which is why the second layout
    // below adds nothing to the list. It also leaves the screen no pointer to this local listener,
    // which is destroyed before the screen is.
    EXPECT_EQ(screen.delegate(), nullptr);
    screen.layAgain();
    EXPECT_EQ(listener.heard, QList<int>{1});
}

TEST_F(TapToTranslate, TheVerbCoachMarkWaitsForASecondLayoutAndTheAlphabetHint)
{
    // The last field is the number of hints on word buttons after the second layout. A row expects
    // one unless the verb hint is done, a tutorial runs, or the language offers the phonetic
    // toggle and its alphabet hint is still to come.
    struct Row
    {
        const char *name;
        qint64 target;
        bool alphabetDone;
        bool verbsDone;
        bool tutorial;
        int shown;
    };
    // Korean offers the phonetic toggle, Spanish does not.
    const Row rows[] = {
        {"spanish", LanguageTable::kSpanish, false, false, false, 1},
        {"korean_before_the_alphabet_hint", 14, false, false, false, 0},
        {"korean_after_the_alphabet_hint", 14, true, false, false, 1},
        {"verbs_hint_already_done", LanguageTable::kSpanish, false, true, false, 0},
        {"tutorial", LanguageTable::kSpanish, false, false, true, 0},
    };
    const QString sentences[] = {QStringLiteral("Nosotros comemos pan."), QStringLiteral("우리는 먹어요")};
    for (const Row &row : rows) {
        MultiLang::setTargetLanguage(row.target);
        UserManager::sharedManager().createProfileWithTargetLanguage(row.target, 1);
        ControllerManager::sharedManager().setIsTutorialIntro(row.tutorial);
        // The marks are stored outside the screen, so each row writes both and does not inherit
        // what the row before it left.
        setDone(1, row.alphabetDone);
        setDone(5, row.verbsDone);
        QuestionExercise &screen = place();
        screen.lay(sentences[row.target == LanguageTable::kSpanish ? 0 : 1]);
        // Gives a delayed hint time to appear, so that the zero below does not just mean the check
        // came too early.
        clock_.advance(1);
        EXPECT_EQ(coachMarksShown(), 0) << row.name << ": never on the first layout";
        screen.layAgain();
        clock_.advance(1);
        EXPECT_EQ(coachMarksShown(), row.shown) << row.name;
        ControllerManager::sharedManager().setIsTutorialIntro(false);
    }
}

TEST_F(TapToTranslate, TheDictionaryIsAskedOnlyWithItsTestAndDoubleUnderlinesItsWords)
{
    QuestionExercise &screen = place();
    screen.lay(QStringLiteral("hola amigo"));
    bool arrived = false;
    screen.getTranslationsWithCompletion([&] { arrived = true; });
    // Waits until nothing is pending, so the missing answer and the missing request are final.
    // Without the test switched on, the completion is not called at all.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(arrived);
    EXPECT_TRUE(requestsTo(QStringLiteral("lesson/dictionary")).isEmpty());

    abtests::storeTest(9, true);
    screen.getTranslationsWithCompletion([&] { arrived = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return arrived; }));
    const QList<QJsonObject> sent = requestsTo(QStringLiteral("lesson/dictionary"));
    // Exactly one request, from the second call; the first added none.
    ASSERT_EQ(sent.size(), 1);
    const QUrlQuery query = queryOf(sent.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("word_id")), QStringLiteral("913"));
    // The dictionary goes from the language being learned to the mother tongue.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), QString::number(LanguageTable::kSpanish));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), QString::number(LanguageTable::kEnglish));
    ASSERT_TRUE(screen.lessonDictionaryWords());

    // The entries arrived after the first layout, so the words have to be laid again to get their
    // underlines.
    screen.layAgain();
    const auto title = screen.word(QStringLiteral("hola"))->attributedTitleForState(kit::Button::Normal);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attributesAt(0).underlineStyle, kit::UnderlineStyle::Double);
}

namespace {

LessonDictionaryWord entry(const QStringList &text, const QStringList &phonetic = {})
{
    LessonDictionaryWord word;
    word.setText(text);
    word.setPhonetic(phonetic);
    return word;
}

// Looks at direct subviews only; labels nested deeper are not found.
QList<kit::Label *> labelsIn(kit::View *view)
{
    QList<kit::Label *> labels;
    for (kit::View *sub : view->subviews())
        if (auto *label = qobject_cast<kit::Label *>(sub))
            labels << label;
    return labels;
}

} // namespace

TEST_F(TapToTranslate, DictionaryTooltipListsTheTranslationsUnderTheWord)
{
    QuestionExercise &screen = place();
    screen.lay(QStringLiteral("hola amigo"));
    // Entries belong to words by position: "hola" has tag 0 and takes the first entry, "amigo" has
    // tag 1 and takes the second.
    screen.setLessonDictionaryWords(QList<LessonDictionaryWord>{entry({QStringLiteral("hello"), QString(), QStringLiteral("hi")}),
                                                                entry({QStringLiteral("friend")})});
    screen.layAgain();
    kit::Button *hola = screen.word(QStringLiteral("hola"));
    ASSERT_TRUE(hola);
    // Fires the button's action directly, with no touch passing through the window.
    hola->sendActionsForControlEvents(kit::Control::TouchUpInside);
    kit::View *background = screen.translationsTooltipBackground();
    ASSERT_TRUE(background);
    // The background lies on the container's view, so it can cover more than the exercise itself.
    EXPECT_EQ(background->superview(), placed_.container->view());
    clock_.advance(0.4);
    EXPECT_EQ(background->alpha(), 1);
    QStringList lines;
    for (kit::Label *label : labelsIn(background))
        lines << label->text();
    // The bright copy of the word, then a numbered line per element; the untranslated one is blank.
    EXPECT_EQ(lines, (QStringList{"hola", "1. hello", "2. ", "3. hi"}));
    // Centred under the word, never nearer than 10 points to the left edge.
    kit::View *tooltip = background->subviews().front();
    EXPECT_GE(tooltip->frame().left(), 10);
    const QRectF word = IOUtilities::getAbsoluteFrameInView(hola->titleLabel(), placed_.container->view());
    EXPECT_NEAR(tooltip->frame().top(), std::round(word.bottom() + 3), 0.5);

    // A tap on the dimmed background closes it.
    kit::testing::Driver(*placed_.window).tap(QPointF(5, placed_.container->view()->bounds().height() - 5));
    clock_.advance(0.5);
    // Deferred deletions wait for an event loop, which advancing the clock does not replace. They
    // are delivered by hand here so that the background is really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen.translationsTooltipBackground());
}

TEST_F(TapToTranslate, AnEntryWithNothingToShowOpensNoTooltip)
{
    MultiLang::setTargetLanguage(14); // Korean has a phonetic display
    UserManager::sharedManager().createProfileWithTargetLanguage(14, 1);
    // Set before the screen is placed, so that the exercise starts in phonetic display.
    ControllerManager::setPhonetic(true);
    QuestionExercise &screen = place();
    ASSERT_TRUE(screen.isPhonetic());
    screen.lay(QStringLiteral("hola amigo"), true);
    // Phonetic display lets an empty phonetic list qualify; reversed, the tooltip would show it.
    screen.setLessonDictionaryWords(QList<LessonDictionaryWord>{entry({QStringLiteral("hello")}, {})});
    screen.layAgain();
    kit::Button *hola = screen.word(QStringLiteral("hola"));
    ASSERT_TRUE(hola);
    const auto title = hola->attributedTitleForState(kit::Button::Normal);
    ASSERT_TRUE(title);
    // The layout accepts the entry and underlines the word, yet the tap below finds no lines to
    // list and leaves no background behind.
    EXPECT_EQ(title->attributesAt(0).underlineStyle, kit::UnderlineStyle::Double);
    hola->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_FALSE(screen.translationsTooltipBackground());
    // The setting is static and outlasts the screen, so it is put back for the tests that follow.
    ControllerManager::setPhonetic(false);
}

TEST_F(TapToTranslate, ConjugationTooltipShowsThreeTensesWithoutTheFifthForm)
{
    struct Row
    {
        const char *name;
        kit::Device::Class device;
    };
    for (const Row &row : {Row{"phone", kit::Device::Class::Phone}, Row{"pad", kit::Device::Class::Pad}}) {
        QuestionExercise &screen = place(row.device);
        screen.lay(QStringLiteral("Nosotros comemos pan."));
        screen.word(QStringLiteral("comemos"))->sendActionsForControlEvents(kit::Control::TouchUpInside);
        kit::View *background = screen.translationsTooltipBackground();
        ASSERT_TRUE(background) << row.name;
        clock_.advance(0.4);
        EXPECT_EQ(background->alpha(), 1) << row.name;
        kit::View *tooltip = background->subviews().front();
        const QSizeF screenSize = placed_.container->view()->bounds().size();
        // The pad's tooltip has a fixed size and stays at least 20 points from either side. The
        // phone's takes the full width less 10 points on each side, so a screen 320 points wide
        // would give it 300.
        if (row.device == kit::Device::Class::Pad) {
            EXPECT_EQ(tooltip->frame().size(), QSizeF(550, 330)) << row.name;
            EXPECT_GE(tooltip->frame().left(), 20) << row.name;
            EXPECT_LE(tooltip->frame().right(), screenSize.width() - 20) << row.name;
        } else {
            EXPECT_EQ(tooltip->frame().left(), 10) << row.name;
            EXPECT_EQ(tooltip->frame().width(), screenSize.width() - 20) << row.name;
        }
        QStringList forms;
        // The forms lie at several depths inside the tooltip, so the search has to recurse. It is
        // a std::function because a lambda held in an auto variable cannot name itself in its own
        // body.
        std::function<void(kit::View *)> collect = [&](kit::View *view) {
            for (kit::View *sub : view->subviews()) {
                if (auto *label = qobject_cast<kit::Label *>(sub))
                    forms << label->text();
                collect(sub);
            }
        };
        collect(tooltip);
        EXPECT_TRUE(forms.contains(QStringLiteral("nosotros comemos = we eat"))) << row.name;
        EXPECT_TRUE(forms.contains(QStringLiteral("ellos comerán = they will eat"))) << row.name;
        // This is an exact match on a whole label, as are the two checks above it.
        EXPECT_FALSE(forms.contains(QStringLiteral("ello come = it eats"))) << row.name;
        bool whiteIndicators = false;
        for (kit::View *sub : tooltip->subviews())
            if (auto *table = qobject_cast<kit::ScrollView *>(sub))
                whiteIndicators = table->indicatorStyle() == kit::ScrollView::IndicatorStyle::White;
        EXPECT_TRUE(whiteIndicators) << row.name;
        // The filter matches part of a text, so it counts every line that pairs a form with its
        // translation: three tenses of seven forms make 21, plus the infinitives.
        EXPECT_EQ(forms.filter(QStringLiteral(" = ")).size(), 1 + 21) << row.name; // the infinitives' line and 21 forms
    }
}

TEST_F(TapToTranslate, AButtonWithoutAVerbOpensAnInvisibleConjugationTooltip)
{
    QuestionExercise &screen = place();
    screen.lay(QStringLiteral("hola"));
    kit::Button *hola = screen.word(QStringLiteral("hola"));
    // The tag is the position looked up among the words. The sentence has one word, so only 0
    // would find something.
    hola->setTag(7); // past the words laid
    screen.showConjugationTooltip(hola);
    // The same wait brings the other tooltips to full opacity, so an alpha of 0 here is not a fade
    // caught too early.
    clock_.advance(0.4);
    ASSERT_TRUE(screen.translationsTooltipBackground());
    EXPECT_EQ(screen.translationsTooltipBackground()->alpha(), 0);
}

// Adds the device as a parameter to the same fixture. Three devices and five scenes make fifteen
// images.
class TapToTranslateShots : public TapToTranslate, public ::testing::WithParamInterface<kit::Device::Class> {};

TEST_P(TapToTranslateShots, QuestionsAndTooltips)
{
    const kit::Device::Class device = GetParam();
    struct Scene
    {
        const char *name;
        qint64 target;
        QString sentence;
        bool phonetic;
        const char *open; // the word whose tooltip opens, if any
    };
    const Scene scenes[] = {
        {"spanish", LanguageTable::kSpanish, QStringLiteral("¿Dónde está la estación de tren?"), false, nullptr},
        {"arabic", LanguageTable::kArabic, QStringLiteral("أين محطة القطار؟"), false, nullptr},
        {"korean_phonetic", LanguageTable::kKorean, QStringLiteral("urineun meogeoyo"), true, nullptr},
        {"dictionary_tooltip", LanguageTable::kSpanish, QStringLiteral("¿Dónde está la estación de tren?"), false, "estación"},
        {"conjugation_tooltip", LanguageTable::kSpanish, QStringLiteral("Nosotros comemos pan."), false, "comemos"},
    };
    for (const Scene &scene : scenes) {
        MultiLang::setTargetLanguage(scene.target);
        UserManager::sharedManager().createProfileWithTargetLanguage(scene.target, 1);
        ControllerManager::setPhonetic(scene.phonetic);
        QuestionExercise &screen = place(device);
        screen.view()->setBackgroundColor(QColor(46, 92, 197));
        // The label is fitted to the device before laying, because the buttons take their lines
        // from its width.
        screen.question->setFrame(QRectF(10, 60, placed_.container->view()->bounds().width() - 20, 80));
        screen.lay(scene.sentence);
        if (scene.open) {
            // One entry for each of the six words of the Spanish question, in order, so "estación"
            // with tag 3 gets "station" and "stop".
            screen.setLessonDictionaryWords(QList<LessonDictionaryWord>{entry({QStringLiteral("where")}), entry({QStringLiteral("is")}),
                                                                        entry({QStringLiteral("the")}),
                                                                        entry({QStringLiteral("station"), QStringLiteral("stop")}),
                                                                        entry({QStringLiteral("of")}), entry({QStringLiteral("train")})});
            screen.layAgain();
            // The word is stored as UTF-8 bytes; read as Latin-1, the accented letter in
            // "estación" would not match the button's title.
            screen.word(QString::fromUtf8(scene.open))->sendActionsForControlEvents(kit::Control::TouchUpInside);
        }
        // Long enough for the tooltip to finish fading in before the picture is taken.
        clock_.advance(1);
        // The scene and device names form the file name, so no picture of the run overwrites
        // another. The check covers only that the image could be saved, not what it shows.
        EXPECT_TRUE(placed_.window->renderImage().save(screenshotPath(QStringLiteral("translate_%1_%2").arg(QLatin1String(scene.name), kit::Device::name(device)))));
        ControllerManager::setPhonetic(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TapToTranslateShots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad), deviceName);
