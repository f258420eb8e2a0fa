/*
 * Builds and shows a popup card that offers a guest an account, then takes it off the screen
 * again. loadView() stacks the card's labels and buttons from the top down, and viewDidLoad()
 * styles them, wires the taps, sets the texts and starts the show animation. A tap outside the
 * buttons, the later button and the view's disappearance all end in animateRemove(), where
 * removing_ lets only the first of them act. The create button presents the account screen without
 * closing the popup itself.
 */
#include "server/screens/ProfilePopupViewController.h"

#include "server/screens/AccountViewController.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/gestures/Touch.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

namespace {
using ScreenResources::text;
QTransform scaled(double factor) { return QTransform::fromScale(factor, factor); }
} // namespace

ProfilePopupViewController::ProfilePopupViewController() = default;

void ProfilePopupViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    setView(root);

    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(134, 20, 16);
    const double padding = IOUtilitiesGlobals::getValueByDeviceForPad(30, 20, 16);
    const double width = screen.width() - 2 * margin;
    const double inner = width - 2 * padding;
    const double titleSize = IOUtilitiesGlobals::getValueByDeviceForPad(30, 22, 20);
    const double headingSize = IOUtilitiesGlobals::getValueByDeviceForPad(22, 17, 16);
    const double bodySize = IOUtilitiesGlobals::getValueByDeviceForPad(20, 15, 14);
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(16, 10, 8);

    // The card starts without a height, which is known only once everything has been stacked in
    // it. popupView_ must be set before the first makeLabel() call, because that method adds its
    // label to it.
    auto *card = new kit::View(QRectF(margin, 0, width, 0));
    card->setBackgroundColor(KVXUtilities::getDarkCyanColor());
    root->addSubview(card);
    popupView_ = card;

    double y = padding + IOUtilitiesGlobals::getValueByDeviceForPad(20, 14);
    labelTitle_ = makeLabel(QRectF(padding, y, inner, titleSize * 1.4), titleSize, 1);
    y = labelTitle_->frame().bottom() + gap;
    // The progress heading has no text of its own: it keeps the space above the first paragraph.
    labelProgressTitle_ = makeLabel(QRectF(padding, y, inner, gap), headingSize, 1);
    y = labelProgressTitle_->frame().bottom();
    // The height allows 1.3 times the font size for each line, so three lines at size 15 get 58.5.
    // Single-line titles get 1.4 times their size.
    labelProgressSubtitle_ = makeLabel(QRectF(padding, y, inner, bodySize * 1.3 * 3), bodySize, 3);
    y = labelProgressSubtitle_->frame().bottom() + 2 * gap;
    labelFriendsTitle_ = makeLabel(QRectF(padding, y, inner, headingSize * 1.4), headingSize, 1);
    y = labelFriendsTitle_->frame().bottom() + gap / 2;
    labelFriendsSubtitle_ = makeLabel(QRectF(padding, y, inner, bodySize * 1.3 * 2), bodySize, 2);
    y = labelFriendsSubtitle_->frame().bottom() + 2 * gap;

    const double buttonHeight = IOUtilitiesGlobals::getValueByDeviceForPad(60, 44, 40);
    auto *create = new kit::Button(QRectF(padding, y, inner, buttonHeight));
    create->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
    create->setTitleColor(Qt::white);
    create->addTarget(this, [this](kit::Control *) { onButtonCreateProfileTap(); }, kit::Control::TouchUpInside);
    card->addSubview(create);
    buttonCreateProfile_ = create;
    IOUtilities::setRoundedWithRadius(create, 4);

    const double closeSide = IOUtilitiesGlobals::getValueByDeviceForPad(44, 32);
    auto *later = new kit::Button(QRectF(width - closeSide - 8, 8, closeSide, closeSide));
    later->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("search_close"))));
    // An alpha of 51 out of 255 is black at one fifth, a light shade over the card's colour.
    later->setBackgroundColor(QColor(0, 0, 0, 51));
    later->addTarget(this, [this](kit::Control *) { closePopup(); }, kit::Control::TouchUpInside);
    card->addSubview(later);
    buttonLater_ = later;

    // The create button is the lowest item, so its bottom plus the padding closes the card. The
    // real frame then centres it vertically: a card 400 high on a screen of 568 starts at 84.
    const double height = create->frame().bottom() + padding;
    card->setFrame(QRectF(margin, (screen.height() - height) / 2, width, height));
    labelsFontRegular_ << labelTitle_ << labelProgressTitle_ << labelProgressSubtitle_ << labelFriendsTitle_ << labelFriendsSubtitle_;
}

