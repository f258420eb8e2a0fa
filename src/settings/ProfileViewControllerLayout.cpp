// The profile screen's views, built in code per device: the header, the picture with its edit
// button, the two pages of the scroll view (the profile page with the badges, the change-password
// page) and the Save button.

#include "settings/ProfileViewController.h"
#include "settings/SettingsTitleBar.h"

#include "store/Util.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"

namespace {


// Where things sit, per device. Rows are a form field with its label (or feedback tab) above it.
struct ProfileMetrics
{
    // The height of the title bar; loadNavigation() also gets a square back button of this side
    // from it.
    double header;
    double pictureTop;
    // Both width and height; half of it is the corner radius that makes the picture a circle.
    double pictureSize;
    double scrollGap;      // between the picture and the scroll view
    double contentWidth;   // of each page's column
    double pageTop;        // the profile page's first row
    double rowStep;        // from one row of the profile page to the next
    double passwordStep;   // from one row of the change-password page to the next
    double signUpTop;      // the sign-up password fields on the profile page
    double signUpStep;     // between the two sign-up fields
    // The badges start below this height, so raising it pushes them down as well.
    double changeHeight;   // the change-password button
    double saveHeight;
    double labelFont;
    double titleFont;
    double buttonFont;

    // Each braced list fills the fields in the order they are declared, so a field that is added
    // or moved must be matched in all three lists. Only contentWidth depends on the screen given;
    // the other numbers are fixed per device.
    static ProfileMetrics forScreen(const QSizeF &screen)
    {
        // The pad's column has a fixed width and is centred by the pages: on a screen 768 wide it
        // starts at (768 - 480) / 2 = 144. The phones instead keep 20 free on either side.
        if (IOUtilitiesGlobals::isPad())
            return {60, 90, 150, 30, 480, 0, 108, 108, 216, 108, 50, 70, 22, 28, 24};
        // The rows start 40 down here, so the change-password button lands at 40 + 2 * 68 = 176
        // and the sign-up fields start just below that, at 182. On the other devices both tops are
        // equal, for example 2 * 76 = 152.
        if (IOUtilitiesGlobals::isPhone4())
            return {44, 52, 70, 8, screen.width() - 40, 40, 68, 62, 182, 62, 28, 40, 14, 19, 17};
        return {44, 56, 90, 16, screen.width() - 40, 0, 76, 76, 152, 76, 36, 50, 15, 20, 18};
    }
    // The frame of a form holds the feedback tab with the text field under it, so both heights
    // count. A row step smaller than this sum would make neighbouring rows overlap.
    double formHeight() const { return FormInputFeedbackLabel::tabHeight() + FormInputView::defaultTextFieldHeight(); }
};

// Makes a white label and adds it to the parent. The frame is fixed, so a long translation shrinks
// to the width instead of widening the label.
kit::Label *makeProfileLabel(kit::View *parent, const QRectF &frame, double size)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setAdjustsFontSizeToFitWidth(true);
    parent->addSubview(label);
    return label;
}

// A container that shows its subviews but takes no touch itself: the sign-up fields lie over the
// change-password button and the badges, which stay reachable while the fields are hidden.
class PassThroughView : public kit::View
{
public:
    using kit::View::View;
    // The base finds the subview under the point, so a touch on a field still reaches that field.
    // When the container itself is the result, null tells the caller to go on with the views
    // behind it.
    kit::View *hitTest(const QPointF &point) override
    {
        kit::View *hit = kit::View::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};

} // namespace

// The root takes the whole screen, and the other load methods measure view()->bounds(), so this
// frame decides their layout. Clipping cuts off whatever slides beyond the screen's edges.
void ProfileViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    setView(root);
}

// The order of the calls is the stacking order: picture, scroll view, Save button, header. The
// scroll view and viewContent_ must exist before the two page methods run, since these add their
// views to viewContent_.
void ProfileViewController::loadLayout()
{
    loadPicture();
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const QSizeF screen = view()->bounds().size();
    // The same function places the Save button, so the scroll view ends 10 above it on every
    // device. With a screen 667 high, a Save height of 50 and a margin of 10, Save starts at 607;
    // the scroll view then runs from 56 + 90 + 16 = 162 for 435 points.
    const double saveTop = saveButtonTopAbove(screen.height());
    const double top = m.pictureTop + m.pictureSize + m.scrollGap;

    auto *scroll = new kit::ScrollView(QRectF(0, top, screen.width(), saveTop - 10 - top));
    scroll->setPagingEnabled(true);
    scroll->setScrollEnabled(false); // the pages change by the buttons only
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    view()->addSubview(scroll);
    scrollViewContent_ = scroll;
    // Two screens wide: the profile page fills the first width and the change-password page the
    // second. Paging moves by the scroll view's width, so each page must stay exactly one screen
    // wide.
    auto *content = new kit::View(QRectF(0, 0, 2 * screen.width(), scroll->bounds().height()));
    scroll->addSubview(content);
    scroll->setContentSize(content->bounds().size());
    viewContent_ = content;

    loadProfilePage();
    loadChangePasswordPage();
    loadSaveButton();
    // The header goes over the scroll view, which slides under it in sign-up mode.
    loadNavigation();
}

