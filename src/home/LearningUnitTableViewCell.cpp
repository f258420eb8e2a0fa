/*
 * Draws a learning unit's table row: its text and, in the accessory, three stars, a dot with a
 * label, a check mark or a progress ring. cellInTable supplies a reused or new cell, and
 * willDisplayForRowAtIndexPath draws it once a unit is set. The drawing compares the current
 * results with those the unit last showed, animates on a difference and writes the new value back
 * to the unit, so the next drawing stays still. Since the accessory is rebuilt each time, the star
 * animations check that their views still belong to the row. Highlighting and selection only
 * repaint the dot.
 */
#include "home/LearningUnitTableViewCell.h"

#include "home/records/LearningUnit.h"
#include "progress/GameScore.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h" // ProgressLabel's slider pointer needs the whole type
#include "server/UserManager.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <optional>

namespace {

// Set each time a row is fetched, for the device the table is on.
double dotDiameter = 17;

// The row's measures: small and big star, the inset of the stars from the accessory's left edge,
// the gap between the dot and its date, and the ring or check mark.
struct RowSizes
{
    double smallStar = IOUtilitiesGlobals::getValueByDeviceForPad(32, 20);
    double bigStar = IOUtilitiesGlobals::getValueByDeviceForPad(40, 25);
    double inset = IOUtilitiesGlobals::getValueByDeviceForPad(80, 40);
    double labelGap = IOUtilitiesGlobals::getValueByDeviceForPad(50, 32);
    double ring = IOUtilitiesGlobals::getValueByDeviceForPad(48, 33);
};

// Stars last shown at a difficulty: beginner's for 0 and 1; none for an unknown difficulty.
std::optional<int> lastShownStars(const LearningUnit &unit, int difficulty)
{
    switch (difficulty) {
    case 0:
    case 1:
        return unit.beginnerStarsCount();
    case 2:
        return unit.intermediateStarsCount();
    case 3:
        return unit.advancedStarsCount();
    default:
        // No value rather than 0, so that the caller keeps the count it has. storeLastShownStars
        // likewise writes nothing for such a difficulty; the two have to cover the same levels.
        return std::nullopt;
    }
}

void storeLastShownStars(LearningUnit &unit, int difficulty, int stars)
{
    if (difficulty == 0 || difficulty == 1)
        unit.setBeginnerStarsCount(stars);
    else if (difficulty == 2)
        unit.setIntermediateStarsCount(stars);
    else if (difficulty == 3)
        unit.setAdvancedStarsCount(stars);
}

kit::Image starImage(bool filled, bool big)
{
    // A filled middle star gives "small_star_fill_big" and an empty outer one "small_star_empty",
    // before the name is adapted to the device.
    return kit::Image::named(Util::getImageByDevice(
        QStringLiteral("small_star_%1%2").arg(filled ? QStringLiteral("fill") : QStringLiteral("empty"),
                                               big ? QStringLiteral("_big") : QString())));
}

// A square of `side` centred on the stars box, which sits `inset` points into the accessory.
QRectF centredInStarsBox(const QRectF &starsBox, double side)
{
    // The side may exceed the box's height: on a phone the ring of 33 in a box 25 high starts at
    // 12.5 - 16.5 = -4 and so reaches 4 points beyond the accessory above and below. Clipping the
    // accessory to its bounds would cut it.
    const QPointF centre = starsBox.center();
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// What a row shows of its unit's results.
struct LearningUnitRowResults
{
    // Stars count for lessons and vocabulary, the completed flag for daily lessons and
    // conversations, and the progress only for a conversation that still shows its ring.
    bool completed = false;
    float progress = 0;
    int stars = 0;
};

// The unit's results as the scores have them now; none for a conversation's line, whose row is
// left as it was.
std::optional<LearningUnitRowResults> currentRowResults(const LearningUnit &unit)
{
    LearningUnitRowResults results;
    // These start as the unit's own stored values. The cases below replace them with the scores'
    // values, and a difference between the two is what later sets off a bounce or a ring
    // animation.
    results.completed = unit.isCompleted();
    results.progress = unit.progress();
    switch (unit.type()) {
    case LearningUnit::Lesson:
        results.stars = GameScore::getStarsForLesson(unit.unitId());
        break;
    case LearningUnit::Vocabulary:
        results.stars = GameScore::getStarsForVocabulary(unit.unitId());
        break;
    case LearningUnit::DailyLesson:
        results.completed = GameScore::isDailyLessonCompleted(unit.dailyLessonDateString());
        break;
    case LearningUnit::Conversation: {
        const int recorded = GameScore::getRecordedItemsCountForConversation(unit.unitId());
        const int lines = GameScore::getTotalItemsCountForConversation(unit.unitId());
        // A conversation without lines has nothing left to record.
        results.completed = lines == 0 || GameScore::isConversationCompleteRecorded(unit.unitId());
        // Dividing by the larger count keeps the fraction at 1 or below even if more items are
        // recorded than there are lines: 3 of 10 gives 0.3, 12 of 10 gives 1. The divisor cannot
        // be 0, as a conversation without lines already counts as completed.
        if (!results.completed)
            results.progress = float(recorded) / float(std::max(recorded, lines));
        break;
    }
    case LearningUnit::ConversationItem:
        return std::nullopt;
    default:
        break;
    }
    return results;
}

} // namespace

LearningUnitTableViewCell::LearningUnitTableViewCell()
    : kit::TableViewCell(Style::Default, QString::fromLatin1(kReuseIdentifier))
{
    titleLabel_ = new kit::Label;
    // The label takes no touches itself, so a tap on the text is left to the row.
    titleLabel_->setUserInteractionEnabled(false);
    setTextLabel(titleLabel_);
}

LearningUnitTableViewCell::~LearningUnitTableViewCell() = default;

LearningUnitTableViewCell *LearningUnitTableViewCell::cellInTable(kit::TableView *table)
{
    dotDiameter = IOUtilitiesGlobals::getValueByDeviceForPad(24, 17);
    // The cast gives null both when the table has no cell to reuse and when the cell is of another
    // class; in either case, as without a table, a new cell is made below.
    auto *cell = table ? qobject_cast<LearningUnitTableViewCell *>(
                             table->dequeueReusableCellWithIdentifier(QString::fromLatin1(kReuseIdentifier)))
                       : nullptr;
    if (!cell) {
        cell = new LearningUnitTableViewCell;
        // Set only on a new cell; a reused one keeps its colours.
        cell->successColour_ = KVXUtilities::getGreenColor();
        cell->warningColour_ = KVXUtilities::getOrangeColor();
        cell->errorColour_ = KVXUtilities::getRedColor();
    }
    cell->userManager_ = &UserManager::sharedManager();
    return cell;
}

// Does nothing until a unit is set. The last shown stars are read first, then the current results,
// and only then is the old drawing dropped, because the comparison needs both values.
void LearningUnitTableViewCell::willDisplayForRowAtIndexPath(int row)
{
    if (!learningUnit_)
        return;
    LearningUnit &unit = *learningUnit_;
    setSelectionStyle(SelectionStyle::Default);
    // Without a user manager the difficulty falls back to 0, which shares the beginner's star
    // count.
    const int difficulty = userManager_ ? userManager_->getDifficultyLevel() : 0;
    if (const std::optional<int> shown = lastShownStars(unit, difficulty))
        originalStarsCount_ = *shown;

    const std::optional<LearningUnitRowResults> results = currentRowResults(unit);
    // Leaves before anything is cleared, so the row keeps its earlier accessory, text and colours.
    if (!results)
        return;

    clearAccessoryViews();
    const RowSizes m;
    const QSizeF starsSize(m.bigStar + 2 * m.smallStar, m.bigStar);
    // On a phone the stars take 20 + 25 + 20 = 65 points and the inset 40, which makes the
    // accessory 105 wide and 25 high. The inset leaves room for the daily lesson's label.
    auto *accessory = new kit::View(QRectF(0, 0, starsSize.width() + m.inset, starsSize.height()));
    const QRectF starsBox(QPointF(m.inset, 0), starsSize);

    switch (unit.type()) {
    case LearningUnit::Lesson:
    case LearningUnit::Vocabulary:
        drawStarsOfResults(accessory, starsBox, difficulty, results->stars);
        break;
    case LearningUnit::DailyLesson:
    case LearningUnit::Conversation:
        drawCompletionMark(accessory, starsBox, results->completed, results->progress);
        break;
    default:
        break;
    }

    setAccessoryView(accessory);
    styleRow(row);
}

void LearningUnitTableViewCell::clearAccessoryViews()
{
    // Everything on the right is drawn again from scratch: the views of the last drawing go with
    // the old accessory.
    stars_.clear();
    // Null marks what the coming drawing has not made: repaintDot skips a row without a dot, and
    // drawCompletionMark uses it to choose the view to bounce.
    checkmarkImageView_ = nullptr;
    dotView_ = nullptr;
    dotLabel_ = nullptr;
    progressLabel_ = nullptr;
}

void LearningUnitTableViewCell::drawStarsOfResults(kit::View *accessory, const QRectF &starsBox, int difficulty, int stars)
{
    auto *box = new kit::View(starsBox);
    accessory->addSubview(box);
    // Creates the three stars empty, so it has to come before both branches, which reach them
    // through stars_.
    drawStars(box, stars);
    if (originalStarsCount_ == stars) {
        stars_.at(0)->setImage(starImage(stars >= 1, false));
        stars_.at(1)->setImage(starImage(stars >= 2, true));
        stars_.at(2)->setImage(starImage(stars == 3, false));
    } else {
        // Stored before the animation starts, because animateStar fills only positions below this
        // count. With 1 star shown last and 3 now, all three begin empty and fill in turn; the
        // next drawing finds 3 in the unit and shows them at once.
        originalStarsCount_ = stars;
        storeLastShownStars(*learningUnit_, difficulty, stars);
        animateStarsInTurn();
    }
}

void LearningUnitTableViewCell::animateStarsInTurn()
{
    // One star after another; the chain ends at the first star that stays empty, and
    // with the drawing: a redraw replaces the stars it would fill.
    QPointer<LearningUnitTableViewCell> self(this);
    // The later stars are held from this drawing, since stars_ may have been refilled by the time
    // the first bounce ends.
    QPointer<kit::ImageView> second(stars_.at(1));
    QPointer<kit::ImageView> third(stars_.at(2));
    animateStar(stars_.at(0), [self, second, third] {
        if (!self || !second)
            return;
        self->animateStar(second, [self, third] {
            if (self && third)
                self->animateStar(third, {});
        });
    });
}

// A daily lesson gets its dot in either state, while a conversation gets the check mark or the
// ring. The unit's stored flag is compared only after drawing.
void LearningUnitTableViewCell::drawCompletionMark(kit::View *accessory, const QRectF &starsBox, bool completed, float progress)
{
    LearningUnit &unit = *learningUnit_;
    if (unit.type() == LearningUnit::DailyLesson)
        drawDailyLessonDot(accessory, starsBox, completed);
    else if (completed)
        drawConversationCheckmark(accessory, starsBox);
    else
        drawConversationRing(accessory, starsBox, progress);
    // A daily lesson's flag follows the result in both directions, which keeps it in step with the
    // dot that repaintDot colours from it. A conversation's flag is only ever raised here; an
    // unfinished one leaves it alone.
    if (unit.type() == LearningUnit::DailyLesson || completed) {
        if (unit.isCompleted() != completed) {
            unit.setIsCompleted(completed);
            // Only the change to completed bounces, not the change back. The view is the dot if
            // this drawing made one, otherwise the check mark.
            if (completed)
                KVXUtilities::bounce(dotView_ ? dotView_ : checkmarkImageView_);
        }
    }
}

void LearningUnitTableViewCell::styleRow(int row)
{
    // Odd rows get a faint white tint, so neighbouring rows can be told apart.
    setBackgroundColor(row % 2 != 0 ? QColor::fromRgbF(1, 1, 1, 0.02) : QColor(Qt::transparent));
    titleLabel_->setBackgroundColor(Qt::transparent);
    titleLabel_->setText(learningUnit_->unitText());
    titleLabel_->setTextColor(Qt::white);
    KVXUtilities::setFontWithStyle(titleLabel_, 6, IOUtilitiesGlobals::getValueByDeviceForPad(24, 16));
    setText(learningUnit_->unitText());
    auto *selected = new kit::View;
    selected->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.2));
    setSelectedBackgroundView(selected);
}

