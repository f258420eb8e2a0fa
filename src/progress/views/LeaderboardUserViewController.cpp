// The player's scores screen, laid out in code per device: a header with the title and the close
// button, the picture and name, the caption over the list, and the list of languages.
#include "progress/views/LeaderboardUserViewController.h"

#include "progress/views/LeaderboardTableViewCell.h"
#include "progress/views/LeaderboardUserScoreCell.h"
#include "server/ProfilePictureUser.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"
#include "kit/text/Label.h"

#include <QUrl>

namespace {

// Registration and dequeuing must use the same identifier, and the cast in cellForRowAtIndexPath
// relies on it standing for LeaderboardUserScoreCell alone.
const QString kScoreCell = QStringLiteral("LeaderboardUserScoreCell");

} // namespace

LeaderboardUserViewController::LeaderboardUserViewController() = default;

LeaderboardUserViewController::~LeaderboardUserViewController() = default;

// Stacks the views from top to bottom, each frame starting from the bottom of the one before, so
// the order of creation matters. Off the pad the picture spans 68 to 144, the name 152 to 180, the
// caption 194 to 216, and the table starts at 222. Texts and player data come later, in
// viewDidLoad().
void LeaderboardUserViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const bool pad = kit::Device::isPad();
    const double width = screen.width();
    const double header = pad ? 64 : 54;
    const double inset = pad ? 30 : 14;
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(QColor(24, 44, 66));
    root->setClipsToBounds(true);
    setView(root);

    // A margin as wide as the header on both sides keeps the title centred on the screen and clear
    // of the close button, which starts exactly where the title ends.
    labelTitle_ = new kit::Label(QRectF(header, 10, width - 2 * header, header - 10));
    labelTitle_->setFont(KVXUtilities::regularFontWithSize(pad ? 24 : 18));
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    buttonClose_ = new kit::Button(QRectF(width - header, 10, header - 10, header - 10));
    buttonClose_->setImage(kit::Image::named(QStringLiteral("quit_btn")));
    // The tap area is larger than the picture in it: off the pad the button is 44 wide, and insets
    // of 12 on each side leave 20 for the image.
    buttonClose_->setImageEdgeInsets(QMarginsF(12, 12, 12, 12));
    buttonClose_->addTarget(this, [this](kit::Control *) { onCloseTap(); }, kit::Control::TouchUpInside);
    root->addSubview(buttonClose_);

    const double picture = pad ? 110 : 76;
    imageViewProfilePicture_ = new kit::ImageView(QRectF((width - picture) / 2, header + inset, picture, picture));
    root->addSubview(imageViewProfilePicture_);
    labelName_ = new kit::Label(QRectF(inset, imageViewProfilePicture_->frame().bottom() + 8, width - 2 * inset, pad ? 36 : 28));
    labelName_->setFont(KVXUtilities::regularFontWithSize(pad ? 26 : 20));
    labelName_->setTextAlignment(kit::TextAlignment::Center);
    labelLearningText_ = new kit::Label(QRectF(inset, labelName_->frame().bottom() + inset, width - 2 * inset, pad ? 30 : 22));
    labelLearningText_->setFont(KVXUtilities::lightFontWithSize(pad ? 18 : 14));
    labels_ << labelTitle_ << labelName_ << labelLearningText_;
    for (kit::Label *label : std::as_const(labels_)) {
        label->setTextColor(Qt::white);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        root->addSubview(label);
    }

    const double top = labelLearningText_->frame().bottom() + 6;
    // The list takes the rest of the screen: at a height of 667 off the pad that is 667 - 222 =
    // 445.
    tableViewProgresses_ = new kit::TableView(QRectF(0, top, width, screen.height() - top));
    tableViewProgresses_->setBackgroundColor(Qt::transparent);
    tableViewProgresses_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    tableViewProgresses_->registerClass(kScoreCell, [](const QString &identifier) { return new LeaderboardUserScoreCell(identifier); });
    root->addSubview(tableViewProgresses_);
}

// Reads leaderboardUser_ once to fill the header, so a player set after this point would not
// change the picture or the name.
void LeaderboardUserViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    kit::Analytics::shared().logEvent(QStringLiteral("Friend profile: Visit"));
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_LEADERBOARD")));
    labelLearningText_->setText(MultiLang::localizedStringForKey(QStringLiteral("PROFILE_LANGUAGES")));
    const ProfilePictureUser person = LeaderboardTableViewCell::personOfPlayer(leaderboardUser_);
    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, &person, KVXUtilities::PlaceholderAvatarMedium);
    labelName_->setText(leaderboardUser_.name());
    // Progress that came with the player is kept. Loading is asked for just when the list is
    // empty, and before the table first counts its rows.
    if (leaderboardUser_.progresses().isEmpty())
        leaderboardUser_.loadProgress();
    // The table gets its data source and delegate after the player's data is in place, and the
    // reload then makes it ask for rows.
    tableViewProgresses_->setDataSource(this);
    tableViewProgresses_->setDelegate(this);
    tableViewProgresses_->reloadData();
}

int LeaderboardUserViewController::numberOfRowsInSection(kit::TableView *, int)
{
    return int(leaderboardUser_.progresses().size());
}

kit::TableViewCell *LeaderboardUserViewController::cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    // The static_cast does no check at run time. It holds because the identifier is registered
    // with a factory for this cell class.
    auto *cell = static_cast<LeaderboardUserScoreCell *>(tableView->dequeueReusableCellWithIdentifier(kScoreCell));
    if (!cell)
        cell = new LeaderboardUserScoreCell(kScoreCell);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    // Odd rows get a faint white tint and even rows none. Both cases are set explicitly, since a
    // reused cell may come from a row of the other parity.
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? QColor::fromRgbF(1, 1, 1, 0.02) : QColor(Qt::transparent));
    // value() returns a default-constructed progress for an index outside the list, where at()
    // would assert.
    cell->setLeaderboardUserProgress(leaderboardUser_.progresses().value(indexPath.row));
    return cell;
}

double LeaderboardUserViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    return LeaderboardUserScoreCell::rowHeight();
}

// Tapping the row opens the same store page as the cell's button, but without the button's
// analytics event. The deselection comes first so that no row stays selected when the user
// returns.
void LeaderboardUserViewController::didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    kit::URLOpener::shared().openURL(QUrl(KVXUtilities::stringForAppStoreUrl()));
}

void LeaderboardUserViewController::onCloseTap()
{
    dismissViewController(true);
}
