// The profile popup, laid out in code per device: a dimmed surround over the screen (the tab bar
// stays uncovered) and a centred panel with the picture, name and country, the grid of language
// flags, the level ring beside the points and the streak, and the follow button. The views below
// the flag grid sit in one container, so the grid's extra rows push them down with the panel.
#include "progress/profile/ZentraUserProfileView.h"

#include "progress/CountryInfo.h"
#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/profile/LeaderboardXPProgressView.h"
#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Label.h"

#include <QPointer>

namespace {

// Taken off the screen height in both buildLayout and initView: a 667-point screen leaves 618
// points, and the panel is centred in those rather than in the full screen.
constexpr double kTabBarHeight = 49;

// Shared by all popups; fixed for the device each time a popup is set up.
struct FlagGrid
{
    double side = 0;
    double gap = 0;
    int perRow = 9;
};

// One function-local static serves all popups, and initView overwrites it for each new one. Until
// the first popup has been made, the public getters report a side and gap of 0 and 9 flags a row.
FlagGrid &flagGrid()
{
    static FlagGrid grid;
    return grid;
}

// The measures of one layout variant, in points.
struct Metrics
{
    double panelWidth;
    double inset;
    double picture;
    double nameFont;
    double countryFont;
    double flagRow;  // the height of the flag area: one flag's side
    double ring;
    double numberFont;
    double captionFont;
    double button;   // the follow button's height
    double close;
};

// Each braced list fills Metrics by position, so a field added or moved in the struct needs the
// same change in all three rows. The last row is the fallback for a device that is neither a pad
// nor isPhone4(). Both buildLayout and loadLanguages call this and depend on getting the same
// inset.
Metrics metrics()
{
    if (kit::Device::isPad())
        return {480, 24, 120, 28, 20, 36, 96, 30, 18, 50, 44};
    if (IOUtilitiesGlobals::isPhone4())
        return {290, 14, 64, 18, 13, 20, 58, 18, 12, 36, 32};
    return {335, 16, 84, 20, 14, 24, 66, 20, 13, 40, 36};
}

// Long names or large numbers shrink to fit the given frame, down to half the font size, instead
// of widening it.
kit::Label *makeLabel(kit::View *parent, const QRectF &frame, double size, const QColor &colour = QColor(255, 255, 255))
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(size));
    label->setTextColor(colour);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    parent->addSubview(label);
    return label;
}

// A language without info yields an empty image, so callers can set the result without a check of
// their own.
kit::Image flagOfLanguage(const std::optional<LanguageInfo> &info)
{
    return info ? kit::Image::named(info->countryFlagImageName) : kit::Image();
}

} // namespace

ZentraUserProfileView::ZentraUserProfileView()
{
    // The order matters: buildLayout creates the views that the next lines and initView use, and
    // initView reads the flag side from the fresh wrapper's height. The user's data comes later,
    // through setZentraUser and then loadView.
    buildLayout();
    setFrame(QRectF(QPointF(), viewContent_->frame().size()));
    addSubview(viewContent_);
    userManager_ = &UserManager::sharedManager();
    initView();
}

ZentraUserProfileView::~ZentraUserProfileView() = default;

double ZentraUserProfileView::languageFlagSide()
{
    return flagGrid().side;
}

double ZentraUserProfileView::languageFlagGap()
{
    return flagGrid().gap;
}

int ZentraUserProfileView::languagesPerRow()
{
    return flagGrid().perRow;
}

