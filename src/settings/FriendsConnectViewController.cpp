// The friends popup itself: its views built per device, showing and hiding, the three faces and
// what changing between them empties, and the texts. The search face lives in
// FriendsConnectViewControllerSearch.cpp, the invite face and the Facebook link in
// FriendsConnectViewControllerInvite.cpp.

#include "settings/FriendsConnectViewController.h"

#include "progress/profile/FriendsLeaderboardHost.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/gestures/Touch.h"
#include "kit/images/Image.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

namespace {

// The home screen's tab bar stays uncovered.
constexpr double kTabBarHeight = 49;

// The panel's top: centred on the 3.5-inch phone; elsewhere high up, clear of the keyboard.
double panelTop(double viewHeight, double panelHeight)
{
    // A view 431 high with a panel 380 high gives 25.5; a panel taller than the view starts at 0,
    // so its header with the close button stays on screen.
    if (IOUtilitiesGlobals::isPhone4())
        return std::max(0.0, (viewHeight - panelHeight) / 2);
    return IOUtilitiesGlobals::getValueByDeviceForPad(110, 40);
}

// Where the panel and its rows sit, per device.
struct PopupLayout
{
    QRectF panel;
    double header;    // the title row, with the back and close buttons in its corners
    double margin;    // inside the panel
    double rowHeight; // the search field

    // Works from the view's size alone, so initView() and loadMain() get the same measures by
    // passing the same bounds. The view must have its final size before either of them runs.
    static PopupLayout forView(const QSizeF &view)
    {
        PopupLayout m;
        const double width = IOUtilitiesGlobals::getValueByDeviceForPad(560, view.width() - 40, view.width() - 24);
        const double height = IOUtilitiesGlobals::getValueByDeviceForPad(620, 400, 380);
        const double top = panelTop(view.height(), height);
        m.panel = QRectF((view.width() - width) / 2, top, width, height);
        m.header = IOUtilitiesGlobals::getValueByDeviceForPad(70, 50);
        m.margin = IOUtilitiesGlobals::getValueByDeviceForPad(24, 15);
        m.rowHeight = IOUtilitiesGlobals::getValueByDeviceForPad(56, 40);
        return m;
    }
    // In the panel's coordinates, not the view's. On a phone with header 50, margin 15 and row
    // height 40, the row runs from y = 54 to 94 and contentTop() is 94 + 15 = 109.
    QRectF searchRow() const { return QRectF(margin, header + 4, panel.width() - 2 * margin, rowHeight); }
    // Below the search row, to the panel's bottom.
    double contentTop() const { return searchRow().bottom() + margin; }
};

// A face's container: as large as the panel, it shows its subviews but takes no touch itself, so
// the views of other faces beneath it stay reachable.
class FaceView : public kit::View
{
public:
    using kit::View::View;
    kit::View *hitTest(const QPointF &point) override
    {
        // The base class looks for the hit as usual. A result inside the container is passed on,
        // and one on the container itself becomes null so that the search can go on to the views
        // beneath.
        kit::View *hit = kit::View::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};

kit::Label *makeLabel(const QRectF &frame, double size, int lines = 1)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

kit::Button *makeIconButton(const QRectF &frame, const QString &image)
{
    auto *button = new kit::Button(frame);
    button->setImage(kit::Image::named(Util::getImageByDevice(image)));
    return button;
}

// The invitation buttons: the service's icon before the title, on the service's colour.
kit::Button *makeSocialConnectButton(const QRectF &frame, const QString &icon, const QColor &colour)
{
    auto *button = new kit::Button(frame);
    button->setBackgroundColor(colour);
    button->layer()->setCornerRadius(4);
    button->setImage(kit::Image::named(Util::getImageByDevice(icon)));
    button->setTitleColor(Qt::white);
    button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 17)));
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(14, 10);
    // The left inset parts the title from the icon; the content insets below keep the same gap at
    // both ends of the button.
    button->setTitleEdgeInsets(QMarginsF(gap, 0, 0, 0));
    button->setContentEdgeInsets(QMarginsF(gap, 0, gap, 0));
    return button;
}

} // namespace

FriendsConnectViewController::FriendsConnectViewController()
{
    setUserManager(&UserManager::sharedManager());
    setLoadViewsOnLoad(true);
}

