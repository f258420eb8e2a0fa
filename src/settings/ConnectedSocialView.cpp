/*
 * Draws a log-in badge from a type number: a coloured circle, an icon button over it, a label
 * beneath and a check mark at the circle's edge. awakeFromNib() builds these views once through
 * commonInit(), which reads the type at that moment, so the type has to be set before. Afterwards
 * connected_ steers the badge: setConnected() turns it on and connect() shows the change, while
 * onTap() reports to the delegate as long as the flag is still false.
 */
#include "settings/ConnectedSocialView.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/CheckButtonView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/images/Image.h"

namespace {

constexpr double kLabelHeight = 30;

} // namespace

ConnectedSocialView::ConnectedSocialView(const QRectF &frame, int type) : kit::View(frame), type_(type) {}

ConnectedSocialView::~ConnectedSocialView() = default;

double ConnectedSocialView::mainButtonSize() { return IOUtilitiesGlobals::getValueByDeviceForPad(70, 50); }

double ConnectedSocialView::fontSize() { return IOUtilitiesGlobals::getValueByDeviceForPad(20, 15); }

double ConnectedSocialView::preferredHeight() { return mainButtonSize() + kLabelHeight; }

void ConnectedSocialView::awakeFromNib()
{
    // A second build would stack another set of views on the first, so the flag is set before
    // building starts.
    if (built_)
        return;
    built_ = true;
    commonInit();
}

void ConnectedSocialView::commonInit()
{
    QString icon;
    switch (type_) {
    case Facebook:
        colorMainButton_ = IOUtilities::easyColorWithRed(48, 87, 151);
        icon = QStringLiteral("facebook-icon");
        statusLabelText_ = QStringLiteral("Facebook");
        break;
    case Google:
        colorMainButton_ = IOUtilities::easyColorWithRed(223, 74, 50);
        icon = QStringLiteral("google-icon");
        statusLabelText_ = QStringLiteral("Google");
        break;
    // Email and any number outside the enum end up here, so type_ may hold an unchecked int.
    default:
        colorMainButton_ = IOUtilities::easyColorWithRed(48, 191, 88);
        icon = QStringLiteral("email-icon");
        statusLabelText_ = MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_EMAIL"));
        break;
    }
    imageMainButton_ = IOUtilitiesGlobals::isPad() ? icon + QStringLiteral("_ipad") : icon;

    const double size = mainButtonSize();
    const double width = bounds().width();
    // On a phone, a badge 100 points wide gets (100 - 50) / 2 = 25, so the circle spans 25 to 75
    // across and 0 to 50 down.
    const QRectF circle((width - size) / 2, 0, size, size);

    auto *background = new kit::View(circle);
    background->setBackgroundColor(colorMainButton_);
    background->layer()->setCornerRadius(size / 2);
    addSubview(background);
    viewBackground_ = background;

    auto *button = new kit::Button(circle);
    button->setImage(kit::Image::named(imageMainButton_));
    button->addTarget(this, [this](kit::Control *) { onTap(); }, kit::Control::TouchUpInside);
    addSubview(button);
    buttonMain_ = button;

    auto *label = new kit::Label(QRectF(0, circle.bottom(), width, kLabelHeight));
    label->setNumberOfLines(2);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::regularFontWithSize(fontSize()));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.2);
    label->setText(statusLabelText_);
    addSubview(label);
    labelStatus_ = label;

    const double checkSize = IOUtilitiesGlobals::getValueByDeviceForPad(28, 20);
    auto *check = new CheckButtonView(checkSize, 1, IOUtilities::easyColorWithRed(180, 123, 78));
    // With that circle the check mark's centre is at (75, 40): on the right edge, 10 points above
    // the bottom.
    check->setCenter(QPointF(circle.right(), circle.bottom() - 10));
    check->setHidden(true);
    addSubview(check);
    checkButtonView_ = check;
}

void ConnectedSocialView::setConnected(bool connected)
{
    // The state goes one way: passing false, or true a second time, changes nothing and does not
    // replay the animation.
    if (connected_ || !connected)
        return;
    connected_ = true;
    connect();
}

void ConnectedSocialView::connect()
{
    if (buttonMain_)
        buttonMain_->setAlpha(0.5);
    if (labelStatus_) {
        labelStatus_->setAlpha(0.5);
        QRectF frame = labelStatus_->frame();
        frame.moveLeft((bounds().width() - frame.width()) / 2);
        labelStatus_->setFrame(frame);
    }
    if (checkButtonView_) {
        checkButtonView_->setHidden(false);
        checkButtonView_->animateAppear(true, kConnectDuration);
    }
}

void ConnectedSocialView::onTap()
{
    // Connecting dims the button but leaves it enabled, so a tap on a connected badge has to be
    // dropped here.
    if (connected_ || !delegate_)
        return;
    delegate_->didTapConnectedSocialView(*this);
}