// Stacks the views from top to bottom, with y carrying the next free position. With the 335-point
// panel and inset 16, the picture spans 24 to 108, the name 116 to 144, the country line ends at
// 165, the flag row spans 181 to 205 and the lower container starts at 221. That container is 122
// high, which makes the panel 343 + 24 = 367.
void ZentraUserProfileView::buildLayout()
{
    const Metrics m = metrics();
    const QSizeF screen = kit::Device::screenSize();
    viewContent_ = new kit::View(QRectF(0, 0, screen.width(), screen.height() - kTabBarHeight));
    viewBackground_ = new kit::View(viewContent_->bounds());
    viewBackground_->setBackgroundColor(QColor(0, 0, 0, 153));
    viewContent_->addSubview(viewBackground_);

    const double width = m.panelWidth;
    // The height stays 0 until the content has been measured; the real frame is set at the end of
    // this method.
    viewPopup_ = new kit::View(QRectF(0, 0, width, 0));
    viewPopup_->setBackgroundColor(QColor(24, 44, 66));
    viewPopup_->setClipsToBounds(true);
    viewContent_->addSubview(viewPopup_);

    buttonClose_ = new kit::Button(QRectF(width - m.close - 4, 4, m.close, m.close));
    buttonClose_->setImage(kit::Image::named(QStringLiteral("quit_btn")));
    buttonClose_->setImageEdgeInsets(QMarginsF(m.close / 4, m.close / 4, m.close / 4, m.close / 4));
    viewPopup_->addSubview(buttonClose_);

    double y = m.inset * 1.5;
    imageViewProfilePicture_ = new kit::ImageView(QRectF((width - m.picture) / 2, y, m.picture, m.picture));
    imageViewProfilePicture_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    viewPopup_->addSubview(imageViewProfilePicture_);
    const QSizeF flag = QSizeF(m.picture * 0.36, m.picture * 0.25);
    // Three quarters of the flag's width overlap the picture and one quarter hangs out to its
    // right, with the bottom edges level.
    imageViewCountryFlag_ = new kit::ImageView(QRectF(QPointF(imageViewProfilePicture_->frame().right() - flag.width() * 0.75,
                                                              imageViewProfilePicture_->frame().bottom() - flag.height()),
                                                      flag));
    imageViewCountryFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewCountryFlag_->setClipsToBounds(true);
    viewPopup_->addSubview(imageViewCountryFlag_);
    y = imageViewProfilePicture_->frame().bottom() + m.inset / 2;

    labelName_ = makeLabel(viewPopup_, QRectF(m.inset, y, width - 2 * m.inset, m.nameFont * 1.4), m.nameFont);
    y = labelName_->frame().bottom();
    labelCountry_ = makeLabel(viewPopup_, QRectF(m.inset, y, width - 2 * m.inset, m.countryFont * 1.5), m.countryFont,
                              QColor(255, 255, 255, 180));
    y = labelCountry_->frame().bottom() + m.inset;
    // makeLabel gives its labels the regular font; these two lists let loadView set the regular
    // and light faces on whole groups at once.
    labelsFontRegular_ << labelName_;
    labelsFontLight_ << labelCountry_;

    viewLanguagesWrapper_ = new kit::View(QRectF(m.inset, y, width - 2 * m.inset, m.flagRow));
    viewPopup_->addSubview(viewLanguagesWrapper_);
    y = viewLanguagesWrapper_->frame().bottom() + m.inset;

    // Everything below the flags: the ring with the target language's flag, points, streak, button.
    auto *lower = new kit::View(QRectF(0, y, width, 0));
    viewPopup_->addSubview(lower);
    viewBelowLanguages_ = lower;
    const double column = (width - 2 * m.inset) / 3;
    progressViewXP_ = new LeaderboardXPProgressView(QRectF(m.inset + (column - m.ring) / 2, 0, m.ring, m.ring));
    lower->addSubview(progressViewXP_);
    // The flag starts a fifth of its width left of the ring and a tenth of its height above it.
    // The ring's top is the container's top, so the flag's y is negative and clipping the
    // container would cut it.
    const double targetFlag = m.ring * 0.34;
    imageViewTargetLanguageFlag_ = new kit::ImageView(QRectF(progressViewXP_->frame().left() - targetFlag * 0.2,
                                                             progressViewXP_->frame().top() - targetFlag * 0.1, targetFlag, targetFlag));
    imageViewTargetLanguageFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    lower->addSubview(imageViewTargetLanguageFlag_);

    // Centres number and caption as one block against the ring: with a ring of 66 and fonts of 20
    // and 13, (66 - 26 - 18.2) / 2 = 10.9.
    const double numberTop = (m.ring - m.numberFont * 1.3 - m.captionFont * 1.4) / 2;
    // The label parameters are references to pointers, so a call fills the member fields
    // themselves. Column 0 belongs to the ring, which leaves 1 and 2 for the counters.
    auto counter = [&](int index, kit::Label *&number, kit::Label *&caption) {
        const double left = m.inset + column * index;
        number = makeLabel(lower, QRectF(left, numberTop, column, m.numberFont * 1.3), m.numberFont);
        caption = makeLabel(lower, QRectF(left, number->frame().bottom(), column, m.captionFont * 1.4), m.captionFont,
                            QColor(255, 255, 255, 180));
        labelsFontRegular_ << number;
        labelsFontLight_ << caption;
    };
    counter(1, labelPointsNumber_, labelPointsText_);
    counter(2, labelStreakNumber_, labelStreakText_);

    // Five times the button's height, unless the panel's inner width is smaller: min(303, 200) =
    // 200 for the 335-point panel.
    const double buttonWidth = std::min(width - 2 * m.inset, m.button * 5);
    buttonConnect_ = new kit::Button(QRectF((width - buttonWidth) / 2, m.ring + m.inset, buttonWidth, m.button));
    buttonConnect_->setTitleColor(Qt::white);
    buttonConnect_->titleLabel()->setFont(KVXUtilities::regularFontWithSize(m.button * 0.42));
    lower->addSubview(buttonConnect_);
    // The button's frame is in the container's own coordinates, so its bottom edge is the height
    // the container needs.
    lower->setFrame(QRectF(0, y, width, buttonConnect_->frame().bottom()));

    viewPopup_->setFrame(QRectF(0, 0, width, lower->frame().bottom() + m.inset * 1.5));
    // This is the height with exactly one row of flags. loadLanguages adds its growth to this
    // value and not to the current height, so repeated loads do not add up.
    popupLaidOutHeight_ = viewPopup_->frame().height();
    viewPopup_->setCenter(viewContent_->bounds().center());
}

