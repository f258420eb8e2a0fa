/*
 * Shows the settings as a table of three sections and opens, toggles or runs what a row stands
 * for. An index path drives everything: it gives the title key, the accessory (a switch or an
 * arrow) and the screen to present. Rows without a screen act through their switch or directly in
 * the selection handler. The sign-in state of the user manager decides the account row, the
 * connect button and the picture, so both the profile area and the table are refreshed when the
 * screen appears and after a login. The preferences manager holds the state behind the switches.
 */
#include "settings/SettingsViewController.h"

#include "server/User.h"
#include "server/UserManager.h"
#include "server/screens/AccountViewController.h"
#include "settings/AboutViewController.h"
#include "settings/CTFeedbackViewController.h"
#include "settings/CategoriesResourcesViewController.h"
#include "settings/ChooseLangViewController.h"
#include "settings/MoreAppsViewController.h"
#include "settings/NotificationsViewController.h"
#include "settings/ProfileViewController.h"
#include "shell/RFRateMe.h"
#include "shell/FirstRunScreen.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/TransitionAnimator.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Bundle.h"
#include "kit/layers/Layer.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/NavigationController.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"

#include <algorithm>
#include <cmath>

namespace {

QString text(const QString &key) { return MultiLang::localizedStringForKey(key); }

// The rows of each section, by title key; the review row's title is formatted instead.
const QStringList &generalRowKeys()
{
    // The position in the list is the row number. Rows 0 and 1 open screens in
    // getSettingsViewControllerForIndexPath(), and rows from kFirstPreferenceRow on become
    // switches, so reordering the keys means changing those places too.
    static const QStringList keys{QStringLiteral("SETTING_CHANGE_LANGUAGE"), QStringLiteral("SETTING_NOTIFICATIONS"),
                                  QStringLiteral("SETTING_SOUND_EFFECTS"), QStringLiteral("SETTING_AUTO_PLAY"),
                                  QStringLiteral("SETTING_AUTO_CONTINUE")};
    return keys;
}

const QStringList &otherRowKeys()
{
    // The order must match the row constants such as MoreAppsRow and AboutRow. The null string
    // keeps the review row's place, so that the row count and the rows after it stay right.
    static const QStringList keys{QStringLiteral("SETTING_MORE_APPS"), QStringLiteral("SETTING_FEEDBACK"), QString(),
                                  QStringLiteral("SETTING_CATEGORY_RESOURCES"), QStringLiteral("SETTING_ABOUT")};
    return keys;
}

// The upper limit is the number of keys, so a key appended to the general section automatically
// becomes a switch row.
bool isPreferenceRow(const kit::IndexPath &path)
{
    return path.section == SettingsViewController::GeneralSection && path.row >= SettingsViewController::kFirstPreferenceRow
        && path.row < generalRowKeys().size();
}

double cellFontSize() { return IOUtilitiesGlobals::getValueByDeviceForPad(24, 16); }

} // namespace

// ---- Row ------------------------------------------------------------------------------------------

SettingsViewController::Cell::Cell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    label_ = new kit::Label;
    label_->setTextColor(Qt::white);
    label_->setBackgroundColor(Qt::transparent);
    KVXUtilities::setFontWithStyle(label_, 6, cellFontSize());
    label_->setMinimumScaleFactor(0.6);
    // Hands the cell its own label in place of the default one, so that layoutSubviews() can place
    // it through label_.
    setTextLabel(label_);
    const double side = profilePictureSide();
    pictureView_ = new kit::ImageView(QRectF(0, 0, side, side));
    pictureView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    pictureView_->setClipsToBounds(true);
    pictureView_->layer()->setCornerRadius(side / 2);
    // Hidden from the start, because only the account row of a signed-in user shows a picture.
    pictureView_->setHidden(true);
    contentView()->addSubview(pictureView_);
}

// The label's left edge depends on whether the picture is hidden, so each change asks for a new
// layout.
void SettingsViewController::Cell::setPictureVisible(bool visible)
{
    pictureView_->setHidden(!visible);
    setNeedsLayout();
}