FriendsConnectViewController::~FriendsConnectViewController()
{
    // The views may outlive the screen by a turn: they must not call back into it.
    if (textFieldSearch_)
        textFieldSearch_->setDelegate(nullptr);
    if (formInputViewEmail_)
        formInputViewEmail_->setDelegate(nullptr);
    if (tableViewSearchResults_) {
        tableViewSearchResults_->setDataSource(nullptr);
        tableViewSearchResults_->setDelegate(nullptr);
    }
    removeProfileView();
}

QString FriendsConnectViewController::friendCellIdentifier()
{
    // Worked out on the first call and kept, so that later calls return the very same identifier.
    static const QString identifier = Util::getNibByDevice(QStringLiteral("FriendTableViewCell"));
    return identifier;
}

// ---- Building --------------------------------------------------------------------------------------

void FriendsConnectViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    // A screen 568 high gives a view 519 high. The dark background and the panel are sized from
    // this view, so they stop above the tab bar as well.
    setView(new kit::View(QRectF(0, 0, screen.width(), screen.height() - kTabBarHeight)));
}

void FriendsConnectViewController::loadViews()
{
    // Has to come first: it creates the panel, the face containers and the search field that the
    // following steps rely on.
    initView();
    // Every face's views start hidden: from no face at all, the main face's fade in.
    currentPopupScreen_ = -1;
    setCurrentPopupScreen(MainScreen);
    loadMain();
    loadSearch();
    loadInvite();
    // Runs last because it goes through the labels, the buttons and the search field, which must
    // exist by then.
    applyFonts();
}

void FriendsConnectViewController::initView()
{
    kit::View *root = view();
    const PopupLayout m = PopupLayout::forView(root->bounds().size());
    // Any tap ends editing; the touch still reaches what it fell on.
    kit::TapGestureRecognizer *endEditingTap = IOUtilities::setTapAction(root, [this](kit::GestureRecognizer &) { endEditing(); });
    endEditingTap->setCancelsTouchesInView(false);
    // Makes shouldReceiveTouch() decide which touches this recognizer gets, so that taps into the
    // text fields are left out.
    endEditingTap->setDelegate(this);

    auto *background = new kit::View(root->bounds());
    background->setBackgroundColor(QColor(0, 0, 0, 128));
    // The panel is added to the root after this view and beside it, not inside it, so a tap on the
    // panel is not a tap on the background and does not close the popup.
    IOUtilities::setTapAction(background, [this](kit::GestureRecognizer &) { onBackgroundTap(); });
    root->addSubview(background);
    viewBackground_ = background;

    auto *popup = new kit::View(m.panel);
    popup->setBackgroundColor(KVXUtilities::getDarkCyanColor());
    popup->layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));
    // Without clipping, subviews as large as the panel could draw over its rounded corners.
    popup->setClipsToBounds(true);
    root->addSubview(popup);
    viewPopup_ = popup;
    const double width = m.panel.width();

    // The title leaves a header-sized square free on either side for the two buttons: with a
    // header of 50 and a panel 280 wide, it starts at 50 and is 180 wide.
    auto *title = makeLabel(QRectF(m.header, 0, width - 2 * m.header, m.header), IOUtilitiesGlobals::getValueByDeviceForPad(28, 20));
    popup->addSubview(title);
    labelTitle_ = title;

    auto *close = makeIconButton(QRectF(width - m.header, 0, m.header, m.header), QStringLiteral("quit_btn"));
    close->addTarget(this, [this](kit::Control *) { onCloseTap(); }, kit::Control::TouchUpInside);
    popup->addSubview(close);
    buttonClose_ = close;

    auto *back = makeIconButton(QRectF(0, 0, m.header, m.header), QStringLiteral("back_white"));
    // The arrow points back, so its image is replaced by one that mirrors itself in right-to-left
    // layouts.
    back->setImage(back->imageForState(kit::Control::Normal).imageFlippedForRightToLeftLayoutDirection(), kit::Control::Normal);
    back->addTarget(this, [this](kit::Control *) { onBackTap(); }, kit::Control::TouchUpInside);
    popup->addSubview(back);
    buttonBack_ = back;

    // The faces' containers, as large as the panel.
    const QRectF whole(0, 0, width, m.panel.height());
    auto *main = new FaceView(whole);
    auto *search = new FaceView(whole);
    auto *invite = new FaceView(whole);
    for (kit::View *face : {static_cast<kit::View *>(main), static_cast<kit::View *>(search), static_cast<kit::View *>(invite)}) {
        face->setAlpha(0);
        popup->addSubview(face);
    }
    viewMain_ = main;
    viewSearch_ = search;
    viewInvite_ = invite;

    // The field lies on the panel and not in a face's container, because the main and search faces
    // both show it. Inside one container it would fade out with that face. It is added after the
    // containers and so lies above them.
    auto *field = new kit::TextField(m.searchRow());
    field->setAlpha(0);
    popup->addSubview(field);
    textFieldSearch_ = field;
    back->setAlpha(0);

    // These lists say what is visible on which face. A view in two of them, like the field or the
    // back button, stays put when changing between those faces. A view missing from them would
    // keep the alpha it was given here.
    viewsMain_ = {main, field};
    viewsSearch_ = {search, field, back};
    viewsInvite_ = {invite, back};
}