void ZentraUserProfileView::initView()
{
    // Has to run before loadLanguages resizes the wrapper, whose height is still one flag's side
    // here. The reference makes these writes change the grid shared by all popups.
    FlagGrid &grid = flagGrid();
    grid.side = viewLanguagesWrapper_->frame().height();
    grid.gap = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    grid.perRow = kit::Device::isPad() ? 8 : 9;

    const QSizeF screen = kit::Device::screenSize();
    viewContent_->setFrame(QRectF(0, 0, screen.width(), screen.height() - kTabBarHeight));
    // The panel is a sibling of this background, not a child, so the tap action is attached to the
    // dimmed surround alone.
    IOUtilities::setTapAction(viewBackground_, [this](kit::GestureRecognizer &) { onBackgroundTap(); });
    buttonClose_->addTarget(this, [this](kit::Control *) { onCloseTap(); }, kit::Control::TouchUpInside);
    buttonConnect_->addTarget(this, [this](kit::Control *) { onConnectTap(); }, kit::Control::TouchUpInside);
    IOUtilities::setRoundedWithRadius(viewPopup_, IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));

    imageViewTargetLanguageFlag_->setImage(flagOfLanguage(Util::getInfoForTargetLanguage()));
    IOUtilities::setRounded(imageViewTargetLanguageFlag_);
    imageViewTargetLanguageFlag_->setClipsToBounds(true);
    progressViewXP_->setTextSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 14));

    // Captions without a count, in place until loadView sets the forms that match the user's
    // numbers.
    labelPointsText_->setText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    labelStreakText_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));
}

