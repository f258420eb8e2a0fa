// Text fields and text views: typing through the driver (accented and CJK text, input-method
// composition, dead keys), the delegate's say over every step, editing events, the return key,
// the clear button and the keyboard notifications with their frames.
#include "support/Screenshots.h"

#include "kit/text/Font.h"
#include "kit/text/Keyboard.h"
#include "kit/text/KeyboardView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/text/TextField.h"
#include "kit/text/TextView.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Records what the field asked, and refuses what the test tells it to.
class RecordingDelegate : public kit::TextFieldDelegate
{
public:
    bool textFieldShouldBeginEditing(kit::TextField &) override { calls << "shouldBegin"; return allowBegin; }
    void textFieldDidBeginEditing(kit::TextField &) override { calls << "didBegin"; }
    bool shouldChangeCharactersInRange(kit::TextField &, int location, int length, const QString &replacement) override
    {
        // The change is noted before the answer is given, so refused edits are listed too. The
        // replacement is filled in last, so a percent sign in typed text is not taken for a place
        // marker.
        changes << QStringLiteral("%1,%2:%3").arg(location).arg(length).arg(replacement);
        // Every text contains the empty string, so without the second test an unset refusal would
        // turn everything down. With "7" set, a deletion still passes, because its empty
        // replacement contains no 7.
        return !replacement.contains(refused) || refused.isEmpty();
    }
    bool textFieldShouldReturn(kit::TextField &) override { calls << "shouldReturn"; return allowReturn; }
    bool textFieldShouldEndEditing(kit::TextField &) override { calls << "shouldEnd"; return allowEnd; }
    void textFieldDidEndEditing(kit::TextField &) override { calls << "didEnd"; }

    // Questions and notices about editing are kept apart from the character changes, so a test can
    // compare the whole order of one without listing the other.
    QStringList calls;
    QStringList changes;
    QString refused;
    bool allowBegin = true;
    bool allowReturn = true;
    bool allowEnd = true;
};

// The fixture puts one field of 280 by 34 points in a phone window, with a recording delegate that
// allows everything until a test says otherwise. The layout numbers in the tests below follow from
// that size. The driver is built from the window, so the window has to be declared before it.
class TextInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
        field = new kit::TextField(QRectF(20, 40, 280, 34));
        field->setDelegate(&delegate);
        root->addSubview(field);
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::View *root = nullptr;
    kit::TextField *field = nullptr;
    RecordingDelegate delegate;
};

TEST_F(TextInput, TypesAccentedAndJapaneseTextExactly)
{
    driver.tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(driver.typeText(QStringLiteral("¿Dónde está?")));
    EXPECT_EQ(field->text(), QStringLiteral("¿Dónde está?"));
    // Emptying the field makes the next positions count from 0 again. The first phrase has already
    // left its own entries in the delegate's list, which is why only the last three are compared
    // below.
    field->setText(QString());
    ASSERT_TRUE(driver.typeText(QStringLiteral("日本語")));
    EXPECT_EQ(field->text(), QStringLiteral("日本語"));
    // One question per typed character, each at the end of what is there.
    EXPECT_EQ(delegate.changes.mid(delegate.changes.size() - 3), (QStringList{"0,0:日", "1,0:本", "2,0:語"}));
}

TEST_F(TextInput, InputMethodCompositionAndDeadKeysCommitOnce)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    QLineEdit *edit = field->lineEdit();
    // The event goes straight to the inner line edit, the way an input method delivers it, and so
    // bypasses the driver. The first argument is text still being composed, the second is text
    // that is final; an empty commit leaves only the composition on show.
    auto compose = [&](const QString &preedit, const QString &commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(edit, &event);
    };
    // A dead acute accent shows as composition, then the vowel commits the composed letter.
    compose(QStringLiteral("´"), QString());
    // The accent is visible but not committed, so the field must not report it as its text.
    EXPECT_EQ(field->text(), QString());
    compose(QString(), QStringLiteral("é"));
    // A Japanese input method: kana being composed, then the chosen kanji.
    compose(QStringLiteral("にほん"), QString());
    // A new composition replaces the previous one, so にほん must leave nothing behind when 日本 is
    // committed.
    compose(QStringLiteral("日本"), QString());
    compose(QString(), QStringLiteral("日本"));
    EXPECT_EQ(field->text(), QStringLiteral("é日本"));
    // Five events lead to two questions, one for each commit. The second asks about both kanji at
    // once, at position 1 after the é, and none is asked for the compositions.
    EXPECT_EQ(delegate.changes, (QStringList{"0,0:é", "1,0:日本"}));
}