// A single-line label shrinks its font to fit the width, while a label of several lines keeps its
// size and wraps. popupView_ has to exist already.
kit::Label *ProfilePopupViewController::makeLabel(const QRectF &frame, double fontSize, int lines)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(fontSize));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(lines == 1);
    popupView_->addSubview(label);
    return label;
}

// Finishes what loadView() built. The show animation starts here, when the view loads, and comes
// last so that the card appears with its texts and shape in place.
void ProfilePopupViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.7));
    kit::Layer *card = popupView_->layer();
    card->setCornerRadius(5);
    card->setShadowColor(Qt::black);
    card->setShadowOpacity(0.4);
    card->setShadowOffset(QSizeF(0, 0));
    // Half the height as radius turns the square button into a circle: 16 for a side of 32.
    IOUtilities::setRoundedWithRadius(buttonLater_, buttonLater_->bounds().height() / 2);
    // A tap anywhere, on the card too, lets the popup go.
    IOUtilities::setTapAction(view(), [this](kit::GestureRecognizer &) { closePopup(); })->setDelegate(this);

    const double regular = IOUtilitiesGlobals::getValueByDeviceForPad(24, 18);
    buttonCreateProfile_->titleLabel()->setFont(KVXUtilities::regularFontWithSize(regular));
    buttonLater_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(regular));
    updateTexts();
    animateShow();
}

void ProfilePopupViewController::updateTexts()
{
    // The title and the create button use the same key and so read the same.
    labelTitle_->setText(text("LOGIN_POPUP_CREATE_ACCOUNT"));
    // The empty key: these two show no text of their own.
    labelProgressTitle_->setText(MultiLang::localizedStringForKey(QString()));
    buttonLater_->setTitle(MultiLang::localizedStringForKey(QString()));
    labelProgressSubtitle_->setText(text("PROFILE_POPUP_PROGRESS"));
    labelFriendsTitle_->setText(text("FRIENDS_LEADERBOARD_CONNECT"));
    labelFriendsSubtitle_->setText(text("FRIENDS_LEADERBOARD_INVITE"));
    buttonCreateProfile_->setTitle(text("LOGIN_POPUP_CREATE_ACCOUNT"));
}

// If a tap has already started the removal, removing_ turns this second request into nothing.
void ProfilePopupViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    animateRemove();
}

void ProfilePopupViewController::onButtonCreateProfileTap()
{
    presentViewController(AccountViewController::makeFor(nullptr, true), true);
}

void ProfilePopupViewController::closePopup() { animateRemove(); }

// Refuses touches that land on either button or on a view inside it, such as its title. Otherwise
// a tap on the create button could also count as a tap to close. A touch without a view is
// accepted.
bool ProfilePopupViewController::shouldReceiveTouch(kit::GestureRecognizer &, kit::Touch &touch)
{
    const kit::View *hit = touch.view();
    return !hit || !(hit->isDescendantOf(buttonCreateProfile_) || hit->isDescendantOf(buttonLater_));
}

void ProfilePopupViewController::animateShow()
{
    kit::View *root = view();
    // The start state is set outside the animation, so the view jumps to it unseen and then
    // shrinks from 1.3 to its normal size while fading in.
    root->setTransform(scaled(kHiddenScale));
    root->setAlpha(0);
    kit::View::animateWithDuration(kAnimationDuration, [root] {
        root->setTransform(QTransform());
        root->setAlpha(1);
    });
}

void ProfilePopupViewController::animateRemove()
{
    if (removing_)
        return;
    // The flag is never cleared, so one popup object can be taken away only once; showing the
    // popup again takes a new object.
    removing_ = true;
    QPointer<kit::View> root = view();
    kit::View::animateWithDuration(
        kAnimationDuration,
        [root] {
            root->setTransform(scaled(kHiddenScale));
            root->setAlpha(0);
        },
        [root](bool) {
            // By the time the animation ends the view may have been destroyed or already taken out
            // by someone else, so both are checked.
            if (root && root->superview())
                root->removeFromSuperview();
        });
}
