// The two language drop-downs as a child of a bare host: the offered languages and their names,
// the language chosen on one side disabled on the other (the two Englishes as one), the switch the
// moment a language is chosen, the lists' interplay, a host's disabled target button and the
// empty target button's pulse.

#include "LanguageChoiceTestSupport.h"

#include "periodic/PeriodicLessonController.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

#include <QTransform>

using namespace languagechoice;

namespace {

// Drives the pair of language drop-downs through taps and virtual time, with a bare host standing
// where a settings page would be. open() makes the controller a child of that host, openList() and
// choose() act for the learner, and the tests then read the buttons, the lists, MultiLang, the
// user database and the delegate's record of events. The current languages live in MultiLang,
// outside the controller, so a test that wants another pair sets it before open(). Openings,
// closings and the pulse are seen by moving clock_ forward, which makes the order of taps and
// advances part of each test.
class LanguageDropdowns : public LanguageChoiceTest
{
protected:
    // The drop-downs under a 44-point band of the host, as the hosts lay them out.
    void open(bool autoselect = true, bool disabledTarget = false, Device device = Device::Phone)
    {
        // Comes first because host_ is used from the next line on, both as the controller's
        // constructor argument and as its parent.
        openWindow(device);
        languages_ = std::make_shared<LanguageSettingsViewController>(host_.get());
        // The delegate and both flags are in place before the controller's view is first asked for
        // below, so the drop-downs come up already in the wanted mode.
        languages_->setDelegate(&delegate_);
        languages_->setAutoselectTargetLanguage(autoselect);
        languages_->setDisabledTargetLanguage(disabledTarget);
        host_->addChildViewController(languages_);
        const QRectF bounds = host_->view()->bounds();
        // The height loses the same 44 points that the top gains, so the bottom edges of child and
        // host meet: in a host 480 high the child runs from 44 to 480 and is 436 high.
        languages_->view()->setFrame(QRectF(0, 44, bounds.width(), bounds.height() - 44));
        host_->view()->addSubview(languages_->view());
        // Last of the containment steps, in the order UIKit asks for: child added, its view added,
        // then the move announced.
        languages_->didMoveToParentViewController(host_.get());
        clock_.advance(0.1);
    }
    void TearDown() override
    {
        // Let go before the base class takes the host down, since the controller was built with a
        // raw pointer to that host.
        languages_.reset();
        LanguageChoiceTest::TearDown();
    }
    AKLookups *motherButton() const { return languages_->motherLanguageDropdownButton(); }
    AKLookups *targetButton() const { return languages_->targetLanguageDropdownButton(); }
    AKLookupsListViewController *motherList() const { return languages_->motherLanguageDropdownList(); }
    AKLookupsListViewController *targetList() const { return languages_->targetLanguageDropdownList(); }
    // Half a second of virtual time follows the tap, so callers find the list open. On a target
    // button that is disabled the tap would have no such effect.
    void openList(AKLookups *button)
    {
        driver_->tap(button);
        clock_.advance(0.5);
    }

