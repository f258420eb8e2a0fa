// The sign-up form inside the account screen: the steps and Continue's rules, the name and e-mail
// flying into the card, the step bar and back, the photo sheet with and without a camera, the
// picker with a real picture, a photo taken with a stand-in camera, reset, the sign-up against the
// local server with its success and its refusal, and screenshots of the second step.
#include "AccountScreensTestSupport.h"

#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/KeyboardPicture.h"
#include "support/MediaFixtures.h"
#include "support/StandInCamera.h"
#include "toolkit/bars/ARBSegmentButton.h"
#include "toolkit/controls/SuccessView.h"

#include "kit/images/ImageView.h"
#include "kit/screens/ActionSheet.h"
#include "kit/screens/CameraViewController.h"
#include "kit/screens/ImagePicker.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/KeyboardView.h"

#include <QBuffer>
#include <QImageReader>

namespace accountscreenstest {
namespace {

// Walks the sign-up form the way a learner does, typing into the focused input, tapping Continue
// or the return key, and stepping the virtual clock past each animation before looking again.
// openForm() brings the tests to the first step; continueWith() relies on the form to move the
// focus to the next input, so its calls must follow the order of the steps. The stages count from
// 1, while the step bar and its buttons count from 0. Server replies need the wait helpers instead
// of a plain clock step, because they come through the event loop.
class SignUpFormTest : public AccountScreensTest
{
protected:
    // The account screen on its sign-up tab with the form slid in and the name input focused.
    void openForm(Device device = Device::Phone)
    {
        open(device, true);
        driver_->tap(account_->buttonSignUpWithEmail());
        clock_.advance(account_->scrollAnimationDuration() + 0.01);
        ASSERT_TRUE(form()->formInputName()->textField()->isFirstResponder());
    }
    // Types into the focused input of the current step and taps Continue.
    void continueWith(const QString &typed)
    {
        driver_->typeText(typed);
        tapSettled(form()->buttonContinue());
        clock_.advance(SignUp::kCardAnimationDuration + 0.01);
    }
    // Continue once its look has settled; where the keys cover it (the small phone) the learner
    // reaches it through the keyboard's return key, which runs Continue too.
    void tapContinue()
    {
        // Both rectangles must be in window coordinates to be compared, hence the conversion to
        // nullptr. A null keyboard frame means no keys are up, and the button is then tapped
        // directly.
        const kit::View *button = form()->buttonContinue();
        const QRectF keys = kit::Keyboard::shared().frame();
        if (keys.isNull() || !keys.intersects(button->convertRect(button->bounds(), nullptr))) {
            tapSettled(button);
            return;
        }
        // The same wait as tapSettled() makes, so both ways reach Continue after an equal time on
        // the clock and a test can check the flight's start either way.
        clock_.advance(AccountViewController::kButtonAnimationDuration + 0.01);
        tapReturnKey();
    }
    // Looks the key up by its name in the current layout and taps its middle on the drawn
    // keyboard. pressReturn() skips the keyboard and sends the key event straight to the line
    // edit.
    void tapReturnKey()
    {
        kit::KeyboardView *keys = kit::Keyboard::shared().view();
        ASSERT_TRUE(keys) << "the keyboard is up";
        driver_->tap(keys->convertRect(keys->keyFrame(QStringLiteral("return")), nullptr).center());
    }
    // Read from the presentation layer, so it tells where the pages are drawn now; a page still
    // scrolling gives a value between two multiples of pageWidth().
    double pageOffset() const { return form()->scrollViewContent()->layer()->presentation().bounds.left(); }
    double pageWidth() const { return form()->scrollViewContent()->bounds().width(); }
};

// ---- Steps -------------------------------------------------------------------------------------------

struct NameRow
{
    const char *name;
    const char *typed;
    // The stage expected after Continue, counted from 1: 1 means the name was refused, 2 that the
    // form went on to the e-mail.
    int stage;
};

class NameStep : public SignUpFormTest, public ::testing::WithParamInterface<NameRow>
{
};

TEST_P(NameStep, ABlankNameStaysOnTheFirstStep)
{
    const NameRow &row = GetParam();
    openForm();
    driver_->typeText(QString::fromUtf8(row.typed));
    // The handler is called directly, so the name rule is tested even where the button is
    // disabled.
    form()->onButtonContinueTap();
    clock_.advance(SignUp::kCardAnimationDuration + 0.01);
    EXPECT_EQ(form()->stage(), row.stage);
    // On the second step this is expected to be true although the e-mail is still empty: it tells
    // how the last Continue went, not whether the step on screen is complete.
    EXPECT_EQ(form()->isStageCorrect(), row.stage == 2);
    EXPECT_DOUBLE_EQ(pageOffset(), (row.stage - 1) * pageWidth());
    FormInputView *focused = row.stage == 1 ? form()->formInputName() : form()->formInputEmail();
    EXPECT_TRUE(focused->textField()->isFirstResponder());
    EXPECT_FALSE(form()->buttonContinue()->isEnabled()) << "an invalid name, or an empty e-mail next";
}

INSTANTIATE_TEST_SUITE_P(Rows, NameStep,
                         ::testing::Values(NameRow{"blanks", "   ", 1}, NameRow{"a_name", "Ana", 2},
                                           NameRow{"a_name_with_spaces", "  Ana Lima ", 2}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(SignUpFormTest, AnInvalidAddressStaysOnTheSecondStep)
{
    openForm();
    continueWith(QStringLiteral("Ana"));
    continueWith(QStringLiteral("ana@example"));
    EXPECT_EQ(form()->stage(), 2);
    EXPECT_FALSE(form()->isStageCorrect());
    EXPECT_TRUE(form()->formInputEmail()->textField()->isFirstResponder());
    EXPECT_EQ(form()->labelUserEmail(), nullptr) << "nothing flew into the card";
}

TEST_F(SignUpFormTest, OnTheLastStepEqualLengthsEnableAndTheTapValidates)
{
    openForm();
    continueWith(QStringLiteral("Ana"));
    continueWith(QString::fromLatin1(kEmail));
    ASSERT_EQ(form()->stage(), 3);
    EXPECT_FALSE(form()->buttonContinue()->isEnabled());
    EXPECT_TRUE(form()->formInputPassword()->textField()->isFirstResponder());

    // Lengths decide here: the password has 8 characters, the confirmation first 7 ("secret-") and
    // then 8 ("secret-2"). Continue comes on at the equal length though the texts differ in the
    // last character.
    driver_->typeText(QStringLiteral("secret-1"));
    EXPECT_FALSE(form()->buttonContinue()->isEnabled()) << "the confirmation is still shorter";
    typeInto(form()->formInputCheckPassword(), QStringLiteral("secret-"));
    EXPECT_FALSE(form()->buttonContinue()->isEnabled());
    driver_->typeText(QStringLiteral("2"));
    EXPECT_TRUE(form()->buttonContinue()->isEnabled()) << "same length, different text";

    tapSettled(form()->buttonContinue());
    // A request started by the tap would get time to reach the server, so the count of zero below
    // means that none was sent.
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(form()->buttonContinue()->isEnabled());
    EXPECT_TRUE(form()->formInputCheckPassword()->textField()->isFirstResponder());
    EXPECT_EQ(requestCount("user/signup"), 0);
    EXPECT_EQ(form()->stage(), 3);
}

TEST_F(SignUpFormTest, AnEditThatEmptiesTheInputDisablesContinue)
{
    openForm();
    driver_->typeText(QStringLiteral("A"));
    EXPECT_TRUE(form()->buttonContinue()->isEnabled());
    // An empty text makes retype() only select and erase, which leaves the input focused for the
    // typing that follows.
    retype(form()->formInputName(), QString());
    EXPECT_FALSE(form()->buttonContinue()->isEnabled());
    // The return key runs Continue.
    driver_->typeText(QStringLiteral("Ana"));
    pressReturn(form()->formInputName());
    EXPECT_EQ(form()->stage(), 2);
}

// ---- The card ----------------------------------------------------------------------------------------

class Card : public SignUpFormTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(Card, NameAndAddressFlyBesideThePicture)
{
    openForm(GetParam());
    const bool pad = GetParam() == Device::Pad;
    // Taken before Continue, while the name page is still in place, and in the coordinates of the
    // form's view, where the flying label lives; afterwards the page scrolls away and the field's
    // position no longer marks the start.
    const QRectF nameField = form()->formInputName()->textField()->convertRect(form()->formInputName()->textField()->bounds(), form()->view());
    driver_->typeText(QStringLiteral("Ana"));
    // A failed ASSERT inside a helper ends the helper but not the test, so this wrapper is what
    // stops the test there.
    ASSERT_NO_FATAL_FAILURE(tapContinue());
    kit::Label *name = form()->labelUserName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Ana"));
    EXPECT_EQ(name->superview(), form()->view());
    EXPECT_EQ(name->font(), form()->formInputName()->textField()->font());
    // The tap's lift was 0.05 s ago: the flight from exactly over the input has barely begun.
    const QPointF start = name->layer()->presentation().position;
    EXPECT_NEAR(start.x(), nameField.center().x(), 2.0) << "it starts over the input";
    EXPECT_NEAR(start.y(), nameField.center().y(), 2.0);
    clock_.advance(SignUp::kCardAnimationDuration / 2);
    // The label's own center already holds the goal, while the presentation layer holds the drawn
    // place; at half time the two must differ.
    EXPECT_NE(name->layer()->presentation().position, name->center()) << "still on its way";
    clock_.advance(SignUp::kCardAnimationDuration / 2 + 0.01);

    const QRectF card = form()->viewUserWrapper()->frame();
    const double picture = form()->viewAccountPicture()->bounds().width();
    EXPECT_DOUBLE_EQ(form()->viewAccountPicture()->frame().left(), pad ? 20 : 7);
    // Measured from the card's left edge. On a phone the picture starts at 7 and the name 24 past
    // the picture's width, a gap of 17; on a pad the gap is 44 - 20 = 24.
    EXPECT_DOUBLE_EQ(name->frame().left(), card.left() + picture + (pad ? 44 : 24));
    EXPECT_DOUBLE_EQ(name->center().y(), card.center().y());
    EXPECT_DOUBLE_EQ(name->alpha(), 1.0);

    driver_->typeText(QString::fromLatin1(kEmail));
    ASSERT_NO_FATAL_FAILURE(tapContinue());
    kit::Label *email = form()->labelUserEmail();
    ASSERT_NE(email, nullptr);
    EXPECT_DOUBLE_EQ(email->alpha(), 0.5);
    clock_.advance(SignUp::kCardAnimationDuration + 0.01);
    // With both lines in the card, the name leaves the middle for 5 above it and the e-mail goes
    // 10 below, so their centres lie 15 apart.
    EXPECT_DOUBLE_EQ(name->center().y(), card.center().y() - 5);
    EXPECT_DOUBLE_EQ(email->center().y(), card.center().y() + 10);
    EXPECT_DOUBLE_EQ(email->frame().left(), name->frame().left());
    EXPECT_DOUBLE_EQ(shown(form()->viewUserWrapper()), GetParam() == Device::Phone4 ? 0.0 : 1.0)
        << "the small phone's card makes room for the password step";
}

INSTANTIATE_TEST_SUITE_P(Devices, Card, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

TEST_F(SignUpFormTest, GoingBackAndChangingTheNameReplacesItInTheCardAnUnchangedOneStays)
{
    openForm();
    continueWith(QStringLiteral("Ana"));
    // A QPointer turns null by itself when its label is deleted, so the test can later tell a
    // deleted label from one that was merely replaced.
    const QPointer<kit::Label> first = form()->labelUserName();
    ASSERT_NE(first, nullptr);

    // From the second step the account screen's back button returns to the first step instead of
    // leaving the form.
    driver_->tap(account_->buttonBack());
    clock_.advance(0.4);
    ASSERT_EQ(form()->stage(), 1);
    EXPECT_EQ(form()->viewStepper()->currentSelectedStepIndex(), 0);
    form()->formInputName()->becomeFirstResponder();
    form()->onButtonContinueTap();
    EXPECT_EQ(form()->labelUserName(), first) << "the same name is not flown again";
    clock_.advance(1.1);

    driver_->tap(account_->buttonBack());
    clock_.advance(0.4);
    retype(form()->formInputName(), QStringLiteral("Bea"));
    form()->onButtonContinueTap();
    clock_.advance(1.1);
    ASSERT_NE(form()->labelUserName(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the old label is gone";
    EXPECT_EQ(form()->labelUserName()->text(), QStringLiteral("Bea"));
    // Searches the whole view tree of the form, so an old label left behind would be found even
    // though labelUserName() no longer points to it.
    const QList<kit::Label *> names = form()->view()->findChildren<kit::Label *>();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](kit::Label *label) { return label->text() == QStringLiteral("Ana"); }), 0)
        << "the old name left the card";
}

TEST_F(SignUpFormTest, TheStepBarGoesBackToADoneStepAndForwardOnlyThroughContinue)
{
    openForm();
    continueWith(QStringLiteral("Ana"));
    continueWith(QString::fromLatin1(kEmail));
    ASSERT_EQ(form()->stage(), 3);
    ARBSegmentView *bar = form()->viewStepper();
    driver_->tap(bar->stepButtons().at(0));
    clock_.advance(0.4);
    EXPECT_EQ(form()->stage(), 1);
    EXPECT_DOUBLE_EQ(pageOffset(), 0.0);

    // Forward again: Continue's rules run first; a name made blank keeps the learner here.
    retype(form()->formInputName(), QStringLiteral("  "));
    // The jump to stage 3 must pass the name rule of stage 1 first. It fails, so the bar has to
    // show index 0 again and not the step that was tapped.
    driver_->tap(bar->stepButtons().at(2));
    clock_.advance(0.4);
    EXPECT_EQ(form()->stage(), 1);
    EXPECT_EQ(bar->currentSelectedStepIndex(), 0);

    retype(form()->formInputName(), QStringLiteral("Ana"));
    // Now the jump gets through two steps in one tap: the name is valid again and the e-mail typed
    // earlier still stands. The pages end two page widths along.
    driver_->tap(bar->stepButtons().at(2));
    clock_.advance(1.1);
    EXPECT_EQ(form()->stage(), 3);
    EXPECT_DOUBLE_EQ(pageOffset(), 2 * pageWidth());
    EXPECT_FALSE(form()->buttonContinue()->isEnabled()) << "no valid passwords yet";
}

class FormLayout : public SignUpFormTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(FormLayout, PiecesFollowEachOtherWithoutOverlapInsideTheVisibleArea)
{
    openForm(GetParam());
    const kit::View *root = form()->view();
    // Maps a view's bounds into the form's coordinates; the pieces need not share a parent, so
    // their own frames could not be compared.
    auto frame = [root](const kit::View *view) { return view->convertRect(view->bounds(), root); };
    // Each page's label above its input(s); the deepest page above the step bar, which is above
    // Continue; everything above the bottom of the account screen.
    const QList<std::pair<const kit::View *, const kit::View *>> above{
        {form()->labelName(), form()->formInputName()},
        {form()->labelEmail(), form()->formInputEmail()},
        {form()->labelCreatePassword(), form()->formInputPassword()},
        {form()->formInputPassword(), form()->formInputCheckPassword()},
        {form()->formInputCheckPassword(), form()->viewStepper()},
        {form()->viewStepper(), form()->buttonContinue()},
    };
    for (const auto &[upper, lower] : above)
        EXPECT_LE(frame(upper).bottom(), frame(lower).top() + 0.001) << upper->metaObject()->className();
    EXPECT_LE(frame(form()->viewUserWrapper()).bottom(), frame(form()->labelName()).top());
    // The form begins below the account screen's header, so its usable height is the window's less
    // the header.
    const double visible = window_->bounds().height() - Account::headerHeight();
    EXPECT_LE(frame(form()->buttonContinue()).bottom(), visible);
}

INSTANTIATE_TEST_SUITE_P(Devices, FormLayout, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

// ---- The photo ---------------------------------------------------------------------------------------

// The photo sheet with and without a camera (a stand-in one): taking a photo is listed only with
// one, and the choose button, wherever it sits, still chooses.
struct PhotoSheetRow
{
    const char *name;
    bool camera;
};

class SignUpPhotoSheet : public SignUpFormTest, public ::testing::WithParamInterface<PhotoSheetRow>
{
protected:
    void SetUp() override
    {
        SignUpFormTest::SetUp();
        // The frame source goes in after the base setup and before the form opens, so the sheet
        // finds a camera when it is built. In the other row a real camera would add the take-photo
        // entry and upset the expected titles, so that row is skipped there.
        if (GetParam().camera)
            kit::ImagePicker::shared().setCameraFrameSource([] { return solidCameraFrame(QColor(90, 90, 90)); });
        else if (kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceType::Camera))
            GTEST_SKIP() << "this machine has a camera";
    }
};

TEST_P(SignUpPhotoSheet, APickedPhotoIsScaledToTwoHundredAndKeptThroughAReset)
{
    const PhotoSheetRow &row = GetParam();
    const QString file = MediaFixtures::makePicture(kit::AppPaths::temporaryDirectory() + QStringLiteral("/face.png"), 900, 600);
    ASSERT_FALSE(file.isEmpty());
    QList<kit::ImagePicker::SourceType> asked;
    // Takes the place of the picker's dialog: it hands back the file and records which source was
    // asked for. It holds asked by reference, so it must not run after this test's body ends.
    kit::ImagePicker::shared().setHandler([file, &asked](kit::ImagePicker::SourceType source) {
        asked << source;
        return file;
    });
    openForm();
    driver_->tap(form()->buttonSelectProfilePicture());
    clock_.advance(0.4);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    const auto &sheet = alerts.front();
    EXPECT_NE(dynamic_cast<kit::ActionSheet *>(sheet.get()), nullptr);
    EXPECT_EQ(sheet->title(), text("LESSON_P_TITLE"));
    EXPECT_EQ(sheet->tag(), SignUp::kPhotoSheetTag);
    const QStringList expected = photoSheetTitles(row.camera);
    EXPECT_EQ(sheetButtonTitles(*sheet), expected);
    EXPECT_EQ(sheet->cancelButtonIndex(), expected.size() - 1);
    // With a camera, taking a photo sits at index 0 and pushes choosing to 1; without one,
    // choosing is at 0.
    driver_->tap(sheet->buttonView(row.camera ? 1 : 0));
    ASSERT_TRUE(settleOn(clock_, [&] { return !form()->profilePictureData().isEmpty(); }));
    clock_.advance(0.5); // the sheet's way out
    EXPECT_EQ(asked, QList<kit::ImagePicker::SourceType>{kit::ImagePicker::SourceType::PhotoLibrary});
    EXPECT_TRUE(screenShown()) << "no camera came up";

    QImage stored;
    ASSERT_TRUE(stored.loadFromData(form()->profilePictureData(), "JPG"));
    // The shorter side decides: 600 goes down to 200, a third, and 900 therefore to 300.
    EXPECT_EQ(std::min(stored.width(), stored.height()), 200);
    EXPECT_EQ(stored.width(), 300) << "the aspect is kept";
    EXPECT_FALSE(form()->imageViewProfilePicture()->image().isNull());

    // Comparing the bytes later shows that the reset keeps the very same data and does not encode
    // the picture anew.
    const QByteArray kept = form()->profilePictureData();
    typeInto(form()->formInputName(), QStringLiteral("Ana"));
    tapSettled(form()->buttonContinue());
    clock_.advance(SignUp::kCardAnimationDuration + 0.01);
    ASSERT_EQ(form()->stage(), 2);
    driver_->tap(account_->buttonBack());
    clock_.advance(0.4);
    // The first back went from stage 2 to stage 1; this one leaves the form for the account screen
    // and resets it.
    driver_->tap(account_->buttonBack());
    clock_.advance(0.4);
    ASSERT_FALSE(account_->isInSignUpScreen());
    EXPECT_EQ(form()->stage(), 1);
    EXPECT_EQ(form()->profilePictureData(), kept);
    EXPECT_FALSE(form()->imageViewProfilePicture()->image().isNull());
    EXPECT_EQ(form()->viewAccountPicture()->frame().center().x(), form()->viewUserWrapper()->bounds().center().x()) << "centred again";
}

INSTANTIATE_TEST_SUITE_P(Cameras, SignUpPhotoSheet,
                         ::testing::Values(PhotoSheetRow{"no_camera", false}, PhotoSheetRow{"stand_in_camera", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(SignUpFormTest, APhotoTakenWithTheCameraBecomesThePicture)
{
    const QColor seen(30, 160, 60);
    kit::ImagePicker::shared().setCameraFrameSource([seen] { return solidCameraFrame(seen); });
    openForm();
    driver_->tap(form()->buttonSelectProfilePicture());
    clock_.advance(0.4);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_EQ(alerts.front()->buttonTitleAtIndex(0), text("ACCOUNT_TAKE_PHOTO"));
    driver_->tap(alerts.front()->buttonView(0));
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.05);
    auto *camera = dynamic_cast<kit::CameraViewController *>(account_->presentedViewController());
    ASSERT_TRUE(camera);
    driver_->tap(camera->shutterButton());
    clock_.advance(0.1);
    driver_->tap(camera->usePhotoButton());
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_EQ(account_->presentedViewController(), nullptr);
    EXPECT_TRUE(account_->isInSignUpScreen());

    QImage stored;
    ASSERT_TRUE(stored.loadFromData(form()->profilePictureData(), "JPG"));
    // 200 * 4 / 3 is 266.67, rounded to 267.
    EXPECT_EQ(stored.size(), QSize(267, 200)) << "a 4:3 frame scaled to a 200 side";
    // JPEG is lossy, so each colour channel may differ a little from the frame's; the middle pixel
    // stays clear of the edges.
    const QColor middle = stored.pixelColor(stored.width() / 2, stored.height() / 2);
    EXPECT_NEAR(middle.red(), seen.red(), 6);
    EXPECT_NEAR(middle.green(), seen.green(), 6);
    EXPECT_NEAR(middle.blue(), seen.blue(), 6);
    EXPECT_FALSE(form()->imageViewProfilePicture()->image().isNull());
}

// ---- Signing up -------------------------------------------------------------------------------------

TEST_F(SignUpFormTest, SignUpShowsTheCheckMarkThenClosesTheAccountScreenAndTellsTheOpener)
{
    openForm();
    continueWith(QStringLiteral("Ana Lima"));
    continueWith(QStringLiteral("new@example.org"));
    driver_->typeText(QStringLiteral("secret-42"));
    typeInto(form()->formInputCheckPassword(), QStringLiteral("secret-42"));
    tapSettled(form()->buttonContinue());
    EXPECT_FALSE(form()->buttonContinue()->isEnabled()) << "off while the request runs";
    // Waits for either outcome: stopping at an alert too lets the next line report the server's
    // refusal instead of waiting for a check mark that never comes.
    ASSERT_TRUE(settleOn(clock_, [&] { return !form()->view()->findChildren<SuccessView *>().isEmpty() || !alertMessage().isNull(); }));
    ASSERT_TRUE(alertMessage().isNull()) << alertMessage().toStdString();
    const QJsonObject body = lastBody(QStringLiteral("user/signup"));
    EXPECT_EQ(body.value(QStringLiteral("native")).toObject().value(QStringLiteral("email")).toString(), QStringLiteral("new@example.org"));
    EXPECT_EQ(body.value(QStringLiteral("user")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ana Lima"));

    // Room for the check mark to stay and then for the screen to slide down; a plain clock step is
    // enough, as the reply has already arrived.
    clock_.advance(1.2 + kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_FALSE(screenShown());
    // The exact text matters: Host adds "while shown" if the account screen is still presented, so
    // this proves that the opener was told after the close and just once.
    EXPECT_EQ(host_->heard, QStringList{QStringLiteral("didSignUp")});
}

TEST_F(SignUpFormTest, ATakenAddressShowsItsAlertAndSwitchesContinueOnAgain)
{
    makeAccount();
    openForm();
    continueWith(QStringLiteral("Ana"));
    continueWith(QString::fromLatin1(kEmail));
    driver_->typeText(QStringLiteral("secret-42"));
    typeInto(form()->formInputCheckPassword(), QStringLiteral("secret-42"));
    tapSettled(form()->buttonContinue());
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(0.5);
    EXPECT_EQ(alertMessage(), text("CREATE_PROFILE_EMAIL_EXISTS"));
    EXPECT_TRUE(form()->buttonContinue()->isEnabled());
    // The refusal must not wipe the form: the learner can change the address alone and send again.
    EXPECT_EQ(form()->formInputEmail()->textField()->text(), QString::fromLatin1(kEmail));
    EXPECT_EQ(form()->formInputPassword()->textField()->text(), QStringLiteral("secret-42"));
    EXPECT_TRUE(screenShown());
    EXPECT_TRUE(host_->heard.isEmpty());
}

// ---- Screenshots --------------------------------------------------------------------------------------

// A device, the language learnt and the keyboard the name is typed on (the e-mail address and the
// passwords always take the Latin one), and a name in that language.
struct FormShotCase
{
    const char *name;
    Device device;
    int target;
    // The language expected of the keyboard for the name: "en" where German is learnt, "ko" for
    // Korean and "ar" for Arabic.
    const char *keyboard;
    const char16_t *learner;
};

class FormScreenshots : public SignUpFormTest, public ::testing::WithParamInterface<FormShotCase>
{
protected:
    // The picture of the window now, under the step's name and the row's.
    void save(const char *step)
    {
        ASSERT_NO_FATAL_FAILURE(keyboardpicture::expectKeysDrawnWell(window_->renderImage()));
        // %1 is the step and %2 the row, giving for example account-form-step-1-phone_ko, so no
        // row overwrites another's picture.
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("account-form-%1-%2").arg(QLatin1String(step), QLatin1String(GetParam().name)))));
    }
    // An empty text while no keyboard is up, so a missing keyboard fails the comparison instead of
    // being dereferenced.
    static QString keyboardLanguage() { return kit::Keyboard::shared().view() ? kit::Keyboard::shared().view()->layout().language : QString(); }
};

TEST_P(FormScreenshots, EachStepWithItsKeyboard)
{
    // Set before the form opens, since the name input takes the focus there and brings up its
    // keyboard for this language.
    MultiLang::setTargetLanguage(GetParam().target);
    openForm(GetParam().device);
    EXPECT_EQ(keyboardLanguage(), QString::fromLatin1(GetParam().keyboard));
    driver_->typeText(QString::fromUtf16(GetParam().learner));
    clock_.advance(1.5);
    ASSERT_NO_FATAL_FAILURE(save("step-1"));
    // On to the next step with the keyboard's Next key.
    ASSERT_NO_FATAL_FAILURE(tapReturnKey());
    clock_.advance(SignUp::kCardAnimationDuration + 0.01);
    ASSERT_EQ(form()->stage(), 2);
    EXPECT_EQ(keyboardLanguage(), QStringLiteral("en"));
    EXPECT_FALSE(kit::Keyboard::shared().view()->keyFrame(QStringLiteral("@")).isNull()) << "the e-mail keyboard";
    driver_->typeText(QString::fromLatin1(kEmail));
    clock_.advance(1.5);
    ASSERT_NO_FATAL_FAILURE(save("step-2"));
    ASSERT_NO_FATAL_FAILURE(tapReturnKey());
    clock_.advance(1.5);
    ASSERT_EQ(form()->stage(), 3);
    EXPECT_EQ(keyboardLanguage(), QStringLiteral("en"));
    ASSERT_NO_FATAL_FAILURE(save("step-3"));
}

// Three device classes by three languages learnt, nine rows in all; a new language needs a row for
// each device, with its keyboard and a name that keyboard can type.
INSTANTIATE_TEST_SUITE_P(Devices, FormScreenshots, ::testing::Values(
    FormShotCase{"phone", Device::Phone, LanguageTable::kGerman, "en", u"Ana Lima"},
    FormShotCase{"phone4", Device::Phone4, LanguageTable::kGerman, "en", u"Ana Lima"},
    FormShotCase{"pad", Device::Pad, LanguageTable::kGerman, "en", u"Ana Lima"},
    FormShotCase{"phone_ko", Device::Phone, LanguageTable::kKorean, "ko", u"김하나"},
    FormShotCase{"phone4_ko", Device::Phone4, LanguageTable::kKorean, "ko", u"김하나"},
    FormShotCase{"pad_ko", Device::Pad, LanguageTable::kKorean, "ko", u"김하나"},
    FormShotCase{"phone_ar", Device::Phone, LanguageTable::kArabic, "ar", u"ليلى"},
    FormShotCase{"phone4_ar", Device::Phone4, LanguageTable::kArabic, "ar", u"ليلى"},
    FormShotCase{"pad_ar", Device::Pad, LanguageTable::kArabic, "ar", u"ليلى"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace accountscreenstest
