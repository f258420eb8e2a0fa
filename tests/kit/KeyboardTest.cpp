// The on-screen keyboard's keys: what tapping them types into a text field or a text view (through
// the input's delegate and edit events), Korean syllables composed as typed, shift, the pages, the
// globe key and the installed layouts, the traits that ask for Latin letters or digits, keys lit by
// the computer's keyboard, the pop-up above a pressed key, and the keys' places on every device.
#include "support/KeyboardPicture.h"
#include "support/Screenshots.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/text/Font.h"
#include "kit/text/Keyboard.h"
#include "kit/text/KeyboardView.h"
#include "kit/text/TextField.h"
#include "kit/text/TextView.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Records each change the field was asked about; refuses a text longer than `maxLength` when set.
class KeyTapsDelegate : public kit::TextFieldDelegate
{
public:
    // Answers from its own copy of the text, not the field's: it makes the edit there, agrees when
    // the result fits, and only then keeps it. The copy starts empty and follows agreed edits
    // alone, so text set on the field by other means would leave the two out of step.
    bool shouldChangeCharactersInRange(kit::TextField &, int location, int length, const QString &replacement) override
    {
        // Recorded before the limit is checked, so refused changes are listed too. The replacement
        // is filled in last because a later arg() would take a "%1" inside it for a place marker.
        changes << QStringLiteral("%1,%2:%3").arg(location).arg(length).arg(replacement);
        // replace() edits in place, hence the copy: `accepted` must stay as it was if the change
        // is refused.
        const QString next = QString(accepted).replace(location, length, replacement);
        // A negative limit means none. The size is in UTF-16 units, and a composed syllable is
        // one: with a limit of 1, 간 passes and 가나 (2) is refused.
        if (maxLength >= 0 && next.size() > maxLength)
            return false;
        accepted = next;
        return true;
    }
    bool textFieldShouldReturn(kit::TextField &) override
    {
        calls << QStringLiteral("shouldReturn");
        return allowReturn;
    }

    QStringList changes;
    QStringList calls;
    QString accepted; // the field's text as the changes agreed to made it
    qsizetype maxLength = -1;
    bool allowReturn = true;
};

// A phone window with one empty field whose edits go to `delegate`. Tests tap the field to bring
// up the keyboard, then name keys to tapKeys, which finds each on the page shown and taps its
// centre through the driver.
class OnScreenKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        root->setBackgroundColor(QColor(0x20, 0x40, 0x80));
        window.setRootView(root);
        field = new kit::TextField(QRectF(20, 40, 280, 34));
        field->setBackgroundColor(Qt::white);
        field->setDelegate(&delegate);
        root->addSubview(field);
    }

    // Asked for at each use instead of being kept, as it can be null while no keyboard is up; both
    // helpers below check for that.
    static kit::KeyboardView *keys() { return kit::Keyboard::shared().view(); }
    // The centre of the named key of the page shown, in the window.
    static QPointF keyCentre(const QString &name)
    {
        const QRectF frame = keys() ? keys()->keyFrame(name) : QRectF();
        // A key missing from the page gives a point outside the window, so a comparison with it
        // fails instead of passing on a stray position.
        return frame.isNull() ? QPointF(-1, -1) : keys()->convertRect(frame, nullptr).center();
    }
    // The assertions return from this function only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on after a missing key.
    void tapKeys(const QStringList &names)
    {
        // Each key is looked up just before its tap, since the one before may have changed the
        // page: after "shift" the letter's key is named "H", not "h".
        for (const QString &name : names) {
            ASSERT_TRUE(keys()) << "the keyboard is up";
            ASSERT_FALSE(keys()->keyFrame(name).isNull()) << "no key " << qPrintable(name);
            driver.tap(keyCentre(name));
        }
    }

    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // window and outlasts it, and the driver is handed a window that already exists.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::View *root = nullptr;
    kit::TextField *field = nullptr;
    KeyTapsDelegate delegate;
};

