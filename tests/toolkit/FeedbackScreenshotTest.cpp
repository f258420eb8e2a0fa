// What the form inputs (neutral, valid, error shown; left to right and right to left) and the
// check-mark badge, success mark and loading dots look like on each device class. PNGs go to
// ZENTRA_SCREENSHOT_DIR when set; the checks look at the drawn pixels.
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/labels/AttributedStringKVXUtilities.h"
#include "toolkit/controls/CheckButtonView.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/controls/LoadingDotsView.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <gtest/gtest.h>

namespace {

// Whether the pixel at a point (in points) is the error red.
bool isErrorRed(const QImage &image, const QPointF &point)
{
    const QColor c = image.pixelColor(int(point.x() * 2), int(point.y() * 2));
    return std::abs(c.red() - 231) < 12 && std::abs(c.green() - 76) < 12 && std::abs(c.blue() - 60) < 12;
}

// The mean column of near-white ink inside a rect (points), or -1 without any.
double whiteInkCentre(const QImage &image, const QRectF &rect)
{
    double sum = 0;
    int count = 0;
    for (int x = int(rect.left() * 2); x < int(rect.right() * 2); ++x)
        for (int y = int(rect.top() * 2); y < int(rect.bottom() * 2); ++y)
            if (qGray(image.pixel(x, y)) > 225) {
                sum += x;
                ++count;
            }
    return count ? sum / count / 2 : -1;
}

class FormScreens : public ::testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
    void TearDown() override { MultiLang::setMotherLanguage(LanguageTable::kEnglish); }
};

TEST_P(FormScreens, FieldsNeutralValidAndInError)
{
    MultiLang::setMotherLanguage(GetParam().mother);
    kit::testing::VirtualClock clock;
    kit::Window window(GetParam().device);
    kit::testing::Driver driver(window);
    auto *root = new kit::View;
    root->setBackgroundColor(KVXUtilities::getLightBlueColor());
    window.setRootView(root);

    const double width = window.bounds().width();
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(84, 20);
    // The tab height is the device's once a tab has been set up.
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(32, 22) + FormInputView::defaultTextFieldHeight();
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(24, 12, 6);
    QList<FormInputView *> fields;
    for (int type : {FormInputTypePlainText, FormInputTypeEmail, FormInputTypePassword, FormInputTypePassword, FormInputTypeEmail}) {
        auto *field = new FormInputView(QRectF(margin, 30 + fields.size() * (height + gap), width - 2 * margin, height));
        field->setTextFieldType(type);
        field->awakeFromNib();
        root->addSubview(field);
        fields << field;
    }
    FormInputView *name = fields[0];
    FormInputView *email = fields[1];
    FormInputView *password = fields[2];
    FormInputView *repeat = fields[3];
    FormInputView *valid = fields[4];
    repeat->setPasswordView(password);
    repeat->textField()->setAttributedPlaceholder(
        *KVXUtilities::attributedStringWithText(MultiLang::localizedStringForKey("CHANGE_PASSWORD_POPUP_CONFIRM")));

    const auto fill = [&](FormInputView *field, const QString &text) {
        driver.tap(field->textField());
        driver.typeText(text);
        field->resignFirstResponder();
        // The keyboard goes before the next field is tapped: on the small phone it covers the lower ones.
        clock.advance(0);
    };
    fill(email, "learner@mail");
    fill(password, "secret1");
    fill(repeat, "secret2");
    fill(valid, "learner@mail.de");
    clock.advance(0.4);

    auto *success = new SuccessView(100, root);
    root->addSubview(success);
    IOUtilities::setOrigin(success, QPointF(success->frame().x(), valid->frame().bottom() + 30));
    success->animateAppear(true, 0.6);
    clock.advance(0.7);

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath("form_inputs_" + GetParam().name())));

    const double th = FormInputFeedbackLabel::tabHeight();
    for (FormInputView *field : fields) {
        const QRectF frame = field->convertRect(field->bounds(), nullptr);
        // The tab stands on the field's trailing end: the left one right to left.
        const QPointF tabPoint(MultiLang::isMotherRTL() ? frame.left() + 4 : frame.right() - 4, frame.top() + th / 2);
        const bool error = field == email || field == repeat;
        EXPECT_EQ(isErrorRed(image, tabPoint), error) << field->textFieldType();
        // The red border runs along the bottom of a field in error.
        const QPointF bottom(frame.center().x(), frame.bottom() - 1);
        EXPECT_EQ(isErrorRed(image, bottom), error);
    }
    EXPECT_FALSE(name->isValid());
    EXPECT_FALSE(email->isValid());
    EXPECT_TRUE(password->isValid());
    EXPECT_FALSE(repeat->isValid());
    EXPECT_TRUE(valid->isValid());
    // Typed text starts at the side the mother language reads from.
    const QRectF text = valid->textField()->frame().translated(valid->frame().topLeft());
    const double ink = whiteInkCentre(image, text.adjusted(2, 4, -2, -4));
    ASSERT_GT(ink, 0);
    if (GetParam().mother == LanguageTable::kArabic)
        EXPECT_GT(ink, text.center().x());
    else
        EXPECT_LT(ink, text.center().x());
}