void LearningUnitTableViewCell::drawStars(kit::View *starsBox, int /*stars*/)
{
    const RowSizes m;
    const double s = m.smallStar;
    const double b = m.bigStar;
    // The outer stars are lowered by the difference in size so that all three stand on one line:
    // on a phone they start at y 5 with height 20, and the big one at y 0 with height 25.
    auto *first = new kit::ImageView(QRectF(0, b - s, s, s));
    auto *second = new kit::ImageView(QRectF(s, 0, b, b));
    auto *third = new kit::ImageView(QRectF(b + s, b - s, s, s));
    first->setImage(starImage(false, false));
    second->setImage(starImage(false, true));
    third->setImage(starImage(false, false));
    for (kit::ImageView *star : {first, second, third}) {
        star->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        starsBox->addSubview(star);
    }
    stars_ = {first, second, third};
}

void LearningUnitTableViewCell::drawDailyLessonDot(kit::View *accessory, const QRectF &starsBox, bool completed)
{
    dotView_ = new kit::View(centredInStarsBox(starsBox, dotDiameter));
    // Half the diameter as corner radius turns the square view into a circle.
    dotView_->layer()->setCornerRadius(dotDiameter / 2);
    // Green for a completed lesson, orange for the current one still open, red for any other.
    // repaintDot applies the same order, so change both together.
    dotView_->setBackgroundColor(completed ? successColour_
                                           : learningUnit_->isCurrentDailyLesson() ? warningColour_ : errorColour_);
    accessory->addSubview(dotView_);

    const RowSizes m;
    // Fills what is left of the accessory before the dot. On a phone the dot's left edge is at
    // 72.5 - 8.5 = 64, and less the gap of 32 the label is 32 wide; the lower bound of 0 prevents
    // a negative width.
    dotLabel_ = new kit::Label(QRectF(0, 0, std::max(0.0, dotView_->frame().left() - m.labelGap), accessory->bounds().height()));
    dotLabel_->setText(learningUnit_->cellDetailText());
    dotLabel_->setTextColor(Qt::white);
    dotLabel_->setTextAlignment(kit::TextAlignment::Right);
    dotLabel_->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(18, 10)));
    accessory->addSubview(dotLabel_);
}