TEST_F(TextInput, DelegateRefusalLeavesTheTextAsItWas)
{
    delegate.refused = QStringLiteral("7");
    ASSERT_TRUE(field->becomeFirstResponder());
    int changed = 0;
    // The counter shows that a refused character sends no change event: three characters are typed
    // and two changes are counted.
    field->addTarget(nullptr, [&](kit::Control *) { ++changed; }, kit::Control::EditingChanged);
    driver.typeText(QStringLiteral("a7b"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(changed, 2);
    // The b is asked for at position 1, not 2, since the refused 7 never took up a place.
    EXPECT_EQ(delegate.changes, (QStringList{"0,0:a", "1,0:7", "1,0:b"}));
    // A deletion is a change of one character to nothing.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // The key goes to the line edit with the caret after "ab", so the character removed is the one
    // at position 1. The delegate lets it through because only replacements containing 7 are
    // refused.
    QCoreApplication::sendEvent(field->lineEdit(), &backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(delegate.changes.last(), QStringLiteral("1,1:"));
}

// Control events and delegate calls are recorded in two separate lists, because a refused return
// must show up in the second and leave no trace in the first.
TEST_F(TextInput, EditingLifeCycleAndReturnKey)
{
    QStringList events;
    using C = kit::Control;
    // The name is copied into each closure as a string, since the loop's own variables are gone by
    // the time an event is sent.
    for (const auto &[event, name] : {std::pair{C::EditingDidBegin, "begin"}, std::pair{C::EditingChanged, "changed"},
                                      std::pair{C::EditingDidEnd, "end"}, std::pair{C::EditingDidEndOnExit, "exit"}})
        field->addTarget(nullptr, [&events, name = QString::fromLatin1(name)](kit::Control *) { events << name; }, event);
    driver.tap(field);
    driver.typeText(QStringLiteral("x"));
    // The refusal covers only the first return. The same key event is sent again once the delegate
    // allows it, so the answer is all that differs between the two.
    delegate.allowReturn = false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field->lineEdit(), &enter);
    EXPECT_TRUE(field->isFirstResponder()); // the delegate kept it
    delegate.allowReturn = true;
    QCoreApplication::sendEvent(field->lineEdit(), &enter);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // The exit event comes before the end event: the return key is reported first, and then
    // editing stops.
    EXPECT_EQ(events, (QStringList{"begin", "changed", "exit", "end"}));
    // There are two shouldReturn entries, one refused and one allowed, but a single shouldEnd,
    // because the refused return never got as far as asking to end.
    EXPECT_EQ(delegate.calls, (QStringList{"shouldBegin", "didBegin", "shouldReturn", "shouldReturn", "shouldEnd", "didEnd"}));
}

TEST_F(TextInput, RefusalsToBeginOrEndAreHonoured)
{
    // A refused tap must have no side effects: the field gets no focus, the keyboard stays down,
    // and the driver reports that it had nowhere to type.
    delegate.allowBegin = false;
    driver.tap(field);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(driver.typeText(QStringLiteral("lost")));

    delegate.allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    // Both ways of losing focus have to ask the delegate: giving it up directly, and another field
    // trying to take it. A refusal must leave the first field in place in either case.
    delegate.allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    auto *other = new kit::TextField(QRectF(20, 100, 280, 34));
    root->addSubview(other);
    EXPECT_FALSE(other->becomeFirstResponder()); // the first field will not let go
    EXPECT_TRUE(field->isFirstResponder());
    delegate.allowEnd = true;
    // Taking focus now succeeds without an explicit resign, so the request itself must end editing
    // in the first field.
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextInput, ClearButtonShowsWhileEditingWithTextAndEmptiesTheField)
{
    field->setClearButtonMode(kit::TextField::ViewMode::WhileEditing);
    // The text is set before editing starts, so the button being hidden next can only be due to
    // the mode and not to an empty field.
    field->setText(QStringLiteral("borrar"));
    EXPECT_TRUE(field->clearButton()->isHidden());
    // The tap lands 40 points from the left at half the field's height, well away from the clear
    // button, so it starts editing without clearing anything.
    driver.tap(field->convertPoint(QPointF(40, 17), nullptr));
    EXPECT_FALSE(field->clearButton()->isHidden());
    // The text stops short of the button.
    EXPECT_LT(field->textRectForBounds(field->bounds()).right(), field->clearButton()->frame().left());
    // Clearing goes through the delegate like any other edit, as one deletion of the whole text:
    // "borrar" has six characters, hence position 0 and length 6. With no text left, the button
    // hides again.
    driver.tap(field->clearButton());
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->clearButton()->isHidden());
    EXPECT_EQ(delegate.changes.last(), QStringLiteral("0,6:"));
}

// Side views keep their size and are centred vertically: a height of 20 in 34 leaves 7 above, and
// a height of 24 leaves 5. The right one starts at 280 - 24 = 256. The text gets what is left, 280
// - 30 - 24 = 226, and grows to 250 when editing hides the right view.
TEST_F(TextInput, SideViewsFollowTheirModes)
{
    auto *left = new kit::View(QRectF(0, 0, 30, 20));
    auto *right = new kit::View(QRectF(0, 0, 24, 24));
    field->setLeftView(left);
    field->setLeftViewMode(kit::TextField::ViewMode::Always);
    field->setRightView(right);
    field->setRightViewMode(kit::TextField::ViewMode::UnlessEditing);
    EXPECT_EQ(left->frame(), QRectF(0, 7, 30, 20));
    EXPECT_EQ(right->frame(), QRectF(256, 5, 24, 24));
    EXPECT_FALSE(right->isHidden());
    EXPECT_EQ(field->textRectForBounds(field->bounds()), QRectF(30, 0, 226, 34));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(right->isHidden());
    EXPECT_EQ(field->textRectForBounds(field->bounds()), QRectF(30, 0, 250, 34));
}

TEST_F(TextInput, SecureEntryAndTraitsAreRecorded)
{
    // Secure entry is set first on purpose for the checks below: the later settings feed the same
    // input-method hints and must not wipe out the hidden-text flag.
    field->setSecureTextEntry(true);
    field->setKeyboardType(kit::TextInputTraits::KeyboardType::EmailAddress);
    field->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Go);
    field->setAutocapitalizationType(kit::TextInputTraits::AutocapitalizationType::None);
    field->setAutocorrectionType(kit::TextInputTraits::AutocorrectionType::No);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->traits().returnKeyType, kit::TextInputTraits::ReturnKeyType::Go);
    const Qt::InputMethodHints hints = field->lineEdit()->inputMethodHints();
    EXPECT_TRUE(hints & Qt::ImhEmailCharactersOnly);
    EXPECT_TRUE(hints & Qt::ImhNoAutoUppercase);
    EXPECT_TRUE(hints & Qt::ImhHiddenText);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The line edit shows a mask, but the field must still return the characters that were really
    // typed, accent included.
    driver.typeText(QStringLiteral("sécret"));
    EXPECT_EQ(field->text(), QStringLiteral("sécret"));
}

