// The sign-up form's views, per device: the user card with the account picture at the top, the
// three pages (label and input) in a horizontally scrolled strip, the step bar and Continue. The
// 3.5-inch phone starts from the taller phones' spacing between a label and its input, which the
// rises of its inputs, step bar and Continue (SignUpViewController::layout) take back.

#include "server/screens/SignUpViewController.h"

#include "server/screens/AccountViewController.h"
#include "store/Util.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"

namespace {

// The margin on both sides of every label, input, the step bar and Continue, so that they share
// their left and right edges. On a pad 768 points wide it leaves 768 - 2 * 134 = 500 points for
// them.
double signUpMargin() { return IOUtilitiesGlobals::getValueByDeviceForPad(134, 20, 16); }
double labelHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(30, 24, 22); }
// An input is its feedback label's tab and its text field stacked, so the frame needs the height
// of both.
double signUpInputHeight() { return FormInputFeedbackLabel::tabHeight() + FormInputView::defaultTextFieldHeight(); }
// What the 3.5-inch phone's inputs give back (0 elsewhere).
double phone4(double rise) { return IOUtilitiesGlobals::isPhone4() ? rise : 0; }

} // namespace

// The order matters: buildPages starts from the bottom edge of the card that buildCard makes, and
// the fonts come last because makeLabel fills labelsFontRegular_ while the pages are built. No
// texts are set here.
void SignUpViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    setView(root);
    const double cardTop = IOUtilitiesGlobals::getValueByDeviceForPad(30, 6, 6);
    buildCard(root, cardTop);
    // On a pad the card ends at 30 + 140 = 170, so the pages start at 190.
    buildPages(root, viewUserWrapper_->frame().bottom() + IOUtilitiesGlobals::getValueByDeviceForPad(20, 8, 4));

    const double regular = IOUtilitiesGlobals::getValueByDeviceForPad(22, 17, 16);
    for (kit::Label *label : labelsFontRegular_)
        label->setFont(KVXUtilities::regularFontWithSize(regular));
    buttonContinue_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)));
}

// Builds the card across the full width with the picture in its middle. The labels for the name
// and e-mail are not made here, so labelUserName_ and labelUserEmail_ stay null after it.
void SignUpViewController::buildCard(kit::View *root, double top)
{
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(140, 90, 70);
    auto *card = new kit::View(QRectF(0, top, root->bounds().width(), height));
    card->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.12));
    root->addSubview(card);
    viewUserWrapper_ = card;

    const double side = IOUtilitiesGlobals::getValueByDeviceForPad(120, 80, 60);
    // Centred in the card's own coordinates and kept in a member beyond this call. With a side of
    // 80 in a card 320 wide and 90 high the frame starts at (120, 5).
    pictureCentredFrame_ = QRectF((card->bounds().width() - side) / 2, (height - side) / 2, side, side);
    auto *picture = new kit::ImageView(pictureCentredFrame_);
    picture->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("add-picture"))));
    picture->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    card->addSubview(picture);
    viewAccountPicture_ = picture;

    // The photo covers the placeholder inside its rim; the button takes the taps over both.
    const double inset = side * 0.06;
    // In the picture's coordinates. A side of 80 gives an inset of 4.8 and a photo of 70.4 by
    // 70.4.
    auto *photo = new kit::ImageView(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    photo->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // A child of the picture rather than of the card, so it moves along when the picture's frame
    // moves. The same holds for the button below.
    picture->addSubview(photo);
    imageViewProfilePicture_ = photo;
    auto *button = new kit::Button(picture->bounds());
    button->addTarget(this, [this](kit::Control *) { onButtonSelectProfilePicture(); }, kit::Control::TouchUpInside);
    // Added after the photo, which puts it on top.
    picture->addSubview(button);
    // The button sits inside the image view, so the image view has to let touches through to its
    // children.
    picture->setUserInteractionEnabled(true);
    buttonSelectProfilePicture_ = button;
}

// Places a label at y in the page's coordinates and records it in labelsFontRegular_, through
// which loadView gives it its font. A label made any other way would miss that font.
kit::Label *SignUpViewController::makeLabel(kit::View *page, double y)
{
    const double margin = signUpMargin();
    auto *label = new kit::Label(QRectF(margin, y, page->bounds().width() - 2 * margin, labelHeight()));
    label->setTextColor(Qt::white);
    label->setAdjustsFontSizeToFitWidth(true);
    page->addSubview(label);
    labelsFontRegular_ << label;
    return label;
}

// Places an input at y in the page's coordinates and appends it to textFields_. The list's order
// is therefore the order of the calls in buildPages: name, e-mail, password, repeated password.
FormInputView *SignUpViewController::makeInput(kit::View *page, double y, int type)
{
    const double margin = signUpMargin();
    auto *input = new FormInputView(QRectF(margin, y, page->bounds().width() - 2 * margin, signUpInputHeight()));
    // The type goes in before awakeFromNib, as with an input loaded from a nib: properties first,
    // then the set-up that may read them.
    input->setTextFieldType(type);
    input->awakeFromNib();
    page->addSubview(input);
    textFields_ << input;
    return input;
}