void LearningUnitTableViewCell::drawConversationCheckmark(kit::View *accessory, const QRectF &starsBox)
{
    const RowSizes m;
    checkmarkImageView_ = new kit::ImageView(centredInStarsBox(starsBox, m.ring));
    checkmarkImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    checkmarkImageView_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("checkmark_fill"))));
    accessory->addSubview(checkmarkImageView_);
}

void LearningUnitTableViewCell::drawConversationRing(kit::View *accessory, const QRectF &starsBox, float progress)
{
    const RowSizes m;
    progressLabel_ = new ProgressLabel(centredInStarsBox(starsBox, m.ring));
    const double track = IOUtilitiesGlobals::getValueByDeviceForPad(5, 4);
    progressLabel_->setTrackWidth(track);
    // One point narrower than the track, whose edge therefore stays visible beside it: 3 on 4 on a
    // phone.
    progressLabel_->setProgressWidth(track - 1);
    progressLabel_->setLearningUnitId(learningUnit_->unitId());
    progressLabel_->setType(3);
    progressLabel_->setProgress(progress);
    accessory->addSubview(progressLabel_);
    // The new fraction is stored at once, so the ring runs up from zero only when it has changed:
    // a unit holding 0.3 with 4 of 10 lines recorded stores 0.4 and animates, and the next drawing
    // with 0.4 does not.
    if (learningUnit_->progress() != progress) {
        learningUnit_->setProgress(progress);
        progressLabel_->animateFromZeroToInitialProgress();
    }
}

