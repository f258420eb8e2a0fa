// The account screen's views, laid out per device: a header, the two tabs with the white line under
// the selected one, and a scroll view twice the screen wide whose left half is the log-in page and
// right half the sign-up page (the sign-up choices, and the form's container waiting one more
// screen width to the right).

#include "server/screens/AccountViewController.h"

#include "store/Util.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/GradientLayer.h"

namespace {

// Like the other helpers here, it takes the pad's value first and smaller devices' values after
// it. A margin of 20 on a 320 wide page leaves 280 for the inputs and buttons.
double pageMargin() { return IOUtilitiesGlobals::getValueByDeviceForPad(134, 20, 16); }
double tabHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(60, 48, 44); }
double buttonHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(60, 48, 44); }
double socialButtonHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(70, 54, 48); }
double spacing() { return IOUtilitiesGlobals::getValueByDeviceForPad(20, 14, 10); }
// One input's frame covers both its feedback tab and the text field below it, so the stacking in
// buildLogInPage() counts them as one block.
double formInputHeight() { return FormInputFeedbackLabel::tabHeight() + FormInputView::defaultTextFieldHeight(); }

// Builds an input in code instead of loading it from a nib, so awakeFromNib() is called by hand.
// The type is set first, so that it is already known when that set-up runs.
FormInputView *makeInput(kit::View *page, const QRectF &frame, int type)
{
    auto *input = new FormInputView(frame);
    input->setTextFieldType(type);
    input->awakeFromNib();
    page->addSubview(input);
    return input;
}

} // namespace

// The height includes the 20 points at the top that buildHeader() keeps free. The tabs and the
// scroll view start at this same height, so a change here moves all three together.
double AccountViewController::headerHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(74, 64); }

// Builds the tree from back to front: background, scroll view, header, tabs. The order of the
// addSubview() calls decides what lies on top, and the fonts come last because the builders fill
// the lists they are set from.
void AccountViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(KVXUtilities::getDarkCyanColor());
    setView(root);

    // The view is given a gradient layer when it is made, which is what makes the cast on the next
    // line valid. It takes no touches, so it can't catch taps meant for other views.
    auto *background = new kit::View(root->bounds(), new kit::GradientLayer);
    static_cast<kit::GradientLayer *>(background->layer())->setColors({KVXUtilities::getCyanColor(), KVXUtilities::getDarkCyanColor()});
    background->setUserInteractionEnabled(false);
    root->addSubview(background);
    imageViewBackground_ = background;

    // The pages lie under the tabs (which move away with the sign-up form).
    const double top = headerHeight();
    auto *scroll = new kit::ScrollView(QRectF(0, top, screen.width(), screen.height() - top));
    // A finger can't drag the pages: the offset changes only from code, which keeps the visible
    // page in step with the selected tab.
    scroll->setScrollEnabled(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    root->addSubview(scroll);
    scrollViewContent_ = scroll;
    // On a 320 wide screen the content is 640 wide: log-in covers 0 to 320 and the sign-up choices
    // 320 to 640. buildSignUpPage() gets its page width by halving this width, so the factor of
    // two must stay.
    auto *content = new kit::View(QRectF(0, 0, 2 * screen.width(), scroll->bounds().height()));
    scroll->addSubview(content);
    viewContent_ = content;

    // The header and tabs are added after the scroll view and so lie over it. The tabs cover the
    // top of both pages, which is why each page starts its own stacking at tabHeight().
    buildHeader(root);
    buildTabs(root);
    // Log-in gets a page view of its own, while the sign-up builder gets the whole content,
    // because it adds two views to it.
    auto *logInPage = new kit::View(QRectF(0, 0, screen.width(), content->bounds().height()));
    content->addSubview(logInPage);
    buildLogInPage(logInPage);
    buildSignUpPage(content);

    // This must follow the builders, since makeTab, makeSeparator() and buildLogInPage() add to
    // these lists; any earlier, the loops would find them empty. The title is in no list and gets
    // its font directly. The social buttons are in none either, so no font is set for them here.
    const double regular = IOUtilitiesGlobals::getValueByDeviceForPad(22, 17);
    labelTitle_->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    for (kit::Label *label : labelsFontRegular_)
        label->setFont(KVXUtilities::regularFontWithSize(regular));
    for (kit::Button *button : buttonsFontRegular_)
        button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(regular));
    for (kit::Button *button : buttonsFontLight_)
        button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 15)));
}