// Builds from top to bottom, each part placed from the one before: the strip of pages, the step
// bar below the deepest page, then Continue below the bar. The bar and the button belong to root,
// not to the strip, so they stay put while the pages scroll.
void SignUpViewController::buildPages(kit::View *root, double top)
{
    const double width = root->bounds().width();
    const QSizeF screen = root->bounds().size();
    // Only what lies above the account screen's header is ever seen.
    const double visible = screen.height() - AccountViewController::headerHeight();
    auto *scroll = new kit::ScrollView(QRectF(0, top, width, visible - top));
    // Swiping is off, so the learner cannot drag past a step; the pages move only when code
    // scrolls them.
    scroll->setScrollEnabled(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scroll);
    scrollViewContent_ = scroll;
    // The frame as first laid out, kept so that later changes to the strip's frame have a
    // reference.
    scrollViewOriginalFrame_ = scroll->frame();
    auto *content = new kit::View(QRectF(0, 0, 3 * width, scroll->bounds().height()));
    scroll->addSubview(content);
    viewContent_ = content;

    // Pages stand side by side, one screen width each: at a width of 320 they start at 0, 320 and
    // 640. The index is the stage less one.
    auto makePage = [&](int index) {
        auto *page = new kit::View(QRectF(index * width, 0, width, content->bounds().height()));
        content->addSubview(page);
        return page;
    };
    // Two points below the label, plus 45 on a 3.5-inch phone.
    const double inputTop = labelHeight() + 2 + phone4(kPhone4InputsRise);
    kit::View *namePage = makePage(0);
    labelName_ = makeLabel(namePage, 0);
    formInputName_ = makeInput(namePage, inputTop, FormInputTypePlainText);
    kit::View *emailPage = makePage(1);
    labelEmail_ = makeLabel(emailPage, 0);
    formInputEmail_ = makeInput(emailPage, inputTop, FormInputTypeEmail);
    kit::View *passwordPage = makePage(2);
    labelCreatePassword_ = makeLabel(passwordPage, 0);
    // On a 3.5-inch phone this input starts 45 + 32 = 77 points lower than the base spacing.
    formInputPassword_ = makeInput(passwordPage, inputTop + phone4(kPhone4PasswordRise), FormInputTypePassword);
    // Placed from the first password input's frame, so it already includes both rises and must not
    // add them again.
    formInputCheckPassword_ = makeInput(passwordPage, formInputPassword_->frame().bottom() + 4, FormInputTypePassword);
    // Both inputs are in textFields_ too; this list is for what concerns the password pair alone.
    passwordTextFields_ << formInputPassword_ << formInputCheckPassword_;

    // Below the deepest page, as the taller phones have it (the 3.5-inch phone's rise follows).
    const double pagesBottom = top + formInputCheckPassword_->frame().bottom() - phone4(kPhone4InputsRise + kPhone4PasswordRise);
    const double margin = signUpMargin();
    const double stepperHeight = IOUtilitiesGlobals::getValueByDeviceForPad(48, 36, 32);
    // pagesBottom is already in root's coordinates, as top was added to a position within the
    // page, and it is free of the 77 points. The bar's own rise of 69 is added here, so the bar
    // ends up right once that much is taken back.
    const double stepperTop = pagesBottom + IOUtilitiesGlobals::getValueByDeviceForPad(24, 10, 6) + phone4(kPhone4StepperRise);
    auto *stepper = new ARBSegmentView(QRectF(margin, stepperTop, width - 2 * margin, stepperHeight));
    root->addSubview(stepper);
    viewStepper_ = stepper;

    const double buttonHeight = IOUtilitiesGlobals::getValueByDeviceForPad(60, 44, 40);
    // The bar's rise of 69 is removed before Continue's 83 is added; otherwise a 3.5-inch phone
    // would get 152. Elsewhere both are 0 and Continue simply follows the bar, 36 + 10 = 46 points
    // below its top on a phone with the middle values.
    const double continueTop = stepperTop - phone4(kPhone4StepperRise) + stepperHeight + IOUtilitiesGlobals::getValueByDeviceForPad(20, 10, 6) +
                               phone4(kPhone4ContinueRise);
    const QRectF continueFrame(margin, continueTop, width - 2 * margin, buttonHeight);
    // The shadow under Continue, apart so that the button's fade leaves it alone.
    auto *shadow = new kit::View(continueFrame);
    shadow->setUserInteractionEnabled(false);
    shadow->layer()->setCornerRadius(4);
    shadow->layer()->setShadowColor(Qt::black);
    shadow->layer()->setShadowOpacity(0.2);
    shadow->layer()->setShadowRadius(1);
    shadow->layer()->setShadowOffset(QSizeF(0, 1));
    // Added before the button and with the same frame, so it lies behind it. Whatever moves
    // Continue has to move this view as well.
    root->addSubview(shadow);
    continueButtonShadowLayer_ = shadow;
    auto *button = new kit::Button(continueFrame);
    button->setBackgroundColor(AccountViewController::enabledButtonColor());
    button->setTitleColor(Qt::white);
    button->addTarget(this, [this](kit::Control *) { onButtonContinueTap(); }, kit::Control::TouchUpInside);
    root->addSubview(button);
    buttonContinue_ = button;
}