TEST_F(OnScreenKeys, KoreanJamoComposeSyllablesThroughTheFieldsDelegate)
{
    // Set before the field is tapped, so that the keyboard opens on the first of the list.
    kit::Keyboard::shared().setInstalledLayouts({QStringLiteral("ko"), QStringLiteral("en")});
    driver.tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_EQ(keys()->layout().language, QStringLiteral("ko"));
    int changed = 0;
    field->addTarget(nullptr, [&](kit::Control *) { ++changed; }, kit::Control::EditingChanged);

    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("ㅎ"), QStringLiteral("ㅏ"), QStringLiteral("ㄴ")}));
    EXPECT_EQ(field->text(), QStringLiteral("한"));
    // Each jamo is one edit the delegate agreed to: the syllable being composed is replaced.
    EXPECT_EQ(delegate.changes, (QStringList{"0,0:ㅎ", "0,1:하", "0,1:한"}));
    EXPECT_EQ(changed, 3);
    EXPECT_TRUE(field->isFirstResponder()) << "tapping keys leaves the field editing";

    // The vowel takes the final ㄴ away from 한 to begin a new syllable: 한 + ㅏ becomes 하 and 나. The
    // delegate sees that as one edit, one character replaced by two.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("ㅏ")}));
    EXPECT_EQ(field->text(), QStringLiteral("하나"));
    // Delete undoes the last jamo of the syllable being composed, so 나 goes back to ㄴ and 하 is
    // untouched.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("delete")}));
    EXPECT_EQ(field->text(), QStringLiteral("하ㄴ"));
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("delete")}));
    EXPECT_EQ(field->text(), QStringLiteral("하"));
    // The syllable before was finished: delete takes it whole.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("delete")}));
    EXPECT_EQ(field->text(), QString());
    // The first three changes were checked above. These are the vowel that split 한, then the three
    // deletes: 나 cut to ㄴ at position 1, that ㄴ removed, and 하 removed whole at position 0.
    EXPECT_EQ(delegate.changes.mid(3), (QStringList{"0,1:하나", "1,1:ㄴ", "1,1:", "0,1:"}));
}

TEST_F(OnScreenKeys, ASyllableTheFieldRefusesLeavesItsTextAsItWas)
{
    kit::Keyboard::shared().setInstalledLayouts({QStringLiteral("ko"), QStringLiteral("en")});
    // ㄱ, 가 and 간 are each one character long, so a limit of 1 lets a whole syllable grow in place
    // and refuses only the start of a second.
    delegate.maxLength = 1;
    driver.tap(field);
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("ㄱ"), QStringLiteral("ㅏ"), QStringLiteral("ㄴ")}));
    ASSERT_EQ(field->text(), QStringLiteral("간"));
    // 가나 is one character too many; the next consonant must not take 간's place either.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("ㅏ"), QStringLiteral("ㄱ")}));
    EXPECT_EQ(field->text(), QStringLiteral("간"));
}

TEST_F(OnScreenKeys, LatinKeysTypeShiftCapitalisesOnceAndReturnEndsEditing)
{
    QStringList events;
    field->addTarget(nullptr, [&](kit::Control *) { events << QStringLiteral("exit"); }, kit::Control::EditingDidEndOnExit);
    field->addTarget(nullptr, [&](kit::Control *) { events << QStringLiteral("end"); }, kit::Control::EditingDidEnd);
    // No layouts are installed here, so the test relies on the keyboard having English alone, as
    // the next two checks confirm.
    driver.tap(field);
    ASSERT_EQ(keys()->layout().language, QStringLiteral("en"));
    EXPECT_TRUE(keys()->keyFrame(QStringLiteral("globe")).isNull()) << "one layout: no globe key";

    // The shifted page names its keys by their capitals, hence "H"; the "i" that follows is found
    // only if shift has gone off again.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("shift"), QStringLiteral("H")}));
    EXPECT_FALSE(keys()->isShifted()) << "shift holds for one letter";
    // "pages" turns to the numbers, where "delete", "space" and later "return" are found too, so
    // nothing turns back to the letters. The 1 goes in at position 2 and out again, and the space
    // takes its place.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("i"), QStringLiteral("pages"), QStringLiteral("1"), QStringLiteral("delete"),
                                     QStringLiteral("space")}));
    EXPECT_EQ(field->text(), QStringLiteral("Hi "));
    EXPECT_EQ(delegate.changes, (QStringList{"0,0:H", "1,0:i", "2,0:1", "2,1:", "2,0: "}));
    // Checked before return is tapped, so both events found afterwards come from that key.
    EXPECT_TRUE(events.isEmpty());

    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("return")}));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("shouldReturn")});
    // The order matters as well as the events: the exit is reported before the end of editing.
    EXPECT_EQ(events, (QStringList{"exit", "end"}));
    EXPECT_FALSE(field->isFirstResponder());
    // Moves the virtual time past the keyboard's leaving; the test itself waits for nothing.
    clock.advance(0.5);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Hi "));
}