// The base runs first and settles the content view's size; the frames set afterwards replace its
// placing of the label. With an inset of 10 and a picture side of 30, the picture starts at 15 and
// the label at 15 + 30 + 10 = 55. Without a picture the label starts at 15.
void SettingsViewController::Cell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    const QSizeF content = contentView()->bounds().size();
    double left = headerInset() * 1.5;
    if (!pictureView_->isHidden()) {
        const double side = pictureView_->frame().width();
        pictureView_->setFrame(QRectF(left, (content.height() - side) / 2, side, side));
        left += side + headerInset();
    }
    // In a very narrow cell the subtraction could go below zero; the limit keeps the width valid.
    label_->setFrame(QRectF(left, 0, std::max(0.0, content.width() - left - headerInset()), content.height()));
}

// ---- Screen ---------------------------------------------------------------------------------------

SettingsViewController::SettingsViewController()
    : preferencesManager_(&PreferencesManager::sharedManager())
    , userManager_(&UserManager::sharedManager())
{
    // The base class gets the same manager, so both work on one account state.
    setUserManager(userManager_);
}

SettingsViewController::~SettingsViewController() = default;

double SettingsViewController::headerInset() { return IOUtilitiesGlobals::getValueByDeviceForPhone(10); }

double SettingsViewController::sectionHeaderHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(44, 25); }

double SettingsViewController::profilePictureSide() { return IOUtilitiesGlobals::getValueByDeviceForPhone(30); }

void SettingsViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    kit::Analytics::shared().logEvent(QStringLiteral("Settings: Visit"));
    // Created once and returned for presenting as well as dismissing, so it must exist before a
    // row can be tapped.
    animator_ = std::make_shared<TransitionAnimator>();
    updateLabelsWithCurrentLocale();
    IOUtilities::setRoundedWithRadius(buttonConnect_, kConnectButtonCornerRadius);
    tableViewContent_->setRowHeight(IOUtilitiesGlobals::getValueByDeviceForPad(80, 52));
    tableViewContent_->setDataSource(this);
    tableViewContent_->setDelegate(this);
    updateProfileInfo();
    KVXUtilities::setLightFont(labelsFontLight_);
    KVXUtilities::setLightFont(QList<QObject *>{buttonConnect_.data()});
}

// Runs again after a screen opened from a row has closed. That screen may have changed the
// language or the account, so the texts, the profile area and all rows are read afresh.
void SettingsViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    updateLabelsWithCurrentLocale();
    updateProfileInfo();
    tableViewContent_->reloadData();
}

void SettingsViewController::updateLabelsWithCurrentLocale() { lblSettingDesc_->setText(text(QStringLiteral("SETTING_LABEL"))); }

// The same button serves both sign-in states, so each branch must also undo what the other one
// set: signed in means a border and no shadow, signed out means a shadow, a filled background and
// no border. A property added to one branch needs its counterpart in the other.
void SettingsViewController::updateProfileInfo()
{
    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, userManager_->currentUser(), KVXUtilities::PlaceholderAvatarLarge);
    kit::Layer *connect = buttonConnect_->layer();
    if (userManager_->isUserLoggedInDoviri()) {
        const User *user = userManager_->currentUser();
        // The current user can be null even in this branch; the name is then left blank.
        lblUserName_->setText(user ? user->name() : QString());
        connect->setBackgroundColor(Qt::transparent);
        connect->setShadowOpacity(0);
        IOUtilities::setBorderWithColor(buttonConnect_, IOUtilities::whiteColorWithAlpha(0.6));
        buttonConnect_->setBackgroundImage(kit::Image());
        buttonConnect_->setTitle(text(QStringLiteral("SETTING_SIGNOUT")));
    } else {
        lblUserName_->setText(text(QStringLiteral("NOT_CONNECTED")));
        connect->setShadowColor(Qt::black);
        connect->setShadowRadius(1);
        connect->setShadowOpacity(0.3);
        connect->setShadowOffset(QSizeF(0, 1));
        connect->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
        IOUtilities::clearBorder(buttonConnect_);
        buttonConnect_->setTitle(text(QStringLiteral("LOGIN_POPUP_CREATE_ACCOUNT")));
    }
}