INSTANTIATE_TEST_SUITE_P(FeedbackViews, FormScreens, ::testing::ValuesIn(screenCases()), screenCaseName);

class FeedbackScreens : public OnEachDevice
{
};

TEST_P(FeedbackScreens, BadgeDotsAndSuccessMark)
{
    kit::testing::VirtualClock clock;
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    const double width = window.bounds().width();
    const double k = IOUtilitiesGlobals::getValueByDeviceForPhone(1);

    // The connected-account row: a round icon with the badge on its lower right.
    auto *icon = new kit::View(QRectF(40 * k, 40 * k, 60 * k, 60 * k));
    icon->setBackgroundColor(QColor(0x3b, 0x59, 0x98));
    IOUtilities::setRounded(icon);
    root->addSubview(icon);
    auto *badge = new CheckButtonView(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20), 1, QColor(180, 123, 78));
    badge->setCenter(QPointF(icon->center().x() + icon->frame().width() / 2, icon->center().y() + icon->frame().height() / 2 - 10));
    root->addSubview(badge);
    badge->animateAppear(true, 0.2);

    // Dots as the speaking exercise (pulse) and the chatbot (hop, paler) use them.
    const auto makeDots = [&](double y, double minAlpha, double maxAlpha, int type) {
        auto *dots = new LoadingDotsView(QRectF(width / 2 - 30 * k, y, 60 * k, 12 * k));
        dots->setNumberOfDots(3);
        dots->setMinAlpha(minAlpha);
        dots->setMaxAlpha(maxAlpha);
        dots->setAnimationDuration(0.6);
        dots->setLoadingType(type);
        dots->build();
        root->addSubview(dots);
        dots->show();
        return dots;
    };
    LoadingDotsView *pulse = makeDots(140 * k, 0.4, 1, LoadingDotsView::LoadingTypePulse);
    LoadingDotsView *hop = makeDots(180 * k, 0.1, 0.5, LoadingDotsView::LoadingTypeHop);

    auto *success = new SuccessView(100, root);
    root->addSubview(success);
    success->animateAppear(true, 0.6);
    clock.advance(0.61 + 0.6 + 0.01); // two dot steps have run; badge and mark are in

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath("feedback_views_" + kit::Device::name(GetParam()))));

    EXPECT_EQ(badge->alpha(), 1);
    EXPECT_EQ(success->alpha(), 1);
    // The pulse has dimmed the third dot; the hop lifts the third dot.
    const QColor dimmed = image.pixelColor(pulse->convertPoint(pulse->dotViews()[2]->center(), nullptr).toPoint() * 2);
    const QColor rest = image.pixelColor(pulse->convertPoint(pulse->dotViews()[0]->center(), nullptr).toPoint() * 2);
    EXPECT_GT(dimmed.green(), rest.green() + 40); // paler red over white
    EXPECT_LT(hop->dotViews()[2]->layer()->presentation().transform.dy(), -4.5);
}

INSTANTIATE_TEST_SUITE_P(FeedbackViews, FeedbackScreens,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