// Records the replacements a text view was asked about.
class KeyTapsTextViewDelegate : public kit::TextViewDelegate
{
public:
    // Agrees to everything and keeps only the replacement, so a deletion shows up as an empty
    // string.
    bool shouldChangeTextInRange(kit::TextView &, int, int, const QString &replacement) override
    {
        replacements << replacement;
        return true;
    }
    QStringList replacements;
};

TEST_F(OnScreenKeys, ATextViewComposesTooAndReturnTypesALineBreakItsDelegateSees)
{
    kit::Keyboard::shared().setInstalledLayouts({QStringLiteral("ko"), QStringLiteral("en")});
    auto *notes = new kit::TextView(QRectF(20, 100, 280, 120));
    root->addSubview(notes);
    KeyTapsTextViewDelegate notesDelegate;
    notes->setDelegate(&notesDelegate);
    driver.tap(notes);
    ASSERT_TRUE(notes->isFirstResponder());
    // Return closes 한, so the ㄱ after it starts a syllable of its own on the new line. With that ㄱ
    // deleted, ㄴ must start afresh too, joining neither it nor 한.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("ㅎ"), QStringLiteral("ㅏ"), QStringLiteral("ㄴ"), QStringLiteral("return"),
                                     QStringLiteral("ㄱ"), QStringLiteral("delete"), QStringLiteral("ㄴ")}));
    EXPECT_EQ(notes->text(), QStringLiteral("한\nㄴ"));
    // Delete takes the jamo being composed, then the line break before it.
    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("delete"), QStringLiteral("delete")}));
    EXPECT_EQ(notes->text(), QStringLiteral("한"));
    // Of the three empty replacements, the first is the ㄱ deleted; the last two are the ㄴ and the
    // line break.
    EXPECT_EQ(notesDelegate.replacements, (QStringList{"ㅎ", "하", "한", "\n", "ㄱ", "", "ㄴ", "", ""}));
    EXPECT_TRUE(notes->isFirstResponder());
    // The delegate is a local that goes at the end of this test, while the view stays in the
    // fixture's window, so the view must let go of it first.
    notes->setDelegate(nullptr);
}

// A key of the computer's keyboard pressed in the field, and the on-screen key it lights.
struct ComputerKeyCase
{
    const char *name;
    const char *layout;
    // 0 stands for a press that carries no key code: only its text can tell which key to light.
    int key;
    Qt::KeyboardModifiers modifiers;
    const char16_t *text;
    const char16_t *lit; // the key's name; empty: none lights
};

// Takes WithParamInterface and not TestWithParam, which is itself a Test and would give the class
// that base twice through OnScreenKeys.
class ComputerKeys : public OnScreenKeys, public ::testing::WithParamInterface<ComputerKeyCase> {};