void LearningUnitTableViewCell::animateStar(kit::ImageView *star, std::function<void()> completion)
{
    // The star is looked up in the current drawing; one from an earlier drawing is not found and
    // gives -1. With 2 stars earned, positions 0 and 1 are filled and position 2 returns here
    // without calling the completion, which ends the chain.
    const auto position = stars_.indexOf(star);
    if (!star || position < 0 || position >= originalStarsCount_)
        return;
    star->setImage(starImage(true, position == 1));
    KVXUtilities::bounceWithCompletion(star, [completion = std::move(completion)](bool) {
        // The last star passes an empty function, and calling that would throw.
        if (completion)
            completion();
    });
}

void LearningUnitTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    // The base class goes first, so that the dot's own colour is the last one set.
    kit::TableViewCell::setHighlighted(highlighted, animated);
    repaintDot();
}

void LearningUnitTableViewCell::setSelected(bool selected, bool animated)
{
    kit::TableViewCell::setSelected(selected, animated);
    repaintDot();
}

void LearningUnitTableViewCell::repaintDot()
{
    // Rows with stars, a ring or a check mark have no dot, and the state may change before a unit
    // is set.
    if (!dotView_ || !learningUnit_)
        return;
    dotView_->setBackgroundColor(learningUnit_->isCompleted()            ? successColour_
                                 : learningUnit_->isCurrentDailyLesson() ? warningColour_
                                                                         : errorColour_);
}

void LearningUnitTableViewCell::layoutSubviews()
{
    // The base layout runs first, so that the frame set below is the one that holds.
    kit::TableViewCell::layoutSubviews();
    // The title keeps the row's usual margin from the leading edge.
    constexpr double margin = 15;
    const QRectF content(QPointF(), contentView()->bounds().size());
    // Only the left side is moved in: in a content view 300 wide the title runs from 15 to 300, at
    // full height.
    titleLabel_->setFrame(content.adjusted(margin, 0, 0, 0));
}
