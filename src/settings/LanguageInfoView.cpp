/*
 * Draws one of the learner's languages as a card that can be tapped: flag, name and difficulty, a
 * level ring, the points and a streak badge. The constructor builds the subviews with sizes chosen
 * for the device and gives the view the size of the card. loadView() then fills them from
 * profile_, so the profile has to be in place before it runs, and it ends by painting the
 * background through updateView(). A tap leads to onSelect(), which selects the card or, when it
 * is already selected, tells the delegate about the repeated tap. The background depends only on
 * selected_ and index_.
 */
#include "settings/LanguageInfoView.h"

#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

namespace {

// The card's layout on one device class, in points. The right-hand columns (ring, points, streak)
// keep their widths; the name column takes what is left.
struct InfoMetrics
{
    // The rows in current() fill these fields by position. Apart from the card size they are all
    // doubles, so moving or inserting a field still compiles but shifts the numbers; change the
    // rows along with the fields.
    QSizeF card;
    double inset;
    double gap;
    double flag;
    double ring;
    double ringText;
    double pointsWidth;
    double streakWidth;
    double badge;
    double badgeFont;
    double nameFont;
    double levelFont;
    double numberFont;
    double captionFont;

    static InfoMetrics current()
    {
        // The pad and the small phone are singled out; every other device gets the last row.
        if (IOUtilitiesGlobals::isPad())
            return {{560, 96}, 16, 12, 60, 64, 22, 90, 110, 38, 20, 24, 17, 26, 15};
        if (IOUtilitiesGlobals::isPhone4())
            return {{300, 60}, 8, 5, 38, 40, 12, 54, 64, 23, 12, 15, 11, 16, 9};
        return {{355, 70}, 10, 7, 44, 46, 12, 60, 74, 27, 14, 17, 12, 18, 10};
    }
};

kit::Label *makeInfoLabel(kit::View *parent, const QRectF &frame, double size, kit::TextAlignment alignment)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(alignment);
    // A long text shrinks to fit its column, down to half the given size: an 18 point number may
    // go down to 9.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    parent->addSubview(label);
    return label;
}

} // namespace

LanguageInfoView::LanguageInfoView()
    : kit::View(QRectF())
{
    // The content comes first, because both the frame set next and initView() use the views it
    // creates.
    loadContent();
    setFrame(QRectF(QPointF(), viewContent_->bounds().size()));
    userManager_ = &UserManager::sharedManager();
    initView();
}

LanguageInfoView::~LanguageInfoView() = default;

QSizeF LanguageInfoView::cardSize() { return InfoMetrics::current().card; }

QColor LanguageInfoView::backgroundColorFor(bool selected, int index)
{
    // Selection wins over the striping. A selected card is darkened with black at 51 / 255, or 20
    // percent; otherwise cards with an even index get a faint white and odd ones stay clear, so
    // neighbours in a list differ.
    if (selected)
        return QColor(0, 0, 0, 51);
    return index % 2 == 1 ? QColor(Qt::transparent) : QColor(255, 255, 255, 15);
}

// The badge is green for one day from the streak date and red from then on, or when there is no
// valid date. A streak dated Monday 18:00 is green until just before Tuesday 18:00 and red at
// 18:00 exactly.
QColor LanguageInfoView::streakBadgeColor(const QDateTime &streakDate, const QDateTime &now)
{
    // A whole day on the calendar of the device's time zone, so a day of 23 or 25 hours counts once.
    const bool lapsed = !streakDate.isValid() || streakDate.addDays(1) <= now;
    return lapsed ? KVXUtilities::getRedColor() : KVXUtilities::getVeryDarkGreenColor();
}