void AccountViewController::buildHeader(kit::View *root)
{
    const double width = root->bounds().width();
    // The strip left free for the status bar. What remains of the header is the side of the square
    // back button: 64 - 20 = 44, or 74 - 20 = 54 on a pad.
    const double status = 20;
    auto *header = new kit::View(QRectF(0, 0, width, headerHeight()));
    header->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.15));
    root->addSubview(header);
    viewHeader_ = header;

    const double side = header->bounds().height() - status;
    auto *back = new kit::Button(QRectF(4, status, side, side));
    // The arrow is mirrored in right-to-left languages, though the button itself stays at the left
    // edge.
    back->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("back_white"))).imageFlippedForRightToLeftLayoutDirection());
    back->addTarget(this, [this](kit::Control *) { onBackButtonTap(); }, kit::Control::TouchUpInside);
    header->addSubview(back);
    buttonBack_ = back;

    // The title is inset equally on both sides, so it stays centred on the screen and clear of the
    // back button. With a width of 320 and a side of 44 it starts at 52 and is 216 wide.
    auto *title = new kit::Label(QRectF(side + 8, status, width - 2 * (side + 8), side));
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setAdjustsFontSizeToFitWidth(true);
    header->addSubview(title);
    labelTitle_ = title;
}

void AccountViewController::buildTabs(kit::View *root)
{
    const double width = root->bounds().width();
    auto *tabs = new kit::View(QRectF(0, headerHeight(), width, tabHeight()));
    root->addSubview(tabs);
    viewTabControl_ = tabs;

    // The helper captures locals by reference, which holds because it is called only within this
    // method. The tap handler outlives the method, so it keeps just the action, moved into it by
    // value.
    auto makeTab = [&](double x, std::function<void()> action) {
        auto *tab = new kit::Button(QRectF(x, 0, width / 2, tabs->bounds().height()));
        tab->setTitleColor(Qt::white);
        tab->addTarget(this, [action = std::move(action)](kit::Control *) { action(); }, kit::Control::TouchUpInside);
        tabs->addSubview(tab);
        buttonsFontRegular_ << tab;
        return tab;
    };
    buttonViewControlLogIn_ = makeTab(0, [this] { onButtonControlLogInTap(); });
    buttonViewControlSignUp_ = makeTab(width / 2, [this] { onButtonControlSignUpTap(); });

    const double lineHeight = IOUtilitiesGlobals::getValueByDeviceForPad(4, 3);
    // The line starts under the log-in tab and is exactly one tab wide, so moving it by half the
    // screen puts it under the other tab. Without touches of its own it lets taps on the bottom
    // edge reach the tab.
    auto *line = new kit::View(QRectF(0, tabs->bounds().height() - lineHeight, width / 2, lineHeight));
    line->setBackgroundColor(Qt::white);
    line->setUserInteractionEnabled(false);
    tabs->addSubview(line);
    imageViewWhiteLine_ = line;
}

// Places a centred label with a thin line on either side and returns the label, so the caller can
// stack below it and its text can be set later.
kit::Label *AccountViewController::makeSeparator(kit::View *page, double y, double margin)
{
    const double width = page->bounds().width() - 2 * margin;
    const double labelWidth = IOUtilitiesGlobals::getValueByDeviceForPad(80, 50);
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(30, 20);
    auto *label = new kit::Label(QRectF(margin + (width - labelWidth) / 2, y, labelWidth, height));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    page->addSubview(label);
    labelsFontRegular_ << label;
    // The lines on either side of the word.
    const double lineWidth = (width - labelWidth) / 2 - 8;
    for (double x : {margin, margin + width - lineWidth}) {
        auto *line = new kit::View(QRectF(x, y + height / 2, lineWidth, 1));
        line->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.4));
        page->addSubview(line);
        // Only the log-in page's lines join the views to be hidden. The test works because
        // buildSignUpPage() sets viewSignUpButtons_ before it asks for its separator.
        if (page != viewSignUpButtons_)
            hideViews_ << line;
    }
    return label;
}

// Shared by both pages. It sets the icon, colours and action but no title, and the action is
// called without the sender.
SocialConnectButton *AccountViewController::makeSocialButton(kit::View *page, const QRectF &frame, const QString &icon,
                                                             const QColor &colour, std::function<void()> action)
{
    auto *button = new SocialConnectButton(frame, kit::Image::named(Util::getImageByDevice(icon)));
    button->setBackgroundColor(colour);
    button->setTitleColor(Qt::white);
    button->addTarget(this, [action = std::move(action)](kit::Control *) { action(); }, kit::Control::TouchUpInside);
    page->addSubview(button);
    return button;
}