// ---- The list's table -------------------------------------------------------------------------------

QString SettingsViewController::getTitleKeyForSettingsSection(int section)
{
    switch (section) {
    case AccountSection:
        return QStringLiteral("ACCOUNT_MY_ACCOUNT");
    case GeneralSection:
        return QStringLiteral("SETTINGS_GENERAL");
    case OtherSection:
        return QStringLiteral("Other");
    default:
        return QString();
    }
}

// Returns a null string for a row or section that does not exist, and for the review row.
// QList::value() gives a default string for an index out of range, so no bounds check is needed
// here.
QString SettingsViewController::getSettingsCellTitleKeyForIndexPath(const kit::IndexPath &indexPath) const
{
    switch (indexPath.section) {
    case AccountSection:
        if (indexPath.row != 0)
            return QString();
        return userManager_->isUserLoggedInDoviri() ? QStringLiteral("SETTING_PROFILE") : QStringLiteral("LOGIN_POPUP_CREATE_ACCOUNT");
    case GeneralSection:
        return generalRowKeys().value(indexPath.row);
    case OtherSection:
        return otherRowKeys().value(indexPath.row);
    default:
        return QString();
    }
}

QString SettingsViewController::getSettingsCellTitleForIndexPath(const kit::IndexPath &indexPath) const
{
    // Checked before the key lookup, because this row's key is null and would give a blank title.
    // The app's display name replaces the placeholder in the translated text.
    if (indexPath == kit::IndexPath{OtherSection, ReviewRow})
        return text(QStringLiteral("Rate %@")).replace(QStringLiteral("%@"), kit::Bundle::main().displayName());
    const QString key = getSettingsCellTitleKeyForIndexPath(indexPath);
    return key.isNull() ? QString() : text(key);
}

// Null means that the row opens no screen. This covers the switch rows as well as the feedback and
// review rows, which didSelectRowAtIndexPath() handles itself.
std::shared_ptr<kit::ViewController> SettingsViewController::getSettingsViewControllerForIndexPath(const kit::IndexPath &indexPath)
{
    switch (indexPath.section) {
    case AccountSection:
        if (indexPath.row != 0)
            return nullptr;
        // The same row leads to the profile when signed in and to the account screen otherwise,
        // matching the title key chosen for it.
        if (userManager_->isUserLoggedInDoviri())
            return std::make_shared<ProfileViewController>();
        return AccountViewController::makeFor(this, true);
    case GeneralSection:
        if (indexPath.row == 0)
            return std::make_shared<ChooseLangViewController>();
        if (indexPath.row == 1)
            return std::make_shared<NotificationsViewController>();
        return nullptr;
    case OtherSection:
        if (indexPath.row == MoreAppsRow)
            return std::make_shared<MoreAppsViewController>();
        if (indexPath.row == ResourcesRow)
            return std::make_shared<CategoriesResourcesViewController>();
        if (indexPath.row == AboutRow)
            return std::make_shared<AboutViewController>();
        return nullptr;
    default:
        return nullptr;
    }
}

int SettingsViewController::numberOfSectionsInTableView(kit::TableView *) { return 3; }

// The counts come from the key lists, so a row appears as soon as its key is added.
int SettingsViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    switch (section) {
    case AccountSection:
        return 1;
    case GeneralSection:
        return int(generalRowKeys().size());
    case OtherSection:
        return int(otherRowKeys().size());
    default:
        return 0;
    }
}

// Cells are reused, so everything a former row may have left is overwritten: picture, text,
// background and accessory. The picture is cleared first and loaded again just for the account row
// of a signed-in user.
kit::TableViewCell *SettingsViewController::cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    // The cast is unchecked, so this identifier must be registered with the Cell class.
    auto *cell = static_cast<Cell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SettingsCell")));
    cell->pictureView()->setImage(kit::Image());
    cell->setPictureVisible(false);
    cell->label()->setText(getSettingsCellTitleForIndexPath(indexPath));
    // Odd rows get a faint tint. The count restarts in each section, so the first row of a section
    // is always clear.
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? IOUtilities::whiteColorWithAlpha(0.02) : QColor(Qt::transparent));
    configureAccessory(cell, indexPath);
    if (indexPath == kit::IndexPath{AccountSection, 0} && userManager_->isUserLoggedInDoviri())
        loadAccountPicture(cell);
    return cell;
}