// Reads zentraUser_, so setZentraUser has to come first; setting a user alone does not change what
// is shown. It can run again for another user, since the texts and images are overwritten and
// loadLanguages clears the old flags.
void ZentraUserProfileView::loadView()
{
    CountryInfo country;
    country.setCode(zentraUser_.country());
    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, &zentraUser_, KVXUtilities::PlaceholderAvatarLarge);
    imageViewCountryFlag_->setImage(country.getFlagImage());
    IOUtilities::setRoundedWithRadius(imageViewCountryFlag_, IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));
    labelName_->setText(zentraUser_.name());
    labelCountry_->setText(country.getLocalizedName());

    loadLanguages();

    const int level = zentraUser_.level();
    progressViewXP_->setLevelText(MultiLang::localizedNumber(level));
    // Both thresholds are looked up for the same level as the number in the ring. The fill takes
    // 0.6 seconds after a wait of 0.2.
    progressViewXP_->setProgress(LeaderboardXPProgressView::progressFraction(zentraUser_.score(), UserManager::getLevelScoreForLevel(level),
                                                                             UserManager::getNextLevelScoreForLevel(level)),
                                 0.6, 0.2);

    labelPointsNumber_->setText(MultiLang::localizedNumber(zentraUser_.score()));
    labelStreakNumber_->setText(MultiLang::localizedNumber(zentraUser_.streak()));
    labelPointsText_->setText(MultiLang::localizedStringForCount(QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), zentraUser_.score()));
    labelStreakText_->setText(MultiLang::localizedStringForCount(QStringLiteral("SLIDE_STREAK_DESC_COUNT"), zentraUser_.streak()));

    IOUtilities::setRoundedWithRadius(buttonConnect_, 4);
    updateView();
    KVXUtilities::setRegularFont(labelsFontRegular_);
    KVXUtilities::setLightFont(labelsFontLight_);
    KVXUtilities::setRegularFont(buttonConnect_);
}

void ZentraUserProfileView::loadLanguages()
{
    // The old flags leave the wrapper at once, so they do not show beside the new ones, while
    // deleteLater puts off their destruction until control is back in the event loop.
    for (kit::ImageView *view : std::as_const(languageImageViews_)) {
        view->removeFromSuperview();
        view->deleteLater();
    }
    languageImageViews_.clear();

    languages_.clear();
    // The list must be complete before a row is placed, because getLanguageImageViewWithConfig
    // looks each language up in it by index.
    for (int language : zentraUser_.languages())
        if (MultiLang::isTargetLanguageActive(language))
            languages_ << language;

    const FlagGrid &grid = flagGrid();
    const double s = grid.side;
    const double g = grid.gap;
    const int perRow = grid.perRow;
    const int count = int(languages_.size());
    // Twenty languages at 9 a row make 2 full rows and a rest of 2, which becomes a third row.
    const int fullRows = count / perRow;
    const int rest = count - perRow * fullRows;
    const double width = viewLanguagesWrapper_->frame().width();

    auto placeRow = [&](int row, int flags) {
        // Each row is centred by itself, with one gap fewer than flags. For s 24, g 10 and width
        // 303, nine flags take 296 and start at 3.5; two take 58 and start at 122.5.
        const double leftOffset = (width - (flags * s + (flags - 1) * g)) / 2;
        for (int position = 0; position < flags; ++position)
            languageImageViews_ << getLanguageImageViewWithConfig({row, row * perRow + position, position, leftOffset});
    };
    for (int row = 0; row < fullRows; ++row)
        placeRow(row, perRow);
    if (rest > 0)
        placeRow(fullRows, rest);

    const int rows = fullRows + (rest > 0 ? 1 : 0);
    // The change against the one-row layout: 0 for one row, 2 * (s + g) for three. No languages
    // give -(s + g), so the panel becomes shorter than laid out and the views below move up; s +
    // growth is then -g, hence the floor at 0 for the wrapper's height.
    const double growth = (rows - 1) * (s + g);
    QRectF wrapper = viewLanguagesWrapper_->frame();
    wrapper.setHeight(std::max(0.0, s + growth));
    viewLanguagesWrapper_->setFrame(wrapper);
    QRectF lower = viewBelowLanguages_->frame();
    // Computed from the wrapper's top, which stays where buildLayout put it, so the result is the
    // same however often this runs.
    lower.moveTop(wrapper.top() + s + growth + metrics().inset);
    viewBelowLanguages_->setFrame(lower);
    viewPopup_->setFrame(QRectF(viewPopup_->frame().topLeft(), QSizeF(viewPopup_->frame().width(), popupLaidOutHeight_ + growth)));
    // The new height was applied with the top edge held in place, so the panel has to be centred
    // again.
    viewPopup_->setCenter(viewContent_->bounds().center());
}

