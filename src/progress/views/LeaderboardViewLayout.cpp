// The leaderboard screen's layout, built in code per device class: a title row (target flag,
// title, friends button), a row with the level ring, the points and streak buttons and the
// toggle, and the content area of the three leaderboards down to the home screen's tab bar.
#include "progress/views/LeaderboardViewController.h"

#include "progress/profile/LeaderboardXPProgressView.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ToggleButton.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/TabBar.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

namespace {

// The measures of one device class, in points.
struct Metrics
{
    double titleRow;
    double statsRow;
    double side;       // left and right inset
    double flag;       // the target flag's and the friends button's side
    double ring;       // the level ring's side
    double pillHeight; // the points and streak buttons
    double gap;
    double titleFont;
    double numberFont;
    double captionFont;
    double streakIcon;
};

// The values fill Metrics by position, so a new or moved field needs the same change in all three
// rows. The checks run in order: the pad first, then isPhone4 for the small phone, and whatever is
// left takes the last row.
Metrics metrics()
{
    if (IOUtilitiesGlobals::isPad())
        return {64, 96, 24, 40, 76, 60, 14, 26, 24, 15, 24};
    if (IOUtilitiesGlobals::isPhone4())
        return {40, 54, 8, 28, 42, 40, 6, 17, 15, 9, 14};
    return {44, 62, 10, 30, 48, 44, 8, 18, 17, 10, 16};
}

const QColor kBackground(24, 44, 66);

// Builds a white system-font label that shrinks its text to the frame's width, and adds it to the
// parent at once, so callers must not add it again. The frame is in the parent's coordinates.
kit::Label *makeLabel(kit::View *parent, const QRectF &frame, double size, kit::TextAlignment alignment)
{
    auto *label = new kit::Label(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(true);
    parent->addSubview(label);
    return label;
}

} // namespace

// The root takes the screen's size, and setView has to come before loadLayout, which reads its
// measures and its parent from view().
void LeaderboardViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(kBackground);
    root->setClipsToBounds(true);
    setView(root);
    loadLayout();
}

void LeaderboardViewController::loadLayout()
{
    const Metrics m = metrics();
    kit::View *root = view();
    const QSizeF screen = root->bounds().size();

    // Added before everything else, so that the header and the lists are drawn over it.
    imageViewBackground_ = new kit::ImageView(root->bounds());
    imageViewBackground_->setBackgroundColor(kBackground);
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    root->addSubview(imageViewBackground_);

    loadHeader(screen.width());

    // The content starts right under the two header rows: 44 + 62 = 106 points on the ordinary
    // phone, 64 + 96 = 160 on the pad. Its height is what the screen has left after those rows and
    // the tab bar.
    const double top = m.titleRow + m.statsRow;
    viewContent_ = new kit::View(QRectF(0, top, screen.width(), screen.height() - top - kit::TabBar::height));
    viewContent_->setBackgroundColor(Qt::transparent);
    root->addSubview(viewContent_);
    // The loop goes over the addresses of the members so that it can fill them. The three wrappers
    // get the same bounds and lie on top of one another; none is hidden here.
    for (QPointer<kit::View> *wrapper : {&viewWrapperLeaderboardTabViewPoints_, &viewWrapperLeaderboardTabViewStreak_,
                                         &viewWrapperLeaderboardTableViewCountryTop_}) {
        *wrapper = new kit::View(viewContent_->bounds());
        (*wrapper)->setBackgroundColor(Qt::transparent);
        viewContent_->addSubview(*wrapper);
    }
}