// Keyboard notifications in order, with frames for each device.
struct KeyboardCase
{
    const char *name;
    kit::Device::Class device;
    // This is where the keyboard rests once shown, in points. It ends at the bottom of the screen:
    // 451 + 216 = 667 on the phone, 264 + 216 = 480 on phone4 and 760 + 264 = 1024 on the pad.
    QRectF frame;
};

class KeyboardNotifications : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardNotifications, ShowAndHideWithFramesAndDuration)
{
    kit::testing::VirtualClock clock;
    // The shared current device and the window both take the row's class before any field can
    // bring up the keyboard, so the expected frame belongs to both.
    kit::Device::setCurrent(GetParam().device);
    kit::Window window(GetParam().device);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *first = new kit::TextField(QRectF(10, 10, 200, 30));
    auto *second = new kit::TextField(QRectF(10, 50, 200, 30));
    root->addSubview(first);
    root->addSubview(second);

    QStringList seen;
    // This list grows in step with the names, so the same index in both describes one
    // notification. They have to be cleared together.
    std::vector<QVariantMap> infos;
    QObject owner;
    for (const QString &name : {kit::Keyboard::WillShowNotification, kit::Keyboard::DidShowNotification,
                                kit::Keyboard::WillHideNotification, kit::Keyboard::DidHideNotification})
        kit::NotificationCenter::defaultCenter().addObserver(&owner, name, [&](const kit::Notification &n) {
            // The virtual time is part of the entry, so one comparison checks both the order and
            // the moment of each notification.
            seen << QStringLiteral("%1@%2").arg(n.name).arg(clock.now(), 0, 'f', 2);
            infos.push_back(n.userInfo);
        });