TEST_P(ComputerKeys, LightTheKeyInTheirPlaceWhileDownAndStillType)
{
    const ComputerKeyCase &row = GetParam();
    kit::Keyboard::shared().setInstalledLayouts({QString::fromLatin1(row.layout), QStringLiteral("en")});
    delegate.allowReturn = false; // the field stays in editing through the return key
    driver.tap(field);
    ASSERT_TRUE(keys());
    const QString lit = QString::fromUtf16(row.lit);
    const QString text = QString::fromUtf16(row.text);
    // A deep copy of the keyboard with no key lit, to compare with both later pictures.
    const QImage before = window.renderImage().copy();
    // Where no label is drawn on the lit key's cap.
    const QRect cap = keyboardpicture::pixelsOf(keys()->convertRect(keys()->keyFrame(lit), nullptr), kit::Window::scale());
    // An eighth of the cap's width and 2 pixels in, 3 pixels down: on a cap 64 pixels wide, 10
    // across. Where no key is to light the point means nothing, and both checks that read it are
    // skipped.
    const QPoint probe(cap.left() + cap.width() / 8 + 2, cap.top() + 3);

    // Sent to the line edit inside the field, where the computer's keys arrive. sendEvent()
    // delivers before it returns and leaves the event with its caller, so it can live on the stack
    // and the result be checked at once.
    QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers, text);
    QCoreApplication::sendEvent(field->lineEdit(), &press);
    EXPECT_EQ(keys()->highlightedKey(), lit);
    if (!lit.isEmpty()) {
        EXPECT_NE(window.renderImage().pixelColor(probe), before.pixelColor(probe)) << "the cap lights";
    }
    // Passes over keys without text and the "\r" of return. What is expected is the event's own
    // text, not the lit key's name: G over the Korean layout lights ㅎ but types g.
    if (!text.isEmpty() && text[0].isPrint()) {
        EXPECT_EQ(field->text(), text) << "the key still types into the field";
    }

    QKeyEvent release(QEvent::KeyRelease, row.key, row.modifiers, text);
    QCoreApplication::sendEvent(field->lineEdit(), &release);
    EXPECT_EQ(keys()->highlightedKey(), QString());
    if (!lit.isEmpty()) {
        EXPECT_EQ(window.renderImage().pixelColor(probe), before.pixelColor(probe));
    }
    EXPECT_TRUE(field->isFirstResponder());
}