void FriendsConnectViewController::loadMain()
{
    const PopupLayout m = PopupLayout::forView(view()->bounds().size());
    kit::View *main = viewMain_;
    const double width = main->bounds().width() - 2 * m.margin;
    const double subtitleHeight = IOUtilitiesGlobals::getValueByDeviceForPad(80, 50);
    const double buttonHeight = IOUtilitiesGlobals::getValueByDeviceForPad(64, 48);
    // The subtitle and the two buttons at the panel's foot, apart from the search above them.
    const double block = subtitleHeight + 2 * (m.margin + buttonHeight);
    // In a panel 400 high, 400 - 30 - 176 = 194 lies below contentTop() at 109 and is used. The
    // subtitle then starts at 194 and the buttons at 259 and 322, the last ending at 370, two
    // margins above the foot. In a lower panel contentTop() wins, so the block does not slide
    // under the search field.
    double y = std::max(m.contentTop(), main->bounds().height() - 2 * m.margin - block);

    auto *subtitle = new DefaultLabel(QRectF(m.margin, y, width, subtitleHeight));
    subtitle->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 16)));
    subtitle->setTextColor(Qt::white);
    subtitle->setNumberOfLines(2);
    subtitle->setAdjustsFontSizeToFitWidth(true);
    main->addSubview(subtitle);
    defaultLabelInviteSubtitle_ = subtitle;
    y += subtitleHeight + m.margin;

    auto *facebook = makeSocialConnectButton(QRectF(m.margin, y, width, buttonHeight), QStringLiteral("facebook-icon"), QColor(59, 89, 152));
    facebook->addTarget(this, [this](kit::Control *) { onInviteFromFacebookTap(); }, kit::Control::TouchUpInside);
    main->addSubview(facebook);
    buttonInviteFromFacebook_ = facebook;
    y += buttonHeight + m.margin;

    auto *email = makeSocialConnectButton(QRectF(m.margin, y, width, buttonHeight), QStringLiteral("email-icon"), KVXUtilities::getCyanColor());
    email->addTarget(this, [this](kit::Control *) { onInviteFromEmailTap(); }, kit::Control::TouchUpInside);
    main->addSubview(email);
    buttonInviteFromEmail_ = email;

    // The invitation page with the learner as referrer.
    const User *user = userManager()->currentUser();
    QUrl link(kit::Bundle::main().stringForKey(QStringLiteral("FriendsInvitationPageURL")));
    // The id goes in as one encoded value: whatever it holds cannot add or change a parameter.
    const QString referrer = QString::fromLatin1(QUrl::toPercentEncoding(user ? user->zentraUserId() : QString()));
    // setQuery() replaces a query the configured address may already have. Strict mode is used
    // because the text is already encoded and needs no correcting.
    link.setQuery(QStringLiteral("ref=%1&source=link&ios=true").arg(referrer), QUrl::StrictMode);
    facebookShareLinkContent_ = link;
}

