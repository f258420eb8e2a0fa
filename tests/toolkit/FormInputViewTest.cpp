// Form inputs on a window: the sign-up form's return-key flow, when errors show and hide (on the
// virtual clock), the password pairs, the flags screens read, and the set-up of each kind.
#include "Printers.h"
#include "store/AppTexts.h"
#include "kit/text/Font.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/forms/FormInputViewDelegate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using Traits = kit::TextInputTraits;


// Delivers a key press straight to the view's inner line edit and returns once it has been
// handled, so its effects can be checked on the next line.
void sendKey(FormInputView *view, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(view->textField()->lineEdit(), &press);
}

// The sign-up form as the screen sets it up: name, e-mail, password and a repeat field; the return
// key moves to the next field and submits from the last when every field is valid.
class SignUpForm : public ::testing::Test, public FormInputViewDelegate
{
protected:
    void SetUp() override
    {
        // Comes before the fields are made, because the tests compare their messages with the
        // texts of language 1.
        MultiLang::setMotherLanguage(1);
        root = new kit::View;
        root->setBackgroundColor(QColor(0x2e, 0x5c, 0xc5));
        window.setRootView(root);
        name = makeField(FormInputTypePlainText, 0);
        email = makeField(FormInputTypeEmail, 1);
        password = makeField(FormInputTypePassword, 2);
        repeat = makeField(FormInputTypePassword, 3);
        repeat->setPasswordView(password);
        for (FormInputView *field : {name, email, password})
            field->textField()->setReturnKeyType(Traits::ReturnKeyType::Next);
        repeat->textField()->setReturnKeyType(Traits::ReturnKeyType::Done);
    }

    // Stacks the fields without overlap: with a tab of 22 and a field of 44 the height is 66, so
    // rows start 76 apart, at 40, 116, 192 and 268. The type is in place before awakeFromNib runs,
    // and the delegate is set after it, so nothing reported during set-up gets into the recorded
    // lists.
    FormInputView *makeField(int type, int row)
    {
        const double height = FormInputFeedbackLabel::tabHeight() + FormInputView::defaultTextFieldHeight();
        auto *field = new FormInputView(QRectF(20, 40 + row * (height + 10), 335, height));
        field->setTextFieldType(type);
        field->awakeFromNib();
        field->setDelegate(this);
        root->addSubview(field);
        return field;
    }

    QString nameOf(const FormInputView &view) const
    {
        return &view == name ? "name" : &view == email ? "email" : &view == password ? "password" : "repeat";
    }

    // Edits go in a list of their own, so that calls holds just focus changes and return keys in
    // the order they arrive.
    void formInputView(FormInputView &view, int, bool) override { edits << nameOf(view); }
    void formInputViewDidLostFocus(FormInputView &view) override { calls << "lost:" + nameOf(view); }
    void formInputViewDidFocus(FormInputView &view) override { calls << "focus:" + nameOf(view); }
    // Moves the focus along order, or from the last field checks the whole form. For repeat the
    // index is 3, and 3 + 1 is not below 4, so the loop runs; the first invalid field ends it with
    // submits unchanged.
    void formInputViewShouldReturn(FormInputView &view) override
    {
        calls << "return:" + nameOf(view);
        const QList<FormInputView *> order{name, email, password, repeat};
        const auto at = order.indexOf(&view);
        if (at + 1 < order.size()) {
            order[at + 1]->becomeFirstResponder();
            return;
        }
        for (FormInputView *field : order)
            if (!field->isValid())
                return;
        ++submits;
    }

    // Types into a field as the learner does: a tap, then the characters.
    void typeInto(FormInputView *field, const QString &typed)
    {
        driver.tap(field->textField());
        // ASSERT_TRUE returns from this helper only, so after a failed tap nothing is typed but
        // the calling test goes on.
        ASSERT_TRUE(field->textField()->isFirstResponder());
        driver.typeText(typed);
    }
    void leave(FormInputView *field) { field->resignFirstResponder(); }
    // Reads the presentation value, which moves as the virtual clock advances. The shape's own
    // opacity() jumps to its target at once, so the tests use that one to see what was decided and
    // this one to see what is on screen.
    double borderShown(const FormInputView *field) const { return field->textField()->wrongBorderShape()->presentation().opacity; }
    double tabShown(const FormInputView *field) const { return field->labelFeedback()->layer()->presentation().opacity; }

    // Members are built in this order and destroyed in reverse: the clock is there before the
    // window and outlives it, and driver needs a window that already exists.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::View *root = nullptr;
    FormInputView *name = nullptr;
    FormInputView *email = nullptr;
    FormInputView *password = nullptr;
    FormInputView *repeat = nullptr;
    QStringList calls;
    QStringList edits;
    int submits = 0;
};