    const QRectF end = GetParam().frame;
    // The hidden position is the shown frame moved down by its own height, which on the phone goes
    // from 451 to 667, just past the lower edge.
    const QRectF below = end.translated(0, end.height());
    // The first notification must already be there when this call returns, before the clock has
    // moved.
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(seen, QStringList{"KeyboardWillShowNotification@0.00"});
    EXPECT_EQ(infos[0].value(kit::Keyboard::FrameEndKey).toRectF(), end);
    EXPECT_EQ(infos[0].value(kit::Keyboard::FrameBeginKey).toRectF(), below);
    EXPECT_DOUBLE_EQ(infos[0].value(kit::Keyboard::AnimationDurationKey).toDouble(), 0.25);
    EXPECT_EQ(kit::Keyboard::shared().frame(), end);
    // The step goes beyond the 0.25 second animation on purpose: the stamp of 0.25 rather than
    // 0.30 shows that the second notification fires when the animation ends.
    clock.advance(0.3);
    EXPECT_EQ(seen.last(), QStringLiteral("KeyboardDidShowNotification@0.25"));

    // Moving to another field keeps the keyboard up.
    ASSERT_TRUE(second->becomeFirstResponder());
    // This brings the clock to 0.60, the time the hide notification carries below. It also gives a
    // mistaken hide enough time to show itself.
    clock.advance(0.3);
    EXPECT_FALSE(seen.join(' ').contains(QStringLiteral("Hide")));
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());

    // The keys are drawn at the bottom: the keyboard's grey shows beside its first key.
    ASSERT_TRUE(kit::Keyboard::shared().view());
    // The colour is read from the keyboard's own view, so a change of its shade does not break the
    // test.
    const QColor keyboardGrey = kit::Keyboard::shared().view()->backgroundColor();
    // The image has two pixels to a point, so the row 2 points below the keyboard's top is pixel
    // (451 + 2) * 2 = 906 on the phone. Column 1 lies in the margin left of the first key.
    const QPoint beside(1, int((end.top() + 2) * 2));
    EXPECT_EQ(window.renderImage().pixelColor(beside), keyboardGrey);

    // Both lists start afresh so that index 0 below means the hide notification.
    seen.clear();
    infos.clear();
    ASSERT_TRUE(second->resignFirstResponder());
    // A step of zero runs what is already due without moving the time, so the stamp stays at 0.60.
    // Unlike showing, hiding is only looked for after this step.
    clock.advance(0);
    EXPECT_EQ(seen, QStringList{"KeyboardWillHideNotification@0.60"});
    EXPECT_EQ(infos[0].value(kit::Keyboard::FrameBeginKey).toRectF(), end);
    EXPECT_EQ(infos[0].value(kit::Keyboard::FrameEndKey).toRectF(), below);
    clock.advance(0.25);
    EXPECT_EQ(seen.last(), QStringLiteral("KeyboardDidHideNotification@0.85"));
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    // The same pixel must have lost the grey, which shows that the keys are really gone from the
    // window and not just reported as hidden.
    EXPECT_NE(window.renderImage().pixelColor(beside), keyboardGrey);
}