    // Declared before languages_ so that it is destroyed after it: the controller is handed this
    // object's plain address.
    RecordingDelegate delegate_;
    std::shared_ptr<LanguageSettingsViewController> languages_;
};

TEST_F(LanguageDropdowns, OfferTheLanguagesOfEachSideNamedAsEachSideNamesThem)
{
    ASSERT_NO_FATAL_FAILURE(open());
    QList<qint64> mothers, targets;
    for (const AKLookupsItem &item : languages_->motherLanguageItems())
        mothers << item->lookupId();
    for (const AKLookupsItem &item : languages_->targetLanguageItems())
        targets << item->lookupId();
    // Whole lists are compared, so the order of the rows counts as well as which languages they
    // hold.
    EXPECT_EQ(mothers, *MultiLang::getMotherLanguageIds());
    EXPECT_EQ(targets, *MultiLang::getTargetLanguageIds());
    for (const int id : {6, 19, 26, 32})
        EXPECT_FALSE(mothers.contains(id)) << id;
    // The same ids as on the mother side but for 19, which is checked there alone.
    for (const int id : {6, 26, 32})
        EXPECT_FALSE(targets.contains(id)) << id;

    // Mother languages by their own names, target languages in the mother language.
    const auto german = [](const QList<AKLookupsItem> &items) {
        // Gives the title of the German row, or an empty string when there is none, so a missing
        // row shows up as a failed comparison below.
        for (const AKLookupsItem &item : items)
            if (item->lookupId() == LanguageTable::kGerman)
                return item->lookupTitle();
        return QString();
    };
    EXPECT_EQ(german(languages_->motherLanguageItems()), QStringLiteral("Deutsch"));
    EXPECT_EQ(german(languages_->targetLanguageItems()), languageName(LanguageTable::kGerman, LanguageTable::kEnglish));
    // Keeps the two expectations above apart: if both ways of naming German gave "Deutsch", they
    // could not tell the mother side's rule from the target side's.
    EXPECT_NE(languageName(LanguageTable::kGerman, LanguageTable::kEnglish), QStringLiteral("Deutsch"));

    // No language was set in this test, so English and German are the pair the fixture starts
    // with. Other tests here count on it, for example when they expect a cancelled choice to leave
    // English in place.
    EXPECT_EQ(motherButton()->currentTitle(), QStringLiteral("English"));
    EXPECT_EQ(targetButton()->currentTitle(), languageName(LanguageTable::kGerman, LanguageTable::kEnglish));
    EXPECT_EQ(languages_->selectedMotherLanguage(), LanguageTable::kEnglish);
    EXPECT_EQ(languages_->selectedTargetLanguage(), LanguageTable::kGerman);
    EXPECT_EQ(languages_->motherLanguageHeaderLabel()->text(), text("I_SPEAK"));
    EXPECT_EQ(languages_->targetLanguageHeaderLabel()->text(), text("I_LEARN"));
}

// Which rows of the other side's list are greyed out after a choice on one side.
struct DisablingCase
{
    // Ends up in the test's name through the lambda of the instantiation, so it must be unique and
    // made of letters, digits and underscores.
    const char *name;
    int mother;                 // current mother language
    int target;                 // current target language
    bool inTargetList;          // look at the target list (else the mother list)
    // Ids that must have a row and have it greyed. A language without a row fails the case instead
    // of passing as disabled.
    QList<int> disabled;
    QList<int> enabled;
};

class Disabling : public LanguageDropdowns, public ::testing::WithParamInterface<DisablingCase>
{
};

TEST_P(Disabling, GreysTheOtherSidesChoiceWithBothEnglishesAsOne)
{
    const DisablingCase &row = GetParam();
    // Both languages are set before the controller exists, so the greying comes from how the lists
    // are first built and not from a switch made while they are on screen.
    MultiLang::setMotherLanguage(row.mother);
    MultiLang::setTargetLanguage(row.target);
    ASSERT_NO_FATAL_FAILURE(open());
    AKLookupsListViewController *list = row.inTargetList ? targetList() : motherList();
    // The rows are looked up once their list is open, on the side the case asks about.
    ASSERT_NO_FATAL_FAILURE(openList(row.inTargetList ? targetButton() : motherButton()));
    for (const int id : row.disabled) {
        // rowOf() may come back empty, so the assertion has to stop the test before the cell is
        // used. The streamed id tells which language of the case failed.
        const std::unique_ptr<DropdownCell> cell = rowOf(list, id);
        ASSERT_TRUE(cell) << id;
        EXPECT_TRUE(cell->isDisabled()) << id;
    }
    for (const int id : row.enabled) {
        const std::unique_ptr<DropdownCell> cell = rowOf(list, id);
        ASSERT_TRUE(cell) << id;
        EXPECT_FALSE(cell->isDisabled()) << id;
    }
}

// In the first case the mother language is English and the target list is examined: both Englishes
// are greyed, while German, the current target, stays open to choice. In the third the learner of
// American English finds English greyed on the mother side, though the two ids differ. That case
// doesn't list American English itself, which has no row among the mother languages.
INSTANTIATE_TEST_SUITE_P(
    LanguageDropdowns, Disabling,
    ::testing::Values(DisablingCase{"EnglishSpeakerCannotLearnEitherEnglish", LanguageTable::kEnglish, LanguageTable::kGerman, true, {LanguageTable::kEnglish, LanguageTable::kAmericanEnglish}, {LanguageTable::kGerman, LanguageTable::kSpanish}},
                      DisablingCase{"GermanSpeakerCanLearnBothEnglishes", LanguageTable::kGerman, LanguageTable::kEnglish, true, {LanguageTable::kGerman}, {LanguageTable::kEnglish, LanguageTable::kAmericanEnglish, LanguageTable::kSpanish}},
                      DisablingCase{"AmericanEnglishLearnerCannotSpeakEnglish", LanguageTable::kGerman, LanguageTable::kAmericanEnglish, false, {LanguageTable::kEnglish}, {LanguageTable::kGerman, LanguageTable::kSpanish}},
                      DisablingCase{"SpanishLearnerCanSpeakEnglish", LanguageTable::kEnglish, LanguageTable::kSpanish, false, {LanguageTable::kSpanish}, {LanguageTable::kEnglish, LanguageTable::kGerman}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguageDropdowns, ChoosingATargetSwitchesTheCourseAtOnceAndGreysItOnTheMotherSide)
{
    // The stored lessons of the former language, and a completion record that must stay.
    PeriodicLessonController::checkForTableUpdates();
    // The inserts are asserted because the test later expects the lesson tables to be empty. Had a
    // row not gone in, that expectation would hold without the switch having removed anything.
    ASSERT_GT(ZivSQLiteHelper::executeInsert({QStringLiteral("INSERT INTO daily_lesson (object_id, database_id, date) VALUES (?, ?, ?)"),
                                              {QStringLiteral("2026-3-2"), 7, QStringLiteral("2026-3-2")}}),
              0);
    ASSERT_GT(ZivSQLiteHelper::executeInsert({QStringLiteral("INSERT INTO weekly_lesson (object_id, database_id, date) VALUES (?, ?, ?)"),
                                              {QStringLiteral("2026-10"), 8, QStringLiteral("2026-10")}}),
              0);
    ASSERT_GT(ZivSQLiteHelper::executeInsert({QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date) VALUES (?, ?)"),
                                              {LanguageTable::kGerman, QStringLiteral("2026-3-1")}}),
              0);
    const QString frenchEstimates = QStringLiteral("SELECT * FROM time_spent_estimate WHERE target_language_id = 5");
    // Empty before the choice, so the rows found afterwards can be put down to the switch.
    ASSERT_TRUE(user(frenchEstimates).isEmpty());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(openList(targetButton()));
    ASSERT_TRUE(isShown(targetList()));
    // From here to the next clock advance the expectations describe the state right after the
    // choice, before the half second in which the list closes.
    choose(targetList(), LanguageTable::kFrench);

    // At the moment of the choice, before any host closes.
    EXPECT_EQ(MultiLang::getTargetLanguage(), LanguageTable::kFrench);
    EXPECT_TRUE(user(QStringLiteral("SELECT * FROM daily_lesson")).isEmpty());
    EXPECT_TRUE(user(QStringLiteral("SELECT * FROM weekly_lesson")).isEmpty());
    // The German completion row inserted above: the switch empties the two lesson tables but
    // leaves this one alone.
    EXPECT_EQ(user(QStringLiteral("SELECT * FROM daily_lessons_completed")).size(), 1);
    EXPECT_FALSE(user(frenchEstimates).isEmpty()) << "default estimates";
    EXPECT_FALSE(Profile::getObjectByLanguage(LanguageTable::kFrench)) << "the host makes the profile";
    EXPECT_EQ(languages_->selectedTargetLanguage(), LanguageTable::kFrench);
    EXPECT_EQ(targetButton()->currentTitle(), languageName(LanguageTable::kFrench, LanguageTable::kEnglish));

    clock_.advance(0.5);
    EXPECT_FALSE(isShown(targetList()));
    EXPECT_FALSE(targetButton()->isLookupOpened()) << "the arrow turned back";
    // An entry holds the event, the drop-down's number (1 is the target side, 0 the mother side)
    // and, for didClose, whether a language is selected at that point.
    EXPECT_EQ(delegate_.events, QStringList({"willOpen 1", "willClose 1", "didClose 1 item"}));
    // Asserted first, because the next line reads through the item.
    ASSERT_TRUE(languages_->motherLanguageDropdownList()->disabledItem());
    EXPECT_EQ(motherList()->disabledItem()->lookupId(), LanguageTable::kFrench);
}

TEST_F(LanguageDropdowns, ANewMotherLanguageRenamesTheTargetLanguagesAndKeepsTheTarget)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(openList(motherButton()));
    choose(motherList(), LanguageTable::kSpanish);
    EXPECT_EQ(MultiLang::getMotherLanguage(), LanguageTable::kSpanish);
    EXPECT_EQ(MultiLang::getTargetLanguage(), LanguageTable::kGerman);
    clock_.advance(0.5);

    EXPECT_EQ(languages_->selectedTargetLanguage(), LanguageTable::kGerman);
    // The target is still German, but its button now names it in Spanish: a new mother language
    // has to refresh the other side's titles without touching its selection.
    EXPECT_EQ(targetButton()->currentTitle(), languageName(LanguageTable::kGerman, LanguageTable::kSpanish));
    // Without this difference the title check above would also pass if nothing had been renamed.
    EXPECT_NE(languageName(LanguageTable::kGerman, LanguageTable::kSpanish), languageName(LanguageTable::kGerman, LanguageTable::kEnglish));
    // Goes through the whole list, so a single row still named in English fails, with its id in
    // the message.
    for (const AKLookupsItem &item : languages_->targetLanguageItems())
        EXPECT_EQ(item->lookupTitle(), languageName(item->lookupId(), LanguageTable::kSpanish)) << item->lookupId();
    EXPECT_EQ(languages_->motherLanguageHeaderLabel()->text(), text("I_SPEAK", LanguageTable::kSpanish));
    EXPECT_EQ(languages_->targetLanguageHeaderLabel()->text(), text("I_LEARN", LanguageTable::kSpanish));
    EXPECT_EQ(motherButton()->currentTitle(), QStringLiteral("Español"));
    // The greyed row on the target side follows the new mother language.
    EXPECT_EQ(targetList()->disabledItem()->lookupId(), LanguageTable::kSpanish);
    EXPECT_EQ(delegate_.events, QStringList({"willOpen 0", "willClose 0", "didClose 0 item"}));
}

TEST_F(LanguageDropdowns, OpeningTheMotherListClosesTheTargetListFirst)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(openList(targetButton()));
    ASSERT_TRUE(targetButton()->isLookupOpened());
    // Opened through the button's own method, so the test doesn't depend on what a tap does while
    // the other list is open.
    motherButton()->openLookup();
    clock_.advance(0.5);