void LanguageInfoView::loadContent()
{
    const InfoMetrics m = InfoMetrics::current();
    const double w = m.card.width();
    const double h = m.card.height();
    auto *content = new kit::View(QRectF(QPointF(), m.card));
    addSubview(content);
    viewContent_ = content;

    imageViewFlag_ = new kit::ImageView(QRectF(m.inset, (h - m.flag) / 2, m.flag, m.flag));
    imageViewFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewFlag_->setClipsToBounds(true);
    imageViewFlag_->layer()->setBorderWidth(1);
    imageViewFlag_->layer()->setBorderColor(Qt::white);
    content->addSubview(imageViewFlag_);

    // From the right: the streak column, the points column, the ring.
    const double streakLeft = w - m.inset - m.streakWidth;
    const double pointsLeft = streakLeft - m.gap - m.pointsWidth;
    const double ringLeft = pointsLeft - m.gap - m.ring;
    const double nameLeft = imageViewFlag_->frame().right() + m.gap + 2;
    // The name gets what the fixed columns leave. On the 355 point card the streak starts at 355 -
    // 10 - 74 = 271, the points at 204, the ring at 151 and the name at 63, which leaves 151 - 7 -
    // 63 = 81 points. Widening any column takes that space from the name.
    const double nameWidth = ringLeft - m.gap - nameLeft;

    // Two lines, a number (or the name) over its caption, centred in the card together.
    const double upper = m.numberFont * 1.35;
    const double lower = m.captionFont * 1.6;
    // On the 70 point card the lines are 18 * 1.35 = 24.3 and 10 * 1.6 = 16 high, so top is (70 -
    // 40.3) / 2 = 14.85.
    const double top = (h - upper - lower) / 2;

    // The name's line takes its height from the number font, not its own, so that it runs level
    // with the points and the streak.
    labelLanguageName_ = makeInfoLabel(content, QRectF(nameLeft, top - 1, nameWidth, upper), m.nameFont, kit::TextAlignment::Left);
    labelDifficultyLevelName_ = makeInfoLabel(content, QRectF(nameLeft, top + upper, nameWidth, lower), m.levelFont, kit::TextAlignment::Left);

    progressViewXP_ = new LeaderboardXPProgressView(QRectF(ringLeft, (h - m.ring) / 2, m.ring, m.ring));
    content->addSubview(progressViewXP_);

    labelPointsNumber_ = makeInfoLabel(content, QRectF(pointsLeft, top, m.pointsWidth, upper), m.numberFont, kit::TextAlignment::Center);
    labelPointsText_ = makeInfoLabel(content, QRectF(pointsLeft, top + upper, m.pointsWidth, lower), m.captionFont, kit::TextAlignment::Center);

    // The round badge holds the streak's number; the caption spans the column under it.
    const double badgeLeft = streakLeft + (m.streakWidth - m.badge) / 2;
    // The badge is centred on the upper line and is slightly taller than it: 27 against 24.3 on
    // the 70 point card, so it starts 1.35 points above the line.
    imageViewStreak_ = new kit::ImageView(QRectF(badgeLeft, top + (upper - m.badge) / 2, m.badge, m.badge));
    content->addSubview(imageViewStreak_);
    // Two points are taken off each side to keep wide numbers away from the curved edge; longer
    // ones shrink.
    labelStreakNumber_ = makeInfoLabel(content, imageViewStreak_->frame().adjusted(2, 0, -2, 0), m.badgeFont, kit::TextAlignment::Center);
    labelStreakText_ = makeInfoLabel(content, QRectF(streakLeft, top + upper, m.streakWidth, lower), m.captionFont, kit::TextAlignment::Center);

    // Every label belongs to one of the two lists, which loadView() uses to set the fonts. A new
    // label has to be added to one of them to follow along.
    labelsFontRegular_ = {labelLanguageName_, labelPointsNumber_, labelStreakNumber_};
    labelsFontLight_ = {labelDifficultyLevelName_, labelPointsText_, labelStreakText_};
}

void LanguageInfoView::initView()
{
    viewContent_->setBackgroundColor(Qt::transparent);
    IOUtilities::setTapAction(this, [this](kit::GestureRecognizer &) { onSelect(); });
    IOUtilities::setRounded(imageViewFlag_);
    IOUtilities::setRounded(imageViewStreak_);
    progressViewXP_->setTextSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 12));
    // These captions stand in until loadView() replaces them with the forms that agree with the
    // actual counts.
    labelPointsText_->setText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    labelStreakText_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));
}

void LanguageInfoView::loadView()
{
    const int language = profile_.targetLanguage();
    // The lookup may find nothing for a language, so the result is tested before the flag's name
    // is read.
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
    // A language without a flag leaves the picture empty.
    imageViewFlag_->setImage(info ? kit::Image::named(info->countryFlagImageName) : kit::Image());
    labelLanguageName_->setText(MultiLang::getLanguageString(language));
    labelDifficultyLevelName_->setText(Util::getDifficultyLevelName(profile_.difficultyLevel()));

    const int level = profile_.level();
    progressViewXP_->setLevelText(QString::number(level));
    // The ring shows the score in relation to the thresholds of the current and the next level,
    // not the total score, which has its own column.
    const double progress = LeaderboardXPProgressView::progressFraction(profile_.score(), userManager_->getLevelScoreForLevel(level),
                                                                        userManager_->getNextLevelScoreForLevel(level));
    progressViewXP_->setProgress(progress, kRingDuration, kRingDelay);

    labelPointsNumber_->setText(QString::number(profile_.score()));
    labelPointsText_->setText(MultiLang::localizedStringForCount(QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), profile_.score()));
    // The time is read once and used for both the badge colour and the streak count, so the two
    // cannot disagree around the moment a streak lapses.
    const QDateTime now = kit::Clock::shared().currentDateTime();
    imageViewStreak_->setBackgroundColor(streakBadgeColor(profile_.streakDate(), now));
    const int streak = profile_.currentStreakCount(now);
    labelStreakNumber_->setText(QString::number(streak));
    labelStreakText_->setText(MultiLang::localizedStringForCount(QStringLiteral("SLIDE_STREAK_DESC_COUNT"), streak));

    // makeInfoLabel() gives every label the regular font; the captions and the difficulty level
    // get the light one here.
    KVXUtilities::setRegularFont(labelsFontRegular_);
    KVXUtilities::setLightFont(labelsFontLight_);
    updateView();
}

// The background is not updated by itself, so this has to run after any change to selected_ or
// index_.
void LanguageInfoView::updateView() { setBackgroundColor(backgroundColorFor(selected_, index_)); }

void LanguageInfoView::onSelect()
{
    // A tap on a selected card does not deselect it; it only reports the tap, through a different
    // delegate call from the one for a new selection.
    if (selected_) {
        if (delegate_)
            delegate_->didTapSelectedLanguageInfoView(this);
        return;
    }
    // The state and the background change before the delegate hears of it, so the delegate finds
    // the card already selected. Without a delegate the card is still selected.
    selected_ = true;
    updateView();
    if (delegate_)
        delegate_->didSelectLanguageInfoView(this);
}