// Letters light by place: G lights ㅎ in Korean, and H lights ا in Arabic. A capital lights "a"
// because the page shown is not shifted. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ComputerKeys, ::testing::Values(
    ComputerKeyCase{"latin_letter", "en", Qt::Key_A, Qt::NoModifier, u"a", u"a"},
    ComputerKeyCase{"capital_lights_its_letter", "en", Qt::Key_A, Qt::ShiftModifier, u"A", u"a"},
    ComputerKeyCase{"digit_has_no_key_on_the_letters_page", "en", Qt::Key_1, Qt::NoModifier, u"1", u""},
    ComputerKeyCase{"korean_jamo_in_the_same_place", "ko", Qt::Key_G, Qt::NoModifier, u"g", u"ㅎ"},
    ComputerKeyCase{"arabic_letter_in_the_same_place", "ar", Qt::Key_H, Qt::NoModifier, u"h", u"ا"},
    ComputerKeyCase{"arabic_letter_typed_by_an_arabic_desktop", "ar", 0, Qt::NoModifier, u"ب", u"ب"},
    ComputerKeyCase{"backspace", "en", Qt::Key_Backspace, Qt::NoModifier, u"", u"delete"},
    ComputerKeyCase{"return", "ko", Qt::Key_Return, Qt::NoModifier, u"\r", u"return"},
    ComputerKeyCase{"space", "ar", Qt::Key_Space, Qt::NoModifier, u" ", u"space"},
    ComputerKeyCase{"shift", "en", Qt::Key_Shift, Qt::ShiftModifier, u"", u"shift"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(OnScreenKeys, TheGlobeKeyMovesThroughTheInstalledLayoutsAndTheKeyboardOpensOnTheLastChosen)
{
    kit::Keyboard &keyboard = kit::Keyboard::shared();
    keyboard.setInstalledLayouts({QStringLiteral("ar"), QStringLiteral("en")});
    auto *second = new kit::TextField(QRectF(20, 90, 280, 34));
    root->addSubview(second);
    driver.tap(field);
    clock.advance(0.5);
    ASSERT_EQ(keys()->layout().language, QStringLiteral("ar"));
    // Counted from here, with the keyboard already up, so its opening is not among them.
    int notifications = 0;
    QObject owner;
    for (const QString &name : {kit::Keyboard::WillShowNotification, kit::Keyboard::WillHideNotification})
        kit::NotificationCenter::defaultCenter().addObserver(&owner, name, [&](const kit::Notification &) { ++notifications; });
    const QRectF frame = keyboard.frame();

    ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("globe")}));
    EXPECT_EQ(keys()->layout().language, QStringLiteral("en"));
    EXPECT_EQ(keyboard.currentLayout(), QStringLiteral("en"));
    EXPECT_EQ(keyboard.frame(), frame);
    EXPECT_EQ(notifications, 0) << "a new layout is no new keyboard";

    // Another input, and the same one later, open on the layout last chosen.
    driver.tap(second);
    EXPECT_EQ(keys()->layout().language, QStringLiteral("en"));
    // With no input editing the keyboard leaves, so the next tap opens it anew and shows that the
    // choice outlasts it.
    second->resignFirstResponder();
    clock.advance(0.5);
    driver.tap(field);
    EXPECT_EQ(keys()->layout().language, QStringLiteral("en"));
    keyboard.setInstalledLayouts({QStringLiteral("ar"), QStringLiteral("en")});
    EXPECT_EQ(keys()->layout().language, QStringLiteral("en")) << "the same layouts keep the choice";

    // Other layouts open on their first at once; languages without a layout are left out.
    keyboard.setInstalledLayouts({QStringLiteral("ja"), QStringLiteral("en")});
    EXPECT_EQ(keys()->layout().language, QStringLiteral("ja"));
    // Neither language has a layout, so nothing asked for is left and English stands in.
    // installedLayouts() tells what is in use, not what was asked for.
    keyboard.setInstalledLayouts({QStringLiteral("de"), QStringLiteral("fr")});
    EXPECT_EQ(keyboard.installedLayouts(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(keys()->layout().language, QStringLiteral("en"));
    EXPECT_TRUE(keys()->keyFrame(QStringLiteral("globe")).isNull());
}

// An input's traits, and the keys the keyboard shows for it while Korean and English are installed.
struct TraitsCase
{
    const char *name;
    kit::TextInputTraits::KeyboardType type;
    bool secure;
    const char *language;
    bool globe;
    bool atSign;
    bool numberPad;
};

class KeysForTraits : public OnScreenKeys, public ::testing::WithParamInterface<TraitsCase> {};

// The layout shown and the layout chosen are separate: a field that asks for Latin letters or
// digits gets the English keys without the globe, while currentLayout() still says Korean.
TEST_P(KeysForTraits, FollowTheInstalledLayoutUnlessTheInputAsksForLatinOrDigits)
{
    const TraitsCase &row = GetParam();
    kit::Keyboard::shared().setInstalledLayouts({QStringLiteral("ko"), QStringLiteral("en")});
    field->setKeyboardType(row.type);
    field->setSecureTextEntry(row.secure);
    driver.tap(field);
    ASSERT_TRUE(keys());
    EXPECT_EQ(keys()->layout().language, QString::fromLatin1(row.language));
    EXPECT_EQ(!keys()->keyFrame(QStringLiteral("globe")).isNull(), row.globe);
    EXPECT_EQ(!keys()->keyFrame(QStringLiteral("@")).isNull(), row.atSign);
    EXPECT_EQ(keys()->layout().isNumberPad, row.numberPad);
    EXPECT_EQ(kit::Keyboard::shared().currentLayout(), QStringLiteral("ko")) << "the choice for ordinary text stays";
    ASSERT_NO_FATAL_FAILURE(keyboardpicture::expectKeysDrawnWell(window.renderImage()));
    // No "pages" between these taps: the at sign and the full stop must be on the same page as the
    // letters.
    if (row.atSign) {
        ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("a"), QStringLiteral("@"), QStringLiteral("b"), QStringLiteral(".")}));
        EXPECT_EQ(field->text(), QStringLiteral("a@b."));
    }
    if (row.numberPad) {
        ASSERT_NO_FATAL_FAILURE(tapKeys({QStringLiteral("4"), QStringLiteral("2")}));
        EXPECT_EQ(field->text(), QStringLiteral("42"));
        // The bottom-left key is empty: the app puts its Done button there.
        const QRectF keyboard = kit::Keyboard::shared().frame();
        EXPECT_NEAR(keyCentre(QStringLiteral("0")).x(), keyboard.center().x(), 1);
        EXPECT_LT(keyCentre(QStringLiteral("0")).y(), keyboard.bottom());
        // The zero must be in the lowest quarter: on a keyboard 216 points high, less than 54 from
        // its bottom. With the middle column checked above, that places it at the bottom centre.
        EXPECT_GT(keyCentre(QStringLiteral("0")).y(), keyboard.bottom() - keyboard.height() / 4);
    }
}