    EXPECT_FALSE(isShown(targetList()));
    EXPECT_TRUE(isShown(motherList()));
    EXPECT_FALSE(targetButton()->isLookupOpened());
    EXPECT_TRUE(motherButton()->isLookupOpened());
    EXPECT_EQ(languages_->currentDropdown(), kMotherDropdown);
    // The target block stays faded out under the mother list.
    EXPECT_EQ(targetButton()->alpha(), 0.0);
    EXPECT_EQ(languages_->targetLanguageHeaderLabel()->alpha(), 0.0);
    // "willOpen 0" comes before "didClose 1 item": the mother list starts to open while the target
    // list is still closing. The target side closes with "item" though nothing was picked, since
    // German stays selected.
    EXPECT_EQ(delegate_.events, QStringList({"willOpen 1", "willClose 1", "willOpen 0", "didClose 1 item"}));

    // An outside tap cancels: the block comes back and the arrow turns back.
    driver_->tap(QPointF(5, host_->view()->bounds().height() - 5));
    // Time for the cancelled list to close and the target block to fade back in before its alpha
    // is read.
    clock_.advance(0.5);
    EXPECT_FALSE(isShown(motherList()));
    EXPECT_FALSE(motherButton()->isLookupOpened());
    EXPECT_EQ(targetButton()->alpha(), 1.0);
    EXPECT_EQ(MultiLang::getMotherLanguage(), LanguageTable::kEnglish);
}