// Makes a new accessory view each time instead of reusing the cell's old one, so a switch never
// carries the tag or state of another row.
void SettingsViewController::configureAccessory(Cell *cell, const kit::IndexPath &indexPath)
{
    if (isPreferenceRow(indexPath)) {
        auto *toggle = new kit::Switch;
        // The preference id is the row's distance from the first switch row: the first has id 0,
        // the next id 1. The order of the keys therefore has to follow the ids of the preferences
        // manager.
        const int preference = indexPath.row - kFirstPreferenceRow;
        // The tag carries the id to onPreferenceSwitchToggle(), which gets the switch and not the
        // row.
        toggle->setTag(preference);
        toggle->setOn(preferencesManager_->isActivePreferenceWithId(preference));
        toggle->setOnTintColor(KVXUtilities::getVeryDarkGreenColor());
        toggle->setOffTrackColor(IOUtilities::blackColorWithAlpha(0.2));
        toggle->setTintColor(Qt::transparent);
        // Half the height, rounded up, gives a full round end: a height of 31 gives a radius of
        // 16.
        toggle->layer()->setCornerRadius(std::ceil(toggle->frame().height() / 2));
        toggle->addTarget(this, [this](kit::Control *sender) { onPreferenceSwitchToggle(qobject_cast<kit::Switch *>(sender)); },
                          kit::Control::ValueChanged);
        cell->setAccessoryView(toggle);
        return;
    }
    const QSizeF size = IOUtilitiesGlobals::isPad() ? QSizeF(18, 26) : QSizeF(9, 13);
    auto *arrow = new kit::ImageView(QRectF(QPointF(), size));
    arrow->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    // The art's dark grey would vanish on the list's dark rows.
    arrow->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("arrow_right"))).tinted(IOUtilities::whiteColorWithAlpha(0.7)));
    cell->setAccessoryView(arrow);
}

void SettingsViewController::loadAccountPicture(Cell *cell)
{
    // Shown before the picture is loaded, so the label already makes room for it.
    cell->setPictureVisible(true);
    // Not rounded by the loader: the row's picture view keeps its own round clip at its side.
    KVXUtilities::loadProfilePictureForUser(cell->pictureView(), userManager_->currentUser(), KVXUtilities::PlaceholderAvatarLarge, false,
                                            {});
}

double SettingsViewController::heightForHeaderInSection(kit::TableView *, int) { return sectionHeaderHeight(); }

double SettingsViewController::heightForFooterInSection(kit::TableView *, int) { return 0; }

// The label is inset by the same amount on both sides, so with a width of 320 and an inset of 10
// it is 300 wide.
kit::View *SettingsViewController::viewForHeaderInSection(kit::TableView *tableView, int section)
{
    const double width = tableView->bounds().width();
    const double height = sectionHeaderHeight();
    auto *header = new kit::View(QRectF(0, 0, width, height));
    header->setBackgroundColor(IOUtilities::whiteColorWithAlpha(0.2));
    const double inset = headerInset();
    auto *label = new kit::Label(QRectF(inset, 0, width - 2 * inset, height));
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 14)));
    label->setText(text(getTitleKeyForSettingsSection(section)));
    header->addSubview(label);
    return header;
}

// Works in two steps. The first handles what belongs to rows of the last section: logging,
// feedback and the review page. The second presents a screen if the row has one. The more-apps row
// passes through both, while feedback and review get null in the second step and present nothing
// there.
void SettingsViewController::didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == OtherSection) {
        if (indexPath.row == MoreAppsRow)
            kit::Analytics::shared().logEvent(QStringLiteral("Settings: More apps"));
        else if (indexPath.row == FeedbackRow)
            showFeedbackViewController();
        else if (indexPath.row == ReviewRow)
            showStoreReviews();
    }
    if (std::shared_ptr<kit::ViewController> screen = getSettingsViewControllerForIndexPath(indexPath)) {
        // Set before presenting, because the transition asks this delegate for its animator at
        // that moment.
        screen->setTransitioningDelegate(this);
        presentViewController(screen, true);
    }
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
SettingsViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    return animator_;
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning> SettingsViewController::animationControllerForDismissed(kit::ViewController *)
{
    return animator_;
}