using TraitsKeyboardType = kit::TextInputTraits::KeyboardType;
INSTANTIATE_TEST_SUITE_P(Traits, KeysForTraits, ::testing::Values(
    TraitsCase{"ordinary_text", TraitsKeyboardType::Default, false, "ko", true, false, false},
    TraitsCase{"email_address", TraitsKeyboardType::EmailAddress, false, "en", false, true, false},
    TraitsCase{"password", TraitsKeyboardType::Default, true, "en", false, false, false},
    TraitsCase{"web_address", TraitsKeyboardType::URL, false, "en", false, false, false},
    TraitsCase{"number_pad", TraitsKeyboardType::NumberPad, false, "en", false, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

// The pop-up of a pressed key above it on phones; the pad's large keys only darken.
struct PopupCase
{
    const char *name;
    kit::Device::Class device;
    bool popup;
};

// Builds its own window for each device, as the fixture above always has a phone's.
class KeyPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(KeyPopup, ShowsAboveTheFingerWhilePressed)
{
    kit::testing::VirtualClock clock;
    // Set before the window and the views are made, so that they are all built for this device.
    kit::Device::setCurrent(GetParam().device);
    kit::Window window(GetParam().device);
    auto *root = new kit::View;
    // Must not be white: a white pixel above the keyboard is how the test tells that the pop-up is
    // there.
    root->setBackgroundColor(QColor(0x20, 0x40, 0x80));
    window.setRootView(root);
    auto *field = new kit::TextField(QRectF(20, 40, 200, 34));
    root->addSubview(field);
    kit::testing::Driver driver(window);
    driver.tap(field);
    kit::KeyboardView *keys = kit::Keyboard::shared().view();
    ASSERT_TRUE(keys);
    const QRectF q = keys->convertRect(keys->keyFrame(QStringLiteral("q")), nullptr);
    const double scale = kit::Window::scale();
    // Above the keyboard, over the key and beside its letter: the screen's colour unless the
    // pop-up covers it.
    const QPoint above(int((q.left() + 1) * scale), int((kit::Keyboard::shared().frame().top() - 20) * scale));
    const QColor screen = window.renderImage().pixelColor(above);
    const QPoint onCap(int((q.left() + q.width() / 8) * scale) + 2, int(q.top() * scale) + 3);
    const QColor cap = window.renderImage().pixelColor(onCap);

    driver.touchDown(q.center());
    EXPECT_EQ(keys->highlightedKey(), QStringLiteral("q"));
    const QImage pressed = window.renderImage().copy();
    ASSERT_TRUE(pressed.save(screenshotPath(QStringLiteral("keyboard_pressed_q_") + QString::fromLatin1(GetParam().name))));
    // Compared with the flag both ways, so a pop-up on the pad fails just as a missing one on a
    // phone does.
    EXPECT_EQ(pressed.pixelColor(above) == QColor(Qt::white), GetParam().popup);
    if (!GetParam().popup) {
        EXPECT_NE(pressed.pixelColor(onCap), cap) << "the pressed key darkens";
    }
    EXPECT_EQ(field->text(), QString()) << "a key types when the finger lifts";

    driver.touchUp(q.center());
    EXPECT_EQ(field->text(), QStringLiteral("q"));
    // Both pixels must be back to what they were before the touch, so neither the pop-up nor the
    // darker cap may stay behind.
    EXPECT_EQ(window.renderImage().pixelColor(above), screen);
    EXPECT_EQ(window.renderImage().pixelColor(onCap), cap);
    EXPECT_TRUE(field->isFirstResponder());
}

INSTANTIATE_TEST_SUITE_P(Devices, KeyPopup, ::testing::Values(
    PopupCase{"phone", kit::Device::Class::Phone, true},
    PopupCase{"phone4", kit::Device::Class::Phone4, true},
    PopupCase{"pad", kit::Device::Class::Pad, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Every layout's pages on every device.
struct PlacementCase
{
    kit::Device::Class device;
    const char *layout;
};

class KeyPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(KeyPlacement, EveryPageFitsTheKeyboardsHeightWithItsLabelsOnTheirCaps)
{
    const PlacementCase &row = GetParam();
    kit::testing::VirtualClock clock;
    kit::Device::setCurrent(row.device);
    kit::Window window(row.device);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *field = new kit::TextField(QRectF(20, 40, 200, 34));
    root->addSubview(field);
    kit::Keyboard::shared().setInstalledLayouts({QString::fromLatin1(row.layout), QStringLiteral("en")});
    kit::testing::Driver driver(window);
    driver.tap(field);
    // Lets the keyboard's opening run before its frame is read and its keys are drawn.
    clock.advance(0.3);
    kit::KeyboardView *keys = kit::Keyboard::shared().view();
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->layout().language, QString::fromLatin1(row.layout));
    const QRectF keyboard = kit::Keyboard::shared().frame();
    EXPECT_EQ(keyboard.height(), row.device == kit::Device::Class::Pad ? 264 : 216);
    EXPECT_EQ(keyboard.bottom(), window.bounds().bottom());

    // The letters page, its shifted keys, the numbers page and its symbols.
    const QFontMetricsF metrics(kit::Font::systemFont(20));
    int pages = 0;
    // The first step taps nothing and looks at the letters page as it opened. Each later one
    // starts from the page before, so the second "shift" is tapped on the numbers page and leads
    // to the symbols.
    for (const char *step : {"", "shift", "pages", "shift"}) {
        if (*step) {
            // Found anew for each step, as the key may sit elsewhere on the page now shown.
            const QRectF key = keys->keyFrame(QString::fromLatin1(step));
            ASSERT_FALSE(key.isNull()) << step;
            driver.tap(keys->convertRect(key, nullptr).center());
        }
        SCOPED_TRACE(std::string("after ") + step);
        ASSERT_NO_FATAL_FAILURE(keyboardpicture::expectKeysDrawnWell(window.renderImage()));
        // Labels are checked by whole code points, so a character stored as two UTF-16 units is
        // not looked up as two halves.
        for (const auto &cap : keys->caps())
            for (const uint c : cap.label.toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(c)) << "no font draws " << qPrintable(cap.label);
        // Numbered in the order of the steps, from 0: the Korean numbers page ends in "_ko_2".
        const QString page = QStringLiteral("keyboard_%1_%2_%3").arg(kit::Device::name(row.device), QString::fromLatin1(row.layout), QString::number(pages++));
        ASSERT_TRUE(driver.screenshot(screenshotPath(page)));
    }
    EXPECT_EQ(field->text(), QString()) << "pages and shift type nothing";
}

// Three devices by four layouts make 12 rows, and each row goes through four pages. A layout added
// here is tested on every device listed.
std::vector<PlacementCase> placementCases()
{
    std::vector<PlacementCase> rows;
    for (kit::Device::Class device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad})
        for (const char *layout : {"en", "ko", "ja", "ar"})
            rows.push_back({device, layout});
    return rows;
}

// Device and layout together keep each test name unique; either alone would repeat.
INSTANTIATE_TEST_SUITE_P(Layouts, KeyPlacement, ::testing::ValuesIn(placementCases()),
                         [](const auto &row) { return kit::Device::name(row.param.device).toStdString() + "_" + row.param.layout; });

} // namespace