// Builds the shared bar and copies its four view pointers into the members, because the struct
// itself is gone when the method ends. Passing this as owner ties the tap callback to the
// controller's lifetime.
void ProfileViewController::loadNavigation()
{
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const SettingsTitleBar bar = SettingsTitleBar::make(view(), m.header, QStringLiteral("back_white"), KVXUtilities::regularFontWithSize(m.titleFont),
                                                        this, [this] { onButtonBackTap(); });
    viewNavigation_ = bar.bar;
    buttonBack_ = bar.button;
    labelTitle_ = bar.title;
    imageViewSeparator_ = bar.separator;
}

// Stacks three views in one square holder: the picture, the edit badge and a button over both. The
// later views lie on top, so the button must stay the last one added to receive the taps.
void ProfileViewController::loadPicture()
{
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const double width = view()->bounds().width();
    auto *holder = new kit::View(QRectF((width - m.pictureSize) / 2, m.pictureTop, m.pictureSize, m.pictureSize));
    view()->addSubview(holder);
    viewProfilePicture_ = holder;

    auto *picture = new kit::ImageView(holder->bounds());
    picture->setBackgroundColor(IOUtilities::whiteColorWithAlpha(0.1));
    picture->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    picture->layer()->setCornerRadius(m.pictureSize / 2);
    // The round clip is on the image view and not on the holder; clipping the holder would cut off
    // the edit badge, which sits in the square's corner.
    picture->setClipsToBounds(true);
    holder->addSubview(picture);
    imageViewProfilePicture_ = picture;

    const double badge = IOUtilitiesGlobals::getValueByDeviceForPad(44, 30);
    // Puts the badge in the bottom right corner: with a picture of 90 and a badge of 30 it covers
    // 60 to 90 in both directions.
    auto *edit = new kit::ImageView(QRectF(m.pictureSize - badge, m.pictureSize - badge, badge, badge));
    edit->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("add-picture"))));
    edit->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    holder->addSubview(edit);
    imageViewEditPhoto_ = edit;

    // It covers the whole holder, so a tap anywhere on the picture, not just on the badge, opens
    // the picture action.
    auto *button = new kit::Button(holder->bounds());
    button->addTarget(this, [this](kit::Control *) { onButtonProfilePictureTap(); }, kit::Control::TouchUpInside);
    holder->addSubview(button);
    buttonEditPhoto_ = button;
}

// No nib is loaded here, so awakeFromNib() has to be called by hand. The type and the background
// are set before it, and the text field's font after it. The frame is in the parent's coordinates.
FormInputView *ProfileViewController::makeFormInputView(kit::View *parent, const QRectF &frame, int type)
{
    auto *form = new FormInputView(frame);
    form->setTextFieldType(type);
    form->setTextFieldBackgroundColor(IOUtilities::blackColorWithAlpha(0.1));
    form->awakeFromNib();
    form->textField()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)));
    parent->addSubview(form);
    return form;
}