INSTANTIATE_TEST_SUITE_P(Devices, KeyboardNotifications, ::testing::Values(
    KeyboardCase{"phone", kit::Device::Class::Phone, QRectF(0, 451, 375, 216)},
    KeyboardCase{"phone4", kit::Device::Class::Phone4, QRectF(0, 264, 320, 216)},
    KeyboardCase{"pad", kit::Device::Class::Pad, QRectF(0, 760, 768, 264)}),
    [](const auto &row) { return std::string(row.param.name); });

// A text view that ends editing on the return key, as the app's note fields do.
class ReturnEnds : public kit::TextViewDelegate
{
public:
    // The view loses focus while it is still waiting for this answer, so it has to cope with
    // editing ending in the middle of a change. Returning false keeps the line break out of the
    // text.
    bool shouldChangeTextInRange(kit::TextView &view, int, int, const QString &replacement) override
    {
        if (replacement == QLatin1String("\n")) {
            view.resignFirstResponder();
            return false;
        }
        return true;
    }
    void textViewDidChange(kit::TextView &) override { ++changes; }
    int changes = 0;
};

TEST(TextView, TypesLinesAndLetsTheDelegateEndOnReturn)
{
    kit::testing::VirtualClock clock;
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *view = new kit::TextView(QRectF(10, 10, 300, 120));
    root->addSubview(view);
    kit::testing::Driver driver(window);
    driver.tap(view);
    ASSERT_TRUE(view->isFirstResponder());
    // No delegate is set yet, so the line break is typed as ordinary text.
    driver.typeText(QStringLiteral("Línea uno\n日本語"));
    EXPECT_EQ(view->text(), QStringLiteral("Línea uno\n日本語"));

    ReturnEnds delegate;
    view->setDelegate(&delegate);
    // The exclamation mark is accepted and counts as the one change; the return is refused, so it
    // ends editing without counting.
    driver.typeText(QStringLiteral("!\n"));
    EXPECT_EQ(view->text(), QStringLiteral("Línea uno\n日本語!"));
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_FALSE(view->isFirstResponder());
    // The delegate is a local declared after the window and is destroyed before it, so the view
    // must let go of it first.
    view->setDelegate(nullptr);
}

// Refuses the return key and writes a hint of its own into the empty view instead.
class ReturnWritesAHint : public kit::TextViewDelegate
{
public:
    // This delegate changes the text from inside the question about a change. The view must then
    // notice that the text is no longer the one it asked about and must not put the old one back.
    bool shouldChangeTextInRange(kit::TextView &view, int, int, const QString &replacement) override
    {
        if (replacement != QLatin1String("\n"))
            return true;
        // Only an empty view gets the hint, so a second return is a plain refusal that writes
        // nothing.
        if (view.text().isEmpty())
            view.setText(QStringLiteral("Type here"));
        return false;
    }
};

TEST(TextView, ATextSetByTheDelegateWhileRefusingStays)
{
    kit::testing::VirtualClock clock;
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    auto *view = new kit::TextView(QRectF(10, 10, 300, 120));
    root->addSubview(view);
    ReturnWritesAHint delegate;
    view->setDelegate(&delegate);
    kit::testing::Driver driver(window);
    driver.tap(view);
    // The view is empty here, so the delegate writes its hint and refuses the line break in the
    // same call.
    driver.typeText(QStringLiteral("\n"));
    EXPECT_EQ(view->text(), QStringLiteral("Type here"));
    // An ordinary refusal still puts the text back.
    driver.typeText(QStringLiteral("\n"));
    EXPECT_EQ(view->text(), QStringLiteral("Type here"));
    view->setDelegate(nullptr);
}