TEST_F(SignUpForm, ReturnKeyWalksTheFieldsAndTheLastSubmitsAValidForm)
{
    typeInto(name, "Ana");
    sendKey(name, Qt::Key_Return);
    ASSERT_TRUE(email->textField()->isFirstResponder());
    driver.typeText("ana@mail.de");
    sendKey(email, Qt::Key_Return);
    ASSERT_TRUE(password->textField()->isFirstResponder());
    driver.typeText("secret1");
    sendKey(password, Qt::Key_Return);
    ASSERT_TRUE(repeat->textField()->isFirstResponder());
    driver.typeText("secret1");
    sendKey(repeat, Qt::Key_Return);

    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(repeat->textField()->isFirstResponder()); // Done ends editing
    // The next field is told it gains focus before the one left is told it lost it.
    EXPECT_EQ(calls.mid(0, 4), (QStringList{"focus:name", "return:name", "focus:email", "lost:name"}));
    EXPECT_EQ(calls.last(), "lost:repeat");
    EXPECT_EQ(edits.count("email"), 11); // one per typed character
    for (FormInputView *field : {name, email, password, repeat}) {
        EXPECT_TRUE(field->isValid()) << nameOf(*field).toStdString();
        EXPECT_FALSE(field->isEmpty());
        // repeat differed from password until its seventh character, and password was too short
        // until its sixth, yet their tabs are still at alpha 0.
        EXPECT_EQ(field->labelFeedback()->alpha(), 0);
    }
    EXPECT_EQ(email->textField()->traits().returnKeyType, Traits::ReturnKeyType::Next);
    EXPECT_EQ(repeat->textField()->traits().returnKeyType, Traits::ReturnKeyType::Done);
}

TEST_F(SignUpForm, ReturnOnTheLastFieldDoesNotSubmitAnInvalidForm)
{
    typeInto(email, "ana@mail");
    typeInto(password, "secret1");
    typeInto(repeat, "secret1");
    sendKey(repeat, Qt::Key_Return);
    EXPECT_EQ(submits, 0);
    EXPECT_FALSE(email->isValid());
    EXPECT_FALSE(name->isValid()); // never touched: not valid after set-up
    EXPECT_TRUE(name->isEmpty());
}

TEST_F(SignUpForm, LeavingABadAddressShowsTheErrorAndTypingFadesItOut)
{
    typeInto(email, "abc");
    EXPECT_EQ(email->textField()->wrongBorderShape()->opacity(), 0); // nothing while typing
    // Return moves the focus to password, and losing the focus is what makes email show its error.
    sendKey(email, Qt::Key_Return);

    const FormInputTextField *field = email->textField();
    EXPECT_EQ(field->wrongBorderShape()->opacity(), 1);
    EXPECT_EQ(field->layer()->cornerRadius(), 0); // square top corners under the tab
    EXPECT_EQ(email->labelFeedback()->text(), "Enter a valid email address");
    // Lands inside the fade, so values strictly between 0 and 1 prove that it is animated; the
    // next step brings the total to 0.35 seconds, by which time it has ended.
    clock.advance(0.15);
    EXPECT_GT(borderShown(email), 0.05);
    EXPECT_LT(borderShown(email), 0.95);
    EXPECT_GT(tabShown(email), 0.05);
    EXPECT_LT(tabShown(email), 0.95);
    clock.advance(0.2);
    EXPECT_EQ(borderShown(email), 1);
    EXPECT_EQ(tabShown(email), 1);

    // The text is still no address, so the fade-out comes from typing itself and not from the text
    // becoming valid, as the last line of the test confirms.
    typeInto(email, "d");
    EXPECT_EQ(field->wrongBorderShape()->opacity(), 0);
    EXPECT_EQ(field->layer()->cornerRadius(), 4);
    clock.advance(0.15);
    EXPECT_GT(borderShown(email), 0.05);
    EXPECT_LT(tabShown(email), 0.95);
    clock.advance(0.2);
    EXPECT_EQ(borderShown(email), 0);
    EXPECT_EQ(tabShown(email), 0);
    EXPECT_FALSE(email->isValid());
}

TEST_F(SignUpForm, LeavingAnEmptyFieldShowsNothing)
{
    driver.tap(email->textField());
    // Leaves the field with nothing typed. It counts as invalid and empty, yet no error is raised;
    // the half second would be long enough for a fade to finish.
    sendKey(email, Qt::Key_Return);
    clock.advance(0.5);
    EXPECT_EQ(borderShown(email), 0);
    EXPECT_EQ(tabShown(email), 0);
    EXPECT_FALSE(email->isValid());
    EXPECT_TRUE(email->isEmpty());
}