// Lays the page out from top to bottom with y as the running top: name, email, the change-password
// button, then the badges. The sign-up fields do not follow y; they have their own top in the
// metrics and overlap the button.
void ProfileViewController::loadProfilePage()
{
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const double width = view()->bounds().width();
    const double left = (width - m.contentWidth) / 2;
    const double formHeight = m.formHeight();
    const double tab = FormInputFeedbackLabel::tabHeight();
    // Labels share their row's top with the feedback tab, which sits at the field's right end.
    const double labelWidth = m.contentWidth * 0.55;

    // With a page top of 0 and a step of 76 the name row is at 0, the email row at 76 and the
    // button at 152.
    double y = m.pageTop;
    formInputViewName_ = makeFormInputView(viewContent_, QRectF(left, y, m.contentWidth, formHeight), FormInputTypePlainText);
    labelName_ = makeProfileLabel(viewContent_, QRectF(left, y, labelWidth, tab), m.labelFont);
    y += m.rowStep;
    formInputViewEmail_ = makeFormInputView(viewContent_, QRectF(left, y, m.contentWidth, formHeight), FormInputTypeEmail);
    labelEmail_ = makeProfileLabel(viewContent_, QRectF(left, y, labelWidth, tab), m.labelFont);
    y += m.rowStep;

    auto *change = new kit::Button(QRectF(left, y, m.contentWidth, m.changeHeight));
    change->setTitleColor(Qt::white);
    change->setTitleColor(IOUtilities::whiteColorWithAlpha(0.5), kit::Control::Highlighted);
    change->titleLabel()->setFont(KVXUtilities::lightFontWithSize(m.buttonFont));
    change->layer()->setCornerRadius(4);
    change->layer()->setBorderWidth(1);
    change->layer()->setBorderColor(IOUtilities::whiteColorWithAlpha(0.3));
    change->addTarget(this, [this](kit::Control *) { onButtonChangePasswordTap(); }, kit::Control::TouchUpInside);
    viewContent_->addSubview(change);
    buttonChangePassword_ = change;

    // Measured from the bottom of the button: a button at 152 that is 36 high, with a gap of 20,
    // puts the badges at 208.
    const double badgesTop = y + m.changeHeight + IOUtilitiesGlobals::getValueByDeviceForPad(40, 20, 4);
    auto *social = new kit::View(QRectF(left, badgesTop, m.contentWidth, ConnectedSocialView::preferredHeight()));
    viewContent_->addSubview(social);
    viewSocialButtons_ = social;
    const double badgeWidth = m.contentWidth / 3;
    // Indexed by the badge type, so the order here must follow the enum from Email to Google,
    // starting at 0. The type also gives the column, type * badgeWidth; a further type needs an
    // entry here and a new divisor in badgeWidth.
    QPointer<ConnectedSocialView> *badges[] = {&connectedSocialViewEmail_, &connectedSocialViewFacebook_, &connectedSocialViewGoogle_};
    for (int type = ConnectedSocialView::Email; type <= ConnectedSocialView::Google; ++type) {
        auto *badge = new ConnectedSocialView(QRectF(type * badgeWidth, 0, badgeWidth, ConnectedSocialView::preferredHeight()), type);
        badge->awakeFromNib();
        social->addSubview(badge);
        *badges[type] = badge;
    }

    // The extra fields of sign-up mode, over the button and the badges (hidden outside it).
    auto *signUp = new PassThroughView(QRectF(left, m.signUpTop, m.contentWidth, m.signUpStep + formHeight));
    // Added after the button and the badges so that its fields lie above them. The fields inside
    // use the container's own coordinates and therefore start at x 0 instead of left.
    viewContent_->addSubview(signUp);
    viewSignUpPasswordFields_ = signUp;
    formInputViewCreateNewPassword_ = makeFormInputView(signUp, QRectF(0, 0, m.contentWidth, formHeight), FormInputTypePassword);
    formInputViewConfirmNewPassword_ =
        makeFormInputView(signUp, QRectF(0, m.signUpStep, m.contentWidth, formHeight), FormInputTypePassword);
    // A child of viewContent_ and not of the sign-up container, so hiding the container does not
    // hide this label; it needs its own switch.
    labelPassword_ = makeProfileLabel(viewContent_, QRectF(left, m.signUpTop, labelWidth, tab), m.labelFont);
}

// The page is shifted by one screen width to be the second page of the scroll view: on a screen
// 375 wide with a column of 335 it starts at 375 + 20 = 395. Its three fields are spaced by
// passwordStep, and the height covers two steps and the last field.
void ProfileViewController::loadChangePasswordPage()
{
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const double width = view()->bounds().width();
    const double formHeight = m.formHeight();
    auto *page = new kit::View(QRectF(width + (width - m.contentWidth) / 2, 0, m.contentWidth, 2 * m.passwordStep + formHeight));
    viewContent_->addSubview(page);
    viewChangePassword_ = page;
    formInputViewPassword_ = makeFormInputView(page, QRectF(0, 0, m.contentWidth, formHeight), FormInputTypePassword);
    formInputViewNewPassword_ = makeFormInputView(page, QRectF(0, m.passwordStep, m.contentWidth, formHeight), FormInputTypePassword);
    formInputViewCheckPassword_ =
        makeFormInputView(page, QRectF(0, 2 * m.passwordStep, m.contentWidth, formHeight), FormInputTypePassword);
}

void ProfileViewController::loadSaveButton()
{
    const ProfileMetrics m = ProfileMetrics::forScreen(view()->bounds().size());
    const QSizeF screen = view()->bounds().size();
    // On phones both values are equal; on a pad the column of 480 is the limit.
    const double width = std::min(m.contentWidth, screen.width() - 40);
    const QRectF frame((screen.width() - width) / 2, saveButtonTopAbove(screen.height()), width, m.saveHeight);
    // Save is translucent: what scrolls up behind it while the keyboard is up must not show through.
    auto *backing = new kit::View(frame);
    backing->setBackgroundColor(SettingsTitleBar::screenColor());
    backing->layer()->setCornerRadius(4);
    view()->addSubview(backing);
    viewSaveBacking_ = backing;
    // The button shares its frame with the backing and is added after it to lie on top. Code that
    // moves one of them must move the other too.
    auto *save = new kit::Button(frame);
    save->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(26, 20)));
    save->addTarget(this, [this](kit::Control *) { onButtonSaveTap(); }, kit::Control::TouchUpInside);
    view()->addSubview(save);
    buttonSave_ = save;

    // Added after the Save button so that it covers the button, the pages and the picture; only
    // the header is added later, by loadLayout().
    auto *success = new SuccessView(100, view());
    view()->addSubview(success);
    successView_ = success;
}

// Takes the bottom edge as an argument, so the button can be placed above the screen's end or
// above another edge, such as the top of a keyboard. The metrics come from the device's screen and
// not from the view, so the result does not depend on the view's current frame.
double ProfileViewController::saveButtonTopAbove(double bottom) const
{
    const ProfileMetrics m = ProfileMetrics::forScreen(kit::Device::screenSize());
    return bottom - m.saveHeight - IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
}