TEST_F(LanguageDropdowns, ADisabledTargetShowsTheLanguageWithoutArrowAndNeverOpens)
{
    ASSERT_NO_FATAL_FAILURE(open(true, true));
    EXPECT_EQ(targetButton()->currentTitle(), languageName(LanguageTable::kGerman, LanguageTable::kEnglish));
    EXPECT_TRUE(targetButton()->arrowIndicator()->isHidden());
    EXPECT_FALSE(motherButton()->arrowIndicator()->isHidden());
    driver_->tap(targetButton());
    clock_.advance(0.5);
    EXPECT_FALSE(isShown(targetList()));
    EXPECT_FALSE(targetButton()->isLookupOpened());
    // Not even a willOpen was reported, so the tap was refused before any opening began.
    EXPECT_TRUE(delegate_.events.isEmpty());
}

TEST_F(LanguageDropdowns, AnEmptyTargetAsksForAChoiceAndPulsesFromThreeSecondsUntilItsListOpens)
{
    // With autoselection off the target side starts empty, although MultiLang does have a current
    // target language.
    ASSERT_NO_FATAL_FAILURE(open(false));
    EXPECT_FALSE(languages_->dropdownHasSelectedItem(kTargetDropdown));
    EXPECT_TRUE(languages_->dropdownHasSelectedItem(kMotherDropdown));
    // There is no drop-down with the number 2, and the answer for it is a plain false.
    EXPECT_FALSE(languages_->dropdownHasSelectedItem(2));
    EXPECT_EQ(targetButton()->currentTitle(), text("SHOP_IAP_SELECT"));

    kit::Layer *title = targetButton()->titleLabel()->layer();
    // Reads the horizontal scale from the presentation layer, that is, the size as drawn in the
    // middle of an animation, where 1.0 is the resting size.
    const auto scale = [title] { return title->presentation().transform.m11(); };
    // open() has already used 0.1 s, so this check falls at 3.0 s after the drop-downs went up,
    // and the next one, 0.3 s later, at 3.3 s, with the pulse under way.
    clock_.advance(2.9);
    EXPECT_EQ(scale(), 1.0) << "still waiting";
    clock_.advance(0.3);
    EXPECT_GT(scale(), 1.0);
    EXPECT_LE(scale(), LanguageSettingsViewController::kPulseScale);
    clock_.advance(10);
    EXPECT_FALSE(title->animationKeys().isEmpty()) << "repeats";

    ASSERT_NO_FATAL_FAILURE(openList(targetButton()));
    EXPECT_TRUE(title->animationKeys().isEmpty());
    // Both transforms must be back to identity. The first is what is drawn, the second the layer's
    // own value, which would keep the title enlarged even with the animation gone.
    EXPECT_EQ(title->presentation().transform, QTransform());
    EXPECT_EQ(title->transform(), QTransform()) << "not left enlarged";

    // Closing without a choice keeps asking.
    driver_->tap(targetButton());
    clock_.advance(0.5);
    EXPECT_EQ(targetButton()->currentTitle(), text("SHOP_IAP_SELECT"));
    // "empty" in place of "item": the list was closed by a second tap on its button and the target
    // side still has no selection.
    EXPECT_EQ(delegate_.events.last(), QStringLiteral("didClose 1 empty"));
}

TEST_F(LanguageDropdowns, ACurrentLanguageTheListDoesNotOfferLeavesItsButtonAsking)
{
    // American English is learnt, never spoken: as a mother language it has no row.
    MultiLang::setMotherLanguage(LanguageTable::kAmericanEnglish);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(languages_->dropdownHasSelectedItem(kMotherDropdown));
    EXPECT_EQ(motherButton()->currentTitle(), text("SHOP_IAP_SELECT"));
    ASSERT_NO_FATAL_FAILURE(openList(motherButton()));
    // The empty selection doesn't block the list, so the learner can still pick a language that is
    // offered.
    EXPECT_TRUE(isShown(motherList()));
}

} // namespace