TEST_F(SignUpForm, ANameEmptiedByTypingShowsItsErrorAtOnce)
{
    typeInto(name, "A");
    EXPECT_TRUE(name->isValid());
    // Removes the only character while the field keeps the focus. Unlike a bad address, which
    // waits until the field is left, an emptied plain text field shows its error straight away.
    sendKey(name, Qt::Key_Backspace);
    EXPECT_TRUE(name->textField()->isFirstResponder());
    EXPECT_TRUE(name->isEmpty());
    EXPECT_FALSE(name->isValid());
    clock.advance(0.35);
    EXPECT_EQ(borderShown(name), 1);
    EXPECT_EQ(tabShown(name), 1);
    EXPECT_EQ(name->labelFeedback()->text(), "This field can't be empty");
}

TEST_F(SignUpForm, WithDrawingOffTheFlagsChangeButNothingShows)
{
    // Stops the field from drawing errors, not from checking: the same text as in the address test
    // still changes the flags, while border and tab stay at 0.
    email->setShouldDraw(false);
    typeInto(email, "abc");
    leave(email);
    clock.advance(0.5);
    EXPECT_FALSE(email->isValid());
    EXPECT_FALSE(email->isEmpty());
    EXPECT_EQ(borderShown(email), 0);
    EXPECT_EQ(tabShown(email), 0);
}

TEST_F(SignUpForm, TextSetInCodeUpdatesBothFlags)
{
    email->setText("ana@mail.de");
    EXPECT_TRUE(email->isValid());
    EXPECT_FALSE(email->isEmpty());
    password->setText("secret1");
    EXPECT_TRUE(password->isValid());
    EXPECT_FALSE(password->isEmpty());
    password->setText("");
    EXPECT_FALSE(password->isValid());
    EXPECT_TRUE(password->isEmpty());
}

// --- Password pairs.

struct PairCase
{
    const char *name;
    QString password;
    QString repeat;
    bool typed; // typed character by character, else set in code
    bool valid; // right after the repeat's text is in
    const char *tabKey;
};

// Takes WithParamInterface and not TestWithParam because SignUpForm already derives from
// ::testing::Test, and a second copy of that base would make the fixture ambiguous.
class RepeatField : public SignUpForm, public ::testing::WithParamInterface<PairCase> {};

TEST_P(RepeatField, MustEqualThePasswordField)
{
    const PairCase &row = GetParam();
    // The way the text arrives decides the message. Typed, repeat is compared after each
    // character, so "s" against "secret1" is already a mismatch; set in code, it is compared once,
    // complete. Both branches fill password first, so there is something to compare with.
    if (row.typed) {
        typeInto(password, row.password);
        typeInto(repeat, row.repeat);
    } else {
        password->setText(row.password);
        repeat->setText(row.repeat);
    }
    EXPECT_EQ(repeat->isValid(), row.valid);
    EXPECT_EQ(repeat->labelFeedback()->text(), text(row.tabKey));
}