void LeaderboardViewController::loadHeader(double width)
{
    const Metrics m = metrics();
    kit::View *root = view();

    // The language button is larger than its flag to be easier to hit: on the ordinary phone 10 *
    // 2 + 30 = 50 points wide and a full row of 44 high, around a flag of 30.
    viewChooseLanguageButton_ = new kit::View(QRectF(0, 0, m.side * 2 + m.flag, m.titleRow));
    root->addSubview(viewChooseLanguageButton_);
    imageViewTargetFlag_ = new kit::ImageView(QRectF(m.side, (m.titleRow - m.flag) / 2, m.flag, m.flag));
    imageViewTargetFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    viewChooseLanguageButton_->addSubview(imageViewTargetFlag_);

    // The same inset is kept on both sides, which centres the title on the screen and clears the
    // flag and the friends button. On a phone 320 points wide the inset is 10 * 3 + 30 = 60,
    // leaving 200 for the title.
    labelTitle_ = makeLabel(root, QRectF(m.side * 3 + m.flag, 0, width - 2 * (m.side * 3 + m.flag), m.titleRow), m.titleFont,
                            kit::TextAlignment::Center);
    // The list holds plain pointers, which do not turn null when a label is deleted, as the
    // QPointer members do.
    labelsFontRegular_ << labelTitle_;

    buttonFriendsConnect_ = IOUtilities::buttonWithFrame(QRectF(width - m.side - m.flag, (m.titleRow - m.flag) / 2, m.flag, m.flag));
    buttonFriendsConnect_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("avatar_small"))));
    buttonFriendsConnect_->setClipsToBounds(true);
    // Half the side as radius makes the square button a circle, and clipping cuts the picture to
    // it.
    buttonFriendsConnect_->layer()->setCornerRadius(m.flag / 2);
    buttonFriendsConnect_->layer()->setBorderWidth(1);
    buttonFriendsConnect_->layer()->setBorderColor(Qt::white);
    root->addSubview(buttonFriendsConnect_);
    // The badge that says "add": the button opens the search for people to follow.
    const double badge = m.flag * 0.45;
    // The badge is a child of the root because the button clips its own children, and the badge
    // sticks out over its edge. With a flag of 30 it measures 13.5 and reaches 2.7 points past the
    // right edge and 1.35 below the bottom.
    auto *plus = makeLabel(root, QRectF(buttonFriendsConnect_->frame().right() - badge * 0.8, buttonFriendsConnect_->frame().bottom() - badge * 0.9,
                                        badge, badge),
                           badge * 0.8, kit::TextAlignment::Center);
    plus->setText(QStringLiteral("+"));
    plus->setBackgroundColor(QColor(0, 151, 167));
    plus->layer()->setCornerRadius(badge / 2);
    // Lets a tap on the badge through to the button beneath.
    plus->setUserInteractionEnabled(false);

    // The stats row: ring, points, streak, toggle.
    const double rowTop = m.titleRow;
    viewLeaderboardXP_ = new LeaderboardXPProgressView(QRectF(m.side, rowTop + (m.statsRow - m.ring) / 2, m.ring, m.ring));
    root->addSubview(viewLeaderboardXP_);

    // The toggle brings its own size, and only its position is set here. It must be placed before
    // the pills, whose width depends on its left edge.
    buttonToggle_ = ToggleButton::fromInterface();
    const QRectF toggle = buttonToggle_->frame();
    buttonToggle_->setFrame(QRectF(width - m.side - toggle.width(), rowTop + (m.statsRow - toggle.height()) / 2, toggle.width(), toggle.height()));
    root->addSubview(buttonToggle_);

    const double left = viewLeaderboardXP_->frame().right() + m.gap;
    // Two pills and the gaps before, between and after them share the space from ring to toggle.
    // With a gap of 8, the ring ending at 58 and the toggle starting at 250, left is 66 and each
    // pill gets (250 - 8 - 66 - 8) / 2 = 84.
    const double pillWidth = (buttonToggle_->frame().left() - m.gap - left - m.gap) / 2;
    const double pillTop = rowTop + (m.statsRow - m.pillHeight) / 2;
    struct Pill
    {
        QPointer<kit::View> *view;
        QPointer<kit::Label> *number;
        QPointer<kit::Label> *text;
        QPointer<kit::Button> *button;
    };
    // The order sets the place: index 0 is the left pill, and index 1 is the one that gets the
    // streak icon below.
    const Pill pills[] = {{&viewPoints_, &labelNumberPoints_, &labelTextPoints_, &buttonPoints_},
                          {&viewStreak_, &labelNumberStreak_, &labelTextStreak_, &buttonStreak_}};
    for (int i = 0; i < 2; ++i) {
        const Pill &pill = pills[i];
        auto *box = new kit::View(QRectF(left + i * (pillWidth + m.gap), pillTop, pillWidth, m.pillHeight));
        root->addSubview(box);
        *pill.view = box;
        // For a pill 44 high the inset is 17.6. The points text starts there; the streak icon
        // starts at 12.32, is 16 wide, and pushes its text to 32.32.
        const double inset = m.pillHeight / 2.5;
        double textLeft = inset;
        if (i == 1) {
            imageViewStreak_ = new kit::ImageView(QRectF(inset * 0.7, (m.pillHeight - m.streakIcon) / 2, m.streakIcon, m.streakIcon));
            imageViewStreak_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("daily_check_small"))));
            imageViewStreak_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
            box->addSubview(imageViewStreak_);
            textLeft = imageViewStreak_->frame().right() + 4;
        }
        const double textWidth = pillWidth - textLeft - inset * 0.7;
        // The number takes 52% of the height and the caption 36%, with 6% free above and below.
        const double numberHeight = m.pillHeight * 0.52;
        *pill.number = makeLabel(box, QRectF(textLeft, m.pillHeight * 0.06, textWidth, numberHeight), m.numberFont, kit::TextAlignment::Center);
        *pill.text = makeLabel(box, QRectF(textLeft, m.pillHeight * 0.06 + numberHeight, textWidth, m.pillHeight * 0.36), m.captionFont,
                               kit::TextAlignment::Center);
        // A long caption (the small phone's narrow pills) shrinks rather than lose its end.
        (*pill.text)->setAdjustsFontSizeToFitWidth(true);
        (*pill.text)->setMinimumScaleFactor(0.6);
        labelsFontRegular_ << *pill.number;
        // The caption's face follows the sort's look (regular when active, light otherwise).
        *pill.button = IOUtilities::buttonWithFrame(box->bounds());
        // Added last and as large as the box, the button lies over the icon and labels and takes
        // taps anywhere on the pill.
        box->addSubview(*pill.button);
    }
}