kit::ImageView *ZentraUserProfileView::getLanguageImageViewWithConfig(const LanguageConfig &config)
{
    const FlagGrid &grid = flagGrid();
    // Row and position give back the index: row 1, position 2 at 9 a row is 11. QList::value
    // returns 0 for an index out of range instead of failing.
    const int language = languages_.value(config.lineIndex * grid.perRow + config.relativeIndex);
    auto *view = new kit::ImageView(QRectF(config.leftOffset + (grid.side + grid.gap) * config.relativeIndex,
                                           (grid.side + grid.gap) * config.lineIndex, grid.side, grid.side));
    view->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    view->setImage(flagOfLanguage(Util::getInfoForLanguage(language)));
    IOUtilities::setRounded(view);
    view->setClipsToBounds(true);
    viewLanguagesWrapper_->addSubview(view);
    return view;
}

void ZentraUserProfileView::updateView()
{
    // The user's own profile hides the button and skips its title and colour, which are set anew
    // whenever it is shown again.
    if (zentraUser_.isMe()) {
        buttonConnect_->setHidden(true);
        return;
    }
    buttonConnect_->setHidden(false);
    if (zentraUser_.isFollowing()) {
        buttonConnect_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("FRIENDS_LEADERBOARD_FOLLOWING")));
        buttonConnect_->setBackgroundColor(QColor(0, 0, 0, 51));
    } else {
        buttonConnect_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("FRIENDS_LEADERBOARD_FOLLOW")));
        buttonConnect_->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
    }
}

void ZentraUserProfileView::setConnecting(bool connecting)
{
    isConnecting_ = connecting;
    buttonConnect_->setEnabled(!connecting);
    buttonConnect_->setAlpha(connecting ? 0.5 : 1);
}

void ZentraUserProfileView::sendConnectRequest()
{
    setConnecting(true);
    // Fixed before the request starts, so the success handler stores the state that was asked for
    // instead of toggling whatever is held by then.
    const bool follow = !zentraUser_.isFollowing();
    // The answer may come after the popup is gone; the QPointer is then null and the handlers
    // leave the popup's members alone.
    QPointer<ZentraUserProfileView> self(this);
    userManager_->follow(
        follow, &zentraUser_,
        [self, follow] {
            if (!self)
                return;
            self->zentraUser_.setIsFollowing(follow);
            self->updateView();
            self->setConnecting(false);
        },
        [self](const QString &messageKey, const std::optional<RequestError> &) {
            // Shown even when the popup no longer exists. The follow state is not changed on
            // failure, so the button keeps its title.
            KVXUtilities::alertViewWithLocalizedMessage(messageKey)->show();
            if (self)
                self->setConnecting(false);
        });
}

void ZentraUserProfileView::close()
{
    // The host is asked to refresh before the fade starts, while the delegate hears of the closing
    // only after it has ended. The delegate may remove the view in that call, so no member is used
    // after it.
    if (leaderboardViewController_)
        leaderboardViewController_->updateFriendsLeaderboard();
    QPointer<ZentraUserProfileView> self(this);
    IOUtilities::fadeOutWithCompletion(this, [self](bool) {
        if (self && self->delegate_)
            self->delegate_->zentraUserProfileViewDidClose(self);
    });
}

void ZentraUserProfileView::onBackgroundTap()
{
    close();
}

void ZentraUserProfileView::onCloseTap()
{
    close();
}

void ZentraUserProfileView::onConnectTap()
{
    // Keeps to one request at a time: setConnecting raises the flag before the request is sent and
    // lowers it on success and on failure.
    if (!isConnecting_)
        sendConnectRequest();
}