// Stacks the page downwards, each frame starting from the bottom of the one before it. A changed
// height or gap therefore shifts everything below it without further edits.
void AccountViewController::buildLogInPage(kit::View *page)
{
    const double margin = pageMargin();
    const double width = page->bounds().width() - 2 * margin;
    const double gap = spacing();
    double y = tabHeight() + IOUtilitiesGlobals::getValueByDeviceForPad(40, 20, 10);

    // The reset label stands over the e-mail's text field, where the e-mail's feedback tab was.
    auto *resetLabel = new kit::Label(QRectF(margin, y + 12, width * 0.6, FormInputFeedbackLabel::tabHeight()));
    resetLabel->setTextColor(Qt::white);
    page->addSubview(resetLabel);
    labelResetPassword_ = resetLabel;
    labelsFontRegular_ << resetLabel;

    formInputEmail_ = makeInput(page, QRectF(margin, y, width, formInputHeight()), FormInputTypeEmail);
    formInputPassword_ = makeInput(page, QRectF(margin, formInputEmail_->frame().bottom() + 4, width, formInputHeight()), FormInputTypePassword);

    auto *forgot = new kit::Button(QRectF(margin, formInputPassword_->frame().bottom() + 2, width, IOUtilitiesGlobals::getValueByDeviceForPad(40, 30)));
    forgot->setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Right);
    forgot->setTitleColor(QColor::fromRgbF(1, 1, 1, 0.8));
    forgot->addTarget(this, [this](kit::Control *) { onButtonForgotPasswordTap(); }, kit::Control::TouchUpInside);
    page->addSubview(forgot);
    buttonForgotPassword_ = forgot;
    buttonsFontLight_ << forgot;

    auto *logIn = new kit::Button(QRectF(margin, forgot->frame().bottom() + gap / 2, width, buttonHeight()));
    logIn->setBackgroundColor(enabledButtonColor());
    logIn->setTitleColor(Qt::white);
    logIn->layer()->setShadowColor(Qt::black);
    logIn->layer()->setShadowOpacity(0.2);
    logIn->layer()->setShadowRadius(1);
    logIn->layer()->setShadowOffset(QSizeF(0, 1));
    logIn->addTarget(this, [this](kit::Control *) { onButtonLogInTap(); }, kit::Control::TouchUpInside);
    page->addSubview(logIn);
    buttonLogIn_ = logIn;
    buttonsFontRegular_ << logIn;

    labelFirstSeparatorText_ = makeSeparator(page, logIn->frame().bottom() + gap, margin);

    const double socialTop = labelFirstSeparatorText_->frame().bottom() + gap;
    // Two equal buttons share the row with 10 between them. For a width of 280 and a margin of 20
    // each is 135 wide, and they start at 20 and 165.
    const double half = (width - 10) / 2;
    buttonFacebook_ = makeSocialButton(page, QRectF(margin, socialTop, half, socialButtonHeight()), QStringLiteral("facebook-icon"),
                                       QColor(59, 89, 152), [this] { onButtonLogInFacebookTap(); });
    buttonGoogle_ = makeSocialButton(page, QRectF(margin + half + 10, socialTop, half, socialButtonHeight()), QStringLiteral("google-icon"),
                                     QColor(221, 75, 57), [this] { onButtonLogInGoogleTap(); });

    // Together with the separator's two lines, this is all of the page that is not needed for a
    // password reset. The e-mail input, the reset label and the log-in button stay out of the
    // list.
    hideViews_ << formInputPassword_.data() << forgot << labelFirstSeparatorText_.data() << buttonFacebook_.data() << buttonGoogle_.data();
}

void AccountViewController::buildSignUpPage(kit::View *content)
{
    const double pageWidth = content->bounds().width() / 2;
    auto *choices = new kit::View(QRectF(pageWidth, 0, pageWidth, content->bounds().height()));
    content->addSubview(choices);
    // This has to be set before makeSeparator() runs below, as that method compares its page with
    // it to keep these lines out of hideViews_.
    viewSignUpButtons_ = choices;

    const double margin = pageMargin();
    const double width = pageWidth - 2 * margin;
    const double gap = spacing();
    const double height = socialButtonHeight();
    double y = tabHeight() + IOUtilitiesGlobals::getValueByDeviceForPad(60, 34, 20);
    // The e-mail choice uses the social button's size and style so that the three choices line up.
    buttonSignUpWithEmail_ = makeSocialButton(choices, QRectF(margin, y, width, height), QStringLiteral("email-icon"),
                                              QColor::fromRgbF(0, 0, 0, 0.2), [this] { onSignUpTap(); });
    labelSecondSeparatorText_ = makeSeparator(choices, buttonSignUpWithEmail_->frame().bottom() + gap, margin);
    y = labelSecondSeparatorText_->frame().bottom() + gap;
    buttonSignUpFacebook_ = makeSocialButton(choices, QRectF(margin, y, width, height), QStringLiteral("facebook-icon"),
                                             QColor(59, 89, 152), [this] { onSignUpFacebookTap(); });
    y = buttonSignUpFacebook_->frame().bottom() + 10;
    buttonSignUpGoogle_ = makeSocialButton(choices, QRectF(margin, y, width, height), QStringLiteral("google-icon"),
                                           QColor(221, 75, 57), [this] { onSignUpGoogleTap(); });

    // Over the sign-up half, from the top of the tabs down; moved one more width right on loading.
    auto *container = new kit::View(QRectF(pageWidth, 0, pageWidth, content->bounds().height()));
    content->addSubview(container);
    viewSignUp_ = container;
}