void FriendsConnectViewController::applyFonts()
{
    // The list holds weak pointers, so labels deleted since they were added are skipped. The const
    // view keeps the loop from detaching the shared list.
    for (const QPointer<kit::Label> &label : std::as_const(labelsFontRegular_))
        if (label)
            KVXUtilities::setRegularFont(label);
    KVXUtilities::setLightFont(buttonSearch_);
    KVXUtilities::setRegularFont(buttonInvite_);
    // The field keeps the point size it already has; just the face changes.
    textFieldSearch_->setFont(KVXUtilities::lightFontWithSize(textFieldSearch_->font().pointSizeF()));
}

// ---- Showing and hiding ----------------------------------------------------------------------------

void FriendsConnectViewController::show()
{
    IOUtilities::fadeInWithDuration(view(), kFadeDuration);
}

void FriendsConnectViewController::hide()
{
    // Editing ends before the fade so that the keyboard does not stay up for a popup that is going
    // away.
    endEditing();
    if (leaderboardViewController_)
        leaderboardViewController_->updateFriendsLeaderboard();
    // A profile still on its way no longer opens.
    ++profileGeneration_;
    // The fade's callback may run after the controller has been destroyed, so it holds a weak
    // pointer instead of this.
    const QPointer<FriendsConnectViewController> self(this);
    IOUtilities::fadeOutWithDuration(view(), kFadeDuration, [self](bool) {
        // Shown again before the fade ended: the learner may be using it already.
        if (!self || self->view()->alpha() != 0)
            return;
        // Must come before unloadViews(): going back to the main face empties the search field or
        // the e-mail form, and those views have to exist for that.
        self->setCurrentPopupScreen(MainScreen);
        self->unloadViews();
    });
}

void FriendsConnectViewController::unloadViews()
{
    BaseViewController::unloadViews();
    // The profile view is removed separately, after the base class has unloaded its views.
    removeProfileView();
}

void FriendsConnectViewController::onBackgroundTap() { hide(); }

void FriendsConnectViewController::onCloseTap() { hide(); }

void FriendsConnectViewController::endEditing()
{
    // Each field is asked first, so this can be called at any time, also when nothing is being
    // edited or the views are not built.
    if (textFieldSearch_ && textFieldSearch_->isFirstResponder())
        textFieldSearch_->resignFirstResponder();
    if (formInputViewEmail_ && formInputViewEmail_->textField()->isFirstResponder())
        formInputViewEmail_->resignFirstResponder();
}

bool FriendsConnectViewController::shouldReceiveTouch(kit::GestureRecognizer &, kit::Touch &touch)
{
    // A tap into a text field begins editing there: ending it at the same time would undo that.
    const kit::View *hit = touch.view();
    const bool onSearchField = hit && textFieldSearch_ && hit->isDescendantOf(textFieldSearch_);
    const bool onEmailField = hit && formInputViewEmail_ && hit->isDescendantOf(formInputViewEmail_);
    return !onSearchField && !onEmailField;
}

// ---- Faces -----------------------------------------------------------------------------------------

QList<kit::View *> FriendsConnectViewController::viewsForScreen(int screen) const
{
    // A number that is none of the three faces gives null and so an empty list; loadViews() relies
    // on this with -1.
    const QList<QPointer<kit::View>> *views = screen == MainScreen     ? &viewsMain_
                                              : screen == SearchScreen ? &viewsSearch_
                                              : screen == InviteScreen ? &viewsInvite_
                                                                       : nullptr;
    QList<kit::View *> found;
    if (views)
        for (const QPointer<kit::View> &view : *views)
            if (view)
                found << view.data();
    return found;
}