TEST(TextInputScreens, FieldsWithPlaceholderAndKeyboard)
{
    // Each device gets its own clock, window and fields, but the keyboard is shared, so each round
    // has to leave it hidden for the next.
    for (const kit::Device::Class device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad}) {
        kit::testing::VirtualClock clock;
        kit::Device::setCurrent(device);
        kit::Window window(device);
        auto *root = new kit::View;
        root->setBackgroundColor(QColor(0xf4, 0xf4, 0xf4));
        window.setRootView(root);
        // This leaves a margin of 20 points on each side, so a phone 375 points wide gets fields
        // of 335.
        const double width = window.bounds().width() - 40;
        auto *empty = new kit::TextField(QRectF(20, 40, width, 36));
        empty->setBackgroundColor(Qt::white);
        empty->setPlaceholder(QStringLiteral("Escribe tu respuesta"));
        auto *typed = new kit::TextField(QRectF(20, 90, width, 36));
        typed->setBackgroundColor(Qt::white);
        typed->setClearButtonMode(kit::TextField::ViewMode::Always);
        auto *icon = new kit::View(QRectF(0, 0, 30, 30));
        icon->setBackgroundColor(QColor(0x34, 0xc7, 0x59));
        typed->setLeftView(icon);
        typed->setLeftViewMode(kit::TextField::ViewMode::Always);
        auto *arabic = new kit::TextField(QRectF(20, 140, width, 36));
        arabic->setBackgroundColor(Qt::white);
        // Natural alignment follows the direction forced here, so the Arabic text is expected on
        // the right, which the ink check at the end relies on.
        arabic->setSemanticContentAttribute(kit::View::SemanticContentAttribute::ForceRightToLeft);
        arabic->setTextAlignment(kit::TextAlignment::Natural);
        auto *notes = new kit::TextView(QRectF(20, 190, width, 80));
        notes->setBackgroundColor(Qt::white);
        notes->setText(QStringLiteral("Notas: 日本語 и русский\nसीखना"));
        for (kit::View *v : {static_cast<kit::View *>(empty), static_cast<kit::View *>(typed), static_cast<kit::View *>(arabic), static_cast<kit::View *>(notes)})
            root->addSubview(v);
        arabic->setText(QStringLiteral("مرحبا بالعالم"));
        kit::testing::Driver driver(window);
        driver.tap(typed);
        driver.typeText(QStringLiteral("¿Dónde está? 日本語"));
        // The keyboard takes 0.25 seconds to come up, so the screenshot is taken when it is at
        // rest.
        clock.advance(0.3);
        ASSERT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("fields_") + kit::Device::name(device))));
        const QImage screen = window.renderImage();
        // Placeholder, typed text and right-aligned Arabic all have ink where expected.
        EXPECT_GE(inkColumns(screen.copy(0, 80, screen.width(), 72), 200).first, 0);
        // Coordinates are doubled, so row 180 is the field at 90 points. The cut starts at 70
        // points, beyond the green icon that ends at 50, so the icon cannot pass for typed text.
        const auto typedInk = inkColumns(screen.copy(140, 180, screen.width() - 140, 72), 160);
        EXPECT_GE(typedInk.first, 0);
        const auto arabicInk = inkColumns(screen.copy(0, 280, screen.width(), 72), 160);
        // Text aligned to the left would start near the margin, so ink that begins beyond a third
        // of the width shows the alignment worked.
        EXPECT_GT(arabicInk.first, screen.width() / 3);
        EXPECT_TRUE(typed->becomeFirstResponder());
        // Ending editing and moving on a whole second lets the keyboard finish hiding before the
        // next device is set.
        typed->resignFirstResponder();
        clock.advance(1);
    }
}

} // namespace