// ---- Actions ----------------------------------------------------------------------------------------

void SettingsViewController::onPreferenceSwitchToggle(kit::Switch *sender)
{
    // The sender is the result of a qobject_cast, which is null for a control that is not a
    // switch. The tag was set to the preference id in configureAccessory().
    if (sender)
        preferencesManager_->setPreferenceWithId(sender->tag(), sender->isOn());
}

// The button works as a toggle: signed out it starts the connect flow, signed in it signs out. The
// early return keeps a user who is just connecting from reaching the sign-out.
void SettingsViewController::onConnectButtonTap()
{
    if (!userManager_->isUserLoggedInDoviri()) {
        AccountViewController::connectInDoviri(this, this, true);
        return;
    }
    FirstRunScreen::signOutFrom(this);
}

void SettingsViewController::onConfirmClick() { dismissViewController(true); }

// The account row's title and picture depend on the sign-in state, so the table is reloaded along
// with the profile area.
void SettingsViewController::didLogIn()
{
    updateProfileInfo();
    tableViewContent_->reloadData();
}

void SettingsViewController::didSignUp() { updateProfileInfo(); }

bool SettingsViewController::canSendMail() const { return kit::MailComposer::canSendMail(); }

// The feedback form is never shown; it supplies the recipients and the body text, which are copied
// into a mail composer. The mail is addressed to the support address stored in the app's bundle,
// and the subject carries the current target language.
void SettingsViewController::showFeedbackViewController()
{
    std::unique_ptr<CTFeedbackViewController> form = CTFeedbackViewController::controllerWithTopics(
        CTFeedbackViewController::defaultTopics(), CTFeedbackViewController::defaultLocalizedTopics());
    form->setToRecipients({kit::Bundle::main().stringForKey(QStringLiteral("SupportEmail"))});
    kit::MailComposer composer;
    composer.setToRecipients(form->toRecipients());
    composer.setCcRecipients(form->ccRecipients());
    composer.setBccRecipients(form->bccRecipients());
    composer.setSubject(QStringLiteral("Zentra: %1").arg(MultiLang::getTargetLanguageString()));
    composer.setMessageBody(form->mailBody());
    // On a device that cannot send mail an alert explains this, and the settings stay open.
    if (!canSendMail()) {
        kit::AlertView::make(text(QStringLiteral("FEEDBACK_MESSAGE_ERROR_MAIL")), text(QStringLiteral("FEEDBACK_MESSAGE_ERROR_DEVICE_ISNOT_CONFIGURED")),
                             text(QStringLiteral("MESSAGE_OK")))
            ->show();
        return;
    }
    // The composer may report back after this screen is gone; the guarded pointer then drops the
    // result.
    QPointer<SettingsViewController> self(this);
    composer.present([self](kit::MailComposer::Result result, const QString &error) {
        if (self)
            self->mailComposeControllerDidFinish(result, error);
    });
}

// Cancelling leaves the settings open. All other results end in close(), including a failure,
// whose alert is shown first if there is an error text.
void SettingsViewController::mailComposeControllerDidFinish(kit::MailComposer::Result result, const QString &error)
{
    if (result == kit::MailComposer::Result::Cancelled)
        return;
    if (result == kit::MailComposer::Result::Failed && !error.isEmpty())
        kit::AlertView::make(text(QStringLiteral("FEEDBACK_ERROR")), error, text(QStringLiteral("FEEDBACK_DISMISS")))->show();
    // The mail program holds the mail now: the learner is done with the settings too.
    close();
}

// Leaves in the way the screen was opened: dismissed if it was presented, popped if it sits in a
// navigation controller. If neither applies, nothing happens.
void SettingsViewController::close()
{
    if (presentingViewController())
        dismissViewController(true);
    else if (kit::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void SettingsViewController::showStoreReviews() { kit::URLOpener::shared().openURL(RFRateMe::reviewPageURL()); }