void FriendsConnectViewController::setCurrentPopupScreen(int screen)
{
    // Read before it is overwritten: which views leave, and what is emptied, depends on the old
    // face and the new one together.
    const int previous = currentPopupScreen_;
    currentPopupScreen_ = screen;
    const QList<kit::View *> leaving = viewsForScreen(previous);
    const QList<kit::View *> coming = viewsForScreen(screen);

    // Stays empty unless the change is between main and search, and the animation then leaves the
    // field's width alone.
    std::optional<double> searchBarWidth;
    if (previous == MainScreen && screen == SearchScreen) {
        labelNoResults_->setHidden(true);
        // The search field is emptied on the way back to the main face, so the search face starts
        // with its button disabled.
        setButtonEnabled(buttonSearch_, false);
        searchBarWidth = searchBarWidthBesideButton();
    } else if (previous == SearchScreen && screen == MainScreen) {
        textFieldSearch_->setText(QString());
        clearSearchResults();
        endEditing();
        // Takes back the narrowing made on the way to the search face, where the field shares its
        // row with the button.
        searchBarWidth = initialSearchBarWidth_;
    } else if (previous == InviteScreen && screen == MainScreen) {
        // The form is reset while leaving, so the next visit starts with an empty address and a
        // disabled button.
        formInputViewEmail_->drawCorrect();
        formInputViewEmail_->setText(QString());
        setButtonEnabled(buttonInvite_, false);
    }

    // Held weakly, as the animation block has its own copy of the pointer and tests it before
    // changing the frame.
    const QPointer<kit::TextField> field = textFieldSearch_;
    kit::View::animateWithDuration(kFadeDuration, [leaving, coming, searchBarWidth, field] {
        // Views on both faces are left alone. From main to search, the main container goes to 0,
        // the search container and the back button go to 1, and the field keeps its alpha. Setting
        // the face already shown changes no alpha at all.
        for (kit::View *view : leaving)
            if (!coming.contains(view))
                view->setAlpha(0);
        for (kit::View *view : coming)
            if (!leaving.contains(view))
                view->setAlpha(1);
        if (searchBarWidth && field) {
            QRectF frame = field->frame();
            // Changing just the width keeps the left edge in place, so the field grows or shrinks
            // at its right end.
            frame.setWidth(*searchBarWidth);
            field->setFrame(frame);
        }
    });
}

void FriendsConnectViewController::setButtonEnabled(kit::Button *button, bool enabled)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    // The alpha follows the enabled state in the same step, so a disabled button also looks
    // disabled.
    button->setAlpha(enabled ? 1 : 0.5);
}

// ---- Texts -----------------------------------------------------------------------------------------

void FriendsConnectViewController::updateTexts()
{
    BaseViewController::updateTexts();
    if (!labelTitle_)
        return; // not loaded yet: the first appearance sets them
    KVXUtilities::transitionWithLocalizedText(labelTitle_, QStringLiteral("FRIENDS_LEADERBOARD_CONNECT"));
    KVXUtilities::transitionWithLocalizedText(labelInviteTitle_, QStringLiteral("SLIDE_INVITE_THROUGH_EMAIL"));
    KVXUtilities::transitionWithLocalizedText(defaultLabelInviteSubtitle_, QStringLiteral("FRIENDS_LEADERBOARD_INVITE"));
    // Follows the new text, since the reading direction can change together with the language.
    defaultLabelInviteSubtitle_->updateRTL();

    kit::AttributedString placeholder(MultiLang::localizedStringForKey(QStringLiteral("FRIENDS_LEADERBOARD_FIND")));
    // Font and colour are set over the whole length, from 0. The placeholder carries its own font,
    // apart from the one applyFonts() gives the field, and is white at about half strength (128 of
    // 255).
    placeholder.setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 14)), 0, placeholder.length());
    placeholder.setForegroundColor(QColor(255, 255, 255, 128), 0, placeholder.length());
    textFieldSearch_->setAttributedPlaceholder(placeholder);
    // Set on every update and not just at building, because the mother language decides the side
    // and may have changed.
    textFieldSearch_->setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);

    KVXUtilities::transitionWithLocalizedText(buttonInviteFromFacebook_, QStringLiteral("SLIDE_FIND_ON_FACEBOOK"));
    KVXUtilities::transitionWithLocalizedText(buttonInviteFromEmail_, QStringLiteral("SLIDE_INVITE_THROUGH_EMAIL"));
    KVXUtilities::transitionWithLocalizedText(buttonSearch_, QStringLiteral("FRIENDS_LEADERBOARD_SEARCH"));
    KVXUtilities::transitionWithLocalizedText(labelNoResults_, QStringLiteral("FRIENDS_LEADERBOARD_NO_RESULTS"));
    KVXUtilities::transitionWithLocalizedText(buttonInvite_, QStringLiteral("REPORT_SEND"));
    // The e-mail form renews its own texts, so nothing inside it is set from here.
    formInputViewEmail_->updateTexts();
}
