/*
 * Shows a person in a table row and lets the user follow or unfollow them. The constructor makes
 * the views, layoutSubviews() places those that depend on the row's width, and loadView() fills
 * them from friendModel_ and index_, so both must be set before it is called. A tap runs from
 * onConnectTap() to sendConnectRequest(), which marks the row busy until one of two callbacks
 * arrives. Since the row may be gone or show another person by then, the callbacks keep the person
 * and the row apart.
 */
#include "settings/FriendTableViewCell.h"

#include "progress/CountryInfo.h"
#include "server/Friend.h"
#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/gestures/Touch.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

namespace {

// The row's measures: 70 points high on a pad, 44 on phones.
double rowHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(70, 44); }
double margin() { return IOUtilitiesGlobals::getValueByDeviceForPad(20, 10); }
// Leaves equal space above and below: 44 - 12 = 32 on phones, 6 points either way, and 70 - 20 =
// 50 on a pad, 10 either way.
double pictureSide() { return rowHeight() - IOUtilitiesGlobals::getValueByDeviceForPad(20, 12); }
QSizeF flagSize() { return QSizeF(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20), IOUtilitiesGlobals::getValueByDeviceForPad(20, 14)); }
QSizeF buttonSize() { return QSizeF(IOUtilitiesGlobals::getValueByDeviceForPad(140, 86), rowHeight() - IOUtilitiesGlobals::getValueByDeviceForPad(26, 14)); }

// Holds the follow button and keeps every touch on it, also while the button is disabled during a
// request: a disabled control hands its touches on, and the table would take a tap on the busy
// button (the second tap of a double tap) for a tap on the row, which opens the profile.
class ButtonArea : public kit::View
{
public:
    using kit::View::View;
    void touchesBegan(kit::Touch &) override {}
    void touchesMoved(kit::Touch &) override {}
    void touchesEnded(kit::Touch &) override {}
    void touchesCancelled(kit::Touch &) override {}
};

} // namespace

FriendTableViewCell::FriendTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier), userManager_(&UserManager::sharedManager())
{
    setSelectionStyle(SelectionStyle::None);
    kit::View *content = contentView();
    const double side = pictureSide();
    auto *picture = new kit::ImageView(QRectF(margin(), (rowHeight() - side) / 2, side, side));
    content->addSubview(picture);
    imageViewProfilePicture_ = picture;

    const QSizeF flag = flagSize();
    // On phones the picture spans 10 to 42, so the flag starts at x = 52 and y = (44 - 14) / 2 =
    // 15.
    auto *flagView = new kit::ImageView(QRectF(picture->frame().right() + margin(), (rowHeight() - flag.height()) / 2, flag.width(), flag.height()));
    flagView->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    flagView->setClipsToBounds(true);
    content->addSubview(flagView);
    imageViewCountryFlag_ = flagView;

    // The name and the button get no frame here, as theirs depend on the content width known in
    // layoutSubviews().
    auto *name = new kit::Label;
    name->setTextColor(Qt::white);
    name->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 15)));
    name->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    content->addSubview(name);
    labelName_ = name;

    auto *button = new kit::Button;
    button->setTitleColor(Qt::white);
    button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 13)));
    button->addTarget(this, [this](kit::Control *) { onConnectTap(); }, kit::Control::TouchUpInside);
    auto *area = new ButtonArea;
    area->addSubview(button);
    content->addSubview(area);
    buttonConnect_ = button;
}

FriendTableViewCell::~FriendTableViewCell() = default;

void FriendTableViewCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    const QSizeF button = buttonSize();
    // The superview is the ButtonArea from the constructor: it takes the place in the row, and the
    // button fills it from its own origin. On a phone row 320 wide the area starts at 320 - 10 -
    // 86 = 224.
    buttonConnect_->superview()->setFrame(QRectF(bounds.width() - margin() - button.width(), (bounds.height() - button.height()) / 2, button.width(), button.height()));
    buttonConnect_->setFrame(QRectF(QPointF(), button));
    const double nameX = imageViewCountryFlag_->frame().right() + margin() / 2;
    // The name takes what is left between flag and button: with the flag ending at 72 it runs from
    // 77 to 219, 142 wide. A row too narrow for that gives 0 instead of a negative width.
    labelName_->setFrame(QRectF(nameX, 0, std::max(0.0, buttonConnect_->superview()->frame().left() - margin() / 2 - nameX), bounds.height()));
}

void FriendTableViewCell::loadView()
{
    setBackgroundColor(index_ % 2 == 1 ? QColor(Qt::transparent) : QColor(255, 255, 255, qRound(0.06 * 255)));
    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, friendModel_.get(), KVXUtilities::PlaceholderAvatarSmall);
    IOUtilities::clearBorder(imageViewProfilePicture_);

    CountryInfo country;
    country.setCode(friendModel_ ? friendModel_->country() : QString());
    imageViewCountryFlag_->setImage(country.getFlagImage());
    imageViewCountryFlag_->layer()->setCornerRadius(2);

    labelName_->setText(friendModel_ ? friendModel_->name() : QString());
    KVXUtilities::setRegularFont(labelName_);

    buttonConnect_->setTitleEdgeInsets(QMarginsF(5, 0, 5, 0));
    buttonConnect_->layer()->setCornerRadius(4);
    KVXUtilities::setLightFont(buttonConnect_);
    updateView();
}

void FriendTableViewCell::updateView()
{
    // A row without a person counts as not following and shows the follow title.
    const bool following = friendModel_ && friendModel_->isFollowing();
    buttonConnect_->setTitle(MultiLang::localizedStringForKey(following ? QStringLiteral("FRIENDS_LEADERBOARD_UNFOLLOW")
                                                                          : QStringLiteral("FRIENDS_LEADERBOARD_FOLLOW")));
    buttonConnect_->setBackgroundColor(following ? QColor(0, 0, 0, qRound(0.2 * 255)) : KVXUtilities::getVeryDarkGreenColor());
}

void FriendTableViewCell::onConnectTap()
{
    // Checked besides disabling the button, because this method is public and can be called
    // without a tap.
    if (isConnecting_)
        return;
    sendConnectRequest();
}

void FriendTableViewCell::sendConnectRequest()
{
    if (!friendModel_)
        return;
    // Marked busy before the request goes out, so that a callback running inside the call would
    // still leave the row idle at the end.
    setConnecting(true);
    const std::shared_ptr<Friend> person = friendModel_;
    // The wanted state is fixed now and captured by value: success stores exactly what was asked
    // for instead of toggling whatever the state is by then.
    const bool follow = !person->isFollowing();
    const QPointer<FriendTableViewCell> self(this);
    // The answer belongs to the person asked about, even when the row shows another one by then.
    userManager_->follow(
        follow, person.get(),
        [self, person, follow] {
            // Comes before the check on the row, since the shared person must be updated even if
            // the row no longer exists.
            person->setIsFollowing(follow);
            if (!self)
                return;
            if (self->friendModel_ == person)
                self->updateView();
            // Busy belongs to the row and not to the person, so it ends here whichever person is
            // shown now.
            self->setConnecting(false);
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            // The failure is reported even when the row is gone; the person's follow state stays
            // as it was.
            KVXUtilities::alertViewWithLocalizedMessage(key)->show();
            if (self)
                self->setConnecting(false);
        });
}

void FriendTableViewCell::setConnecting(bool connecting)
{
    isConnecting_ = connecting;
    buttonConnect_->setEnabled(!connecting);
    buttonConnect_->setAlpha(connecting ? 0.5 : 1);
}