// A repeat field is judged by equality and not by length: abc twice is valid though shorter than
// six. Two empty texts are equal as well but still count as invalid, with the match message in the
// tab.
INSTANTIATE_TEST_SUITE_P(FormInputs, RepeatField, ::testing::Values(
    // A short pair still matches; but typing "a" first did not, and the tab says so from then on.
    PairCase{"typed_short_pair", "abc", "abc", true, true, "CHANGE_PASSWORD_POPUP_MATCH"},
    PairCase{"typed_long_pair", "secret1", "secret1", true, true, "CHANGE_PASSWORD_POPUP_MATCH"},
    PairCase{"set_pair_never_mismatched", "secret1", "secret1", false, true, "CHANGE_PASSWORD_POPUP_MINIMUM"},
    PairCase{"typed_mismatch", "secret1", "secret2", true, false, "CHANGE_PASSWORD_POPUP_MATCH"},
    PairCase{"both_empty", "", "", false, false, "CHANGE_PASSWORD_POPUP_MATCH"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SignUpForm, LeavingAMismatchedRepeatShowsTheMatchMessage)
{
    typeInto(password, "secret1");
    typeInto(repeat, "secret2");
    leave(repeat);
    clock.advance(0.35);
    EXPECT_FALSE(repeat->isValid());
    EXPECT_EQ(borderShown(repeat), 1);
    EXPECT_EQ(tabShown(repeat), 1);
    EXPECT_EQ(repeat->labelFeedback()->text(), "Passwords don't match");
    // The password field itself is fine.
    EXPECT_TRUE(password->isValid());
    EXPECT_EQ(borderShown(password), 0);
}

TEST_F(SignUpForm, CurrentPasswordFieldMustEqualTheKnownPassword)
{
    // Gives the field a known password to be compared with when it loses the focus. "newpass" has
    // seven characters and passes the length rule, so the later change to invalid comes from this
    // comparison alone.
    password->setCurrentPassword("oldpass");
    typeInto(password, "newpass");
    EXPECT_TRUE(password->isValid()); // while typing only the length rule counts
    leave(password);
    clock.advance(0.35);
    EXPECT_FALSE(password->isValid());
    EXPECT_EQ(borderShown(password), 1);
    EXPECT_EQ(password->labelFeedback()->text(), "At least 6 characters"); // the tab keeps its text

    // Empties the inner field first, so that what is typed next is exactly "oldpass" and not an
    // addition to "newpass".
    password->textField()->setText("");
    typeInto(password, "oldpass");
    leave(password);
    clock.advance(0.35);
    EXPECT_TRUE(password->isValid());
    EXPECT_EQ(borderShown(password), 0);
}

// --- Set-up by kind.

struct KindCase
{
    const char *name;
    int type;
    Traits::KeyboardType keyboard;
    Traits::AutocapitalizationType capitals;
    bool secure;
    const char *placeholderKey; // null: no placeholder
    const char *messageKey; // null: no message
};

class FieldKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(FieldKind, IsStyledAndWordedForItsKind)
{
    MultiLang::setMotherLanguage(1);
    const KindCase &row = GetParam();
    FormInputView view(QRectF(0, 0, 300, 66));
    view.setTextFieldType(row.type);
    view.awakeFromNib();
    const FormInputTextField *field = view.textField();
    EXPECT_EQ(field->type(), row.type);
    EXPECT_EQ(field->traits().keyboardType, row.keyboard);
    EXPECT_EQ(field->traits().autocapitalizationType, row.capitals);
    EXPECT_EQ(field->traits().autocorrectionType, Traits::AutocorrectionType::No);
    EXPECT_EQ(field->isSecureTextEntry(), row.secure);
    // A null key stands for no text. QString's == treats null and empty alike, so the field may
    // return either.
    EXPECT_EQ(field->placeholder(), row.placeholderKey ? text(row.placeholderKey) : QString());
    EXPECT_EQ(view.labelFeedbackText(), row.messageKey ? text(row.messageKey) : QString());
    EXPECT_EQ(view.labelFeedback()->text(), view.labelFeedbackText());
    // Neutral after set-up.
    EXPECT_TRUE(view.shouldDraw());
    EXPECT_TRUE(view.isEmpty());
    EXPECT_FALSE(view.isValid());
    EXPECT_EQ(view.labelFeedback()->alpha(), 0);
    // Black at an alpha of 51 out of 255, which is 20 percent.
    EXPECT_EQ(field->backgroundColor(), QColor(0, 0, 0, 51));
    EXPECT_EQ(field->textColor(), QColor(Qt::white));
    EXPECT_EQ(field->layer()->cornerRadius(), 4);
}

INSTANTIATE_TEST_SUITE_P(FormInputs, FieldKind, ::testing::Values(
    KindCase{"email", FormInputTypeEmail, Traits::KeyboardType::EmailAddress, Traits::AutocapitalizationType::None, false,
             "LOGIN_POPUP_EMAIL", "LOGIN_POPUP_EMAIL_VALID"},
    KindCase{"password", FormInputTypePassword, Traits::KeyboardType::Default, Traits::AutocapitalizationType::Sentences, true,
             "LOGIN_POPUP_PASSWORD", "CHANGE_PASSWORD_POPUP_MINIMUM"},
    KindCase{"plain_text", FormInputTypePlainText, Traits::KeyboardType::Default, Traits::AutocapitalizationType::Sentences, false,
             nullptr, "LOGIN_POPUP_BLANK"},
    KindCase{"unknown_kind", 7, Traits::KeyboardType::Default, Traits::AutocapitalizationType::Sentences, false, nullptr, nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FormInputColours, OwnersColoursReplaceTheDefaults)
{
    MultiLang::setMotherLanguage(1);
    FormInputView view(QRectF(0, 0, 300, 66));
    view.setTextFieldType(FormInputTypeEmail);
    // The three colours are set before awakeFromNib, so the set-up has to keep them and not put
    // its defaults over them.
    view.setTextFieldBackgroundColor(QColor(Qt::white));
    view.setTextFieldTextColor(QColor(Qt::darkGray));
    view.setTextFieldPlaceholderTextColor(QColor(Qt::gray));
    view.awakeFromNib();
    EXPECT_EQ(view.textField()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(view.textField()->textColor(), QColor(Qt::darkGray));
    const auto &runs = view.textField()->attributedPlaceholder().runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().attributes.foregroundColor, QColor(Qt::gray));
}

// --- Geometry of the tab and the field per device class.

struct TabCase
{
    kit::Device::Class device;
    double width;
    double fontSize;
    double tabHeight;
    double fieldHeight;
};

class FeedbackTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(FeedbackTab, StandsRightAlignedOnTheFieldAndNeverOutgrowsIt)
{
    // The device class is chosen before the view is built, because font sizes and the heights of
    // tab and field depend on it.
    kit::Device::setCurrent(GetParam().device);
    MultiLang::setMotherLanguage(1);
    const double width = GetParam().width;
    const double height = 100;
    FormInputView view(QRectF(0, 0, width, height));
    view.setTextFieldType(FormInputTypeEmail);
    view.awakeFromNib();
    const double fh = GetParam().fieldHeight;
    EXPECT_EQ(view.textFieldHeight(), fh);
    // The field sits at the bottom of the view: on the phone, with a height of 44, it starts at
    // 56, and the tab above it at 100 - 44 - 22 = 34.
    EXPECT_EQ(view.textField()->frame(), QRectF(0, height - fh, width, fh));
    // fontSize in the row is the tab's; the field's follows from it, 24 where the tab has 22 and
    // 18 where it has 14.
    EXPECT_NEAR(kit::Font::size(view.textField()->font()), GetParam().fontSize == 22 ? 24 : 18, 1e-6);

    FormInputFeedbackLabel *tab = view.labelFeedback();
    EXPECT_EQ(FormInputFeedbackLabel::tabHeight(), GetParam().tabHeight);
    EXPECT_NEAR(kit::Font::size(tab->font()), GetParam().fontSize, 1e-6);
    const double th = GetParam().tabHeight;
    const QRectF frame = tab->frame();
    EXPECT_NEAR(frame.right(), width, 1e-9);
    EXPECT_EQ(frame.top(), height - fh - th);
    EXPECT_EQ(frame.height(), th);
    EXPECT_LT(frame.width(), width);
    EXPECT_GT(frame.width(), 20);

    // Sixty wide letters need more than the view's width, so the tab is held to that width and
    // starts at x = 0 instead of running out on the left.
    tab->setText(QString(60, QLatin1Char('w')));
    EXPECT_EQ(tab->frame(), QRectF(0, height - fh - th, width, th));

    // The view grows wider: the tab stays right-aligned and as wide as its text.
    tab->setText("Short");
    // Taken before the view grows, so the check below shows that the width stays and only x moves,
    // by the 40 added.
    const double tabWidth = tab->frame().width();
    view.setFrame(QRectF(0, 0, width + 40, height));
    // Runs the pending layout now, so the frames checked below are those for the new width.
    view.layoutIfNeeded();
    EXPECT_EQ(tab->frame(), QRectF(width + 40 - tabWidth, height - fh - th, tabWidth, th));
    EXPECT_EQ(view.textField()->frame().width(), width + 40);
    EXPECT_EQ(view.textField()->wrongBorderShape()->frame().width(), width + 40);
}

INSTANTIATE_TEST_SUITE_P(FormInputs, FeedbackTab, ::testing::Values(
    TabCase{kit::Device::Class::Phone, 335, 14, 22, 44},
    TabCase{kit::Device::Class::Phone4, 280, 14, 22, 40},
    TabCase{kit::Device::Class::Pad, 600, 22, 32, 60}),
    [](const auto &row) { return kit::Device::name(row.param.device).toStdString(); });

TEST(FormInputDirection, TextFollowsTheMotherLanguagesDirection)
{
    // Both pairs need the same type to form one list, hence the explicit qint64. Language 22
    // expects right-aligned text and language 1 left-aligned.
    for (auto [language, alignment] : {std::pair{qint64(22), kit::TextAlignment::Right}, std::pair{qint64(1), kit::TextAlignment::Left}}) {
        MultiLang::setMotherLanguage(language);
        FormInputView view(QRectF(0, 0, 300, 66));
        view.setTextFieldType(FormInputTypeEmail);
        view.awakeFromNib();
        EXPECT_EQ(view.textField()->textAlignment(), alignment) << language;
    }
    // The language outlives the test, so it is put back for those that follow; EXPECT_EQ doesn't
    // leave the loop, so a mismatch still gets here.
    MultiLang::setMotherLanguage(1);
}

} // namespace
