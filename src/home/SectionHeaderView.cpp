/*
 * Builds a section header: a round picture on the left and, beside it, one of three text blocks
 * stacked in the same place. The constructor creates the views once with the blocks hidden; build
 * then reads learningUnit_, shows the block that fits it, fills in the texts and forces a layout.
 * For the current daily lesson that block switches between a start line and a countdown to local
 * midnight, and the countdown label calls back into this object for its text and when it ends.
 * Layout measures some of the texts, so texts and fonts have to be in place before it runs.
 */
#include "home/SectionHeaderView.h"

#include "home/records/LearningUnit.h"
#include "periodic/PeriodicLessonController.h"
#include "progress/ContentUtil.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/CountdownLabel.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace {

// The header's measures on the current device, in points.
struct HeaderMetrics
{
    // Also the base unit of the horizontal spacing: layoutSubviews uses it doubled, tripled and
    // halved.
    double inset;     // around the picture
    double titleFont;
    // The daily lesson's status line and the month's date use this size plus 2.
    double textFont;
    double numberFont;
    double barHeight;
};

// The values are listed in the order of the struct's fields, so a field added or moved there has
// to be matched in all three lists.
HeaderMetrics headerMetrics()
{
    if (IOUtilitiesGlobals::isPad())
        return {14, 28, 17, 46, 16};
    if (IOUtilitiesGlobals::isPhone4())
        return {7, 17, 10, 22, 10};
    return {7, 19, 11, 24, 10};
}

// Touch handling is off for the label, as it is for the blocks from makeBlock, so they don't take
// taps meant for the header.
kit::Label *makeLabel(kit::View *parent, double size, bool light)
{
    auto *label = new kit::Label;
    label->setFont(light ? KVXUtilities::lightFontWithSize(size) : KVXUtilities::regularFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setUserInteractionEnabled(false);
    parent->addSubview(label);
    return label;
}

kit::View *makeBlock(kit::View *parent)
{
    auto *block = new kit::View;
    block->setUserInteractionEnabled(false);
    parent->addSubview(block);
    return block;
}

// Rounded up to a whole point so that a fractional text width, say 41.2, gets 42 and the last
// glyph isn't squeezed.
double fittedWidth(const kit::Label *label)
{
    return std::ceil(kit::Label::boundingRect(label->text(), label->font(), 0).width());
}

} // namespace

// No unit is known yet: this creates the empty views, and build fills them once learningUnit_ is
// set.
SectionHeaderView::SectionHeaderView()
    : kit::View(QRectF(0, 0, kit::Device::screenSize().width(), IOUtilitiesGlobals::getValueByDeviceForPad(130, 65)))
    , userManager_(&UserManager::sharedManager())
{
    loadContent();
}

// Defaulted here rather than inline because PeriodicLessonController is a complete type in this
// file, which destroying the object held from make_unique needs.
SectionHeaderView::~SectionHeaderView() = default;

SectionHeaderView *SectionHeaderView::header() { return new SectionHeaderView; }

// Creates each view once. The order of the addSubview calls is the drawing order: picture, dark
// overlay, then the text blocks, which puts the day number on top of the darkened picture.
void SectionHeaderView::loadContent()
{
    const HeaderMetrics m = headerMetrics();
    viewContent_ = new kit::View(bounds());
    viewContent_->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.2));
    addSubview(viewContent_);

    imageViewCategoryImage_ = new kit::ImageView;
    imageViewCategoryImage_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewCategoryImage_->setClipsToBounds(true);
    viewContent_->addSubview(imageViewCategoryImage_);
    viewDailyLessonImageOverlay_ = new kit::View;
    viewDailyLessonImageOverlay_->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.35));
    viewDailyLessonImageOverlay_->setClipsToBounds(true);
    viewDailyLessonImageOverlay_->setUserInteractionEnabled(false);
    viewContent_->addSubview(viewDailyLessonImageOverlay_);

    // A category: name, totals of words and phrases, progress and the estimated time left.
    viewCategoryContent_ = makeBlock(viewContent_);
    labelCategoryName_ = makeLabel(viewCategoryContent_, m.titleFont, true);
    labelWordsCount_ = makeLabel(viewCategoryContent_, m.textFont, false);
    labelPhrasesCount_ = makeLabel(viewCategoryContent_, m.textFont, false);
    progressViewCategoryProgress_ = new LDProgressView;
    viewCategoryContent_->addSubview(progressViewCategoryProgress_);
    labelEstimatedProgress_ = makeLabel(viewCategoryContent_, m.textFont, false);

    // Today's daily lesson: the day over the picture, and the start block or the countdown block.
    viewDailyLessonContent_ = makeBlock(viewContent_);
    labelDailyLessonNumber_ = makeLabel(viewDailyLessonContent_, m.numberFont, true);
    labelDailyLessonNumber_->setTextAlignment(kit::TextAlignment::Center);
    labelDailyLessonName_ = makeLabel(viewDailyLessonContent_, m.titleFont, true);
    viewDailyLessonStart_ = makeBlock(viewDailyLessonContent_);
    labelDailyLessonStart_ = makeLabel(viewDailyLessonStart_, m.textFont + 2, false);
    viewDailyLessonCompleted_ = makeBlock(viewDailyLessonContent_);
    labelCompletedTextFirst_ = makeLabel(viewDailyLessonCompleted_, m.textFont + 2, false);
    timerLabelCountdown_ = new kit::CountdownLabel;
    timerLabelCountdown_->setFont(KVXUtilities::regularFontWithSize(m.textFont + 2));
    timerLabelCountdown_->setTextColor(IOUtilities::colorWithHexString(QStringLiteral("F7C94F")));
    timerLabelCountdown_->setTextAlignment(kit::TextAlignment::Center);
    viewDailyLessonCompleted_->addSubview(timerLabelCountdown_);
    // A second name for the same object, not another label: the lists and the layout use
    // labelCountdown_, while the timer calls go through timerLabelCountdown_.
    labelCountdown_ = timerLabelCountdown_;
    labelCompletedTextLast_ = makeLabel(viewDailyLessonCompleted_, m.textFont + 2, false);

    // A month of past daily lessons.
    viewDailyLessonsContent_ = makeBlock(viewContent_);
    labelDailyLessonsTitle_ = makeLabel(viewDailyLessonsContent_, m.titleFont, true);
    labelDailyLessonsDate_ = makeLabel(viewDailyLessonsContent_, m.textFont + 2, false);

    // build makes everything in labels_ shrink to fit its frame, and gives those in
    // labelsFontRegular_ the regular font again. A new label has to join the lists it belongs to,
    // and one that is deleted has to leave both.
    labels_ = {labelCategoryName_,      labelWordsCount_,        labelPhrasesCount_,    labelEstimatedProgress_,
               labelDailyLessonName_,   labelDailyLessonNumber_, labelDailyLessonStart_, labelCompletedTextFirst_,
               labelCountdown_,         labelCompletedTextLast_, labelDailyLessonsTitle_, labelDailyLessonsDate_};
    labelsFontRegular_ = {labelWordsCount_,         labelPhrasesCount_, labelEstimatedProgress_, labelDailyLessonStart_,
                          labelCompletedTextFirst_, labelCountdown_,    labelCompletedTextLast_, labelDailyLessonsDate_};
    for (kit::View *block : {viewCategoryContent_, viewDailyLessonContent_, viewDailyLessonsContent_})
        block->setHidden(true);
    viewDailyLessonImageOverlay_->setHidden(true);
    // Called directly so the frames are set before the first build. The texts are still empty
    // here, so the widths of the status line get their real values from the layout that build
    // forces.
    layoutSubviews();
}

// Measures from viewContent_, not from the header itself. With a width of 320, a height of 65 and
// an inset of 7, the picture is 51 wide and starts at 14, so its right edge is at 65; the text
// starts at 79 and is 320 - 79 - 21 = 220 wide.
void SectionHeaderView::layoutSubviews()
{
    const HeaderMetrics m = headerMetrics();
    const QRectF b = viewContent_->bounds();
    const double w = b.width();
    const double h = b.height();
    const double side = h - 2 * m.inset;
    const QRectF picture(2 * m.inset, m.inset, side, side);
    imageViewCategoryImage_->setFrame(picture);
    viewDailyLessonImageOverlay_->setFrame(picture);
    IOUtilities::setRounded(imageViewCategoryImage_);
    IOUtilities::setRounded(viewDailyLessonImageOverlay_);

    const double x = picture.right() + 2 * m.inset;
    const double textWidth = std::max(0.0, w - x - 3 * m.inset);
    // All three blocks cover the whole content area, so the labels inside them can use the same
    // coordinates as the picture.
    for (kit::View *block : {viewCategoryContent_, viewDailyLessonContent_, viewDailyLessonsContent_})
        block->setFrame(b);

    labelCategoryName_->setFrame(QRectF(x, h * 0.06, textWidth, h * 0.38));
    labelWordsCount_->setFrame(QRectF(x, h * 0.44, textWidth * 0.5, h * 0.22));
    labelPhrasesCount_->setFrame(QRectF(x + textWidth * 0.5, h * 0.44, textWidth * 0.5, h * 0.22));
    const double barWidth = textWidth * 0.55;
    progressViewCategoryProgress_->setFrame(QRectF(x, h * 0.72, barWidth, m.barHeight));
    // The estimate may be gone, since buildCategory deletes it for a completed category. Its frame
    // starts 4 above the bar and is 8 taller, which keeps the text's centre level with the bar's.
    if (labelEstimatedProgress_)
        labelEstimatedProgress_->setFrame(QRectF(x + barWidth + m.inset, h * 0.72 - 4, textWidth - barWidth - m.inset, m.barHeight + 8));

    labelDailyLessonNumber_->setFrame(picture);
    labelDailyLessonName_->setFrame(QRectF(x, h * 0.06, textWidth, h * 0.38));
    const QRectF status(x, h * 0.48, textWidth, h * 0.38);
    viewDailyLessonStart_->setFrame(status);
    viewDailyLessonCompleted_->setFrame(status);
    labelDailyLessonStart_->setFrame(QRectF(0, 0, status.width(), status.height()));
    // "Ready in", the countdown, "hours": each as wide as its text, the first two at most half the line.
    const double gap = m.inset / 2;
    // The caps are 45% of the line for the first text and 30% for the countdown, so a long
    // translation can't push the rest out; the last text gets what remains, never less than zero.
    const double first = std::min(fittedWidth(labelCompletedTextFirst_), status.width() * 0.45);
    // Measures a fixed sample instead of the current time, so the frame doesn't change as the
    // seconds run. The sample of 322138 seconds comes out as "89  28   58", with two digits in
    // each place.
    const double countdown = std::min(
        std::ceil(kit::Label::boundingRect(countdownText(88 * 3600 + 88 * 60 + 58), timerLabelCountdown_->font(), 0).width()),
        status.width() * 0.3);
    labelCompletedTextFirst_->setFrame(QRectF(0, 0, first, status.height()));
    labelCountdown_->setFrame(QRectF(first + gap, 0, countdown, status.height()));
    const double last = first + gap + countdown + gap;
    labelCompletedTextLast_->setFrame(QRectF(last, 0, std::max(0.0, status.width() - last), status.height()));

    labelDailyLessonsTitle_->setFrame(QRectF(x, h * 0.1, textWidth, h * 0.4));
    labelDailyLessonsDate_->setFrame(QRectF(x, h * 0.5, textWidth, h * 0.35));
}

// Can be called again for another unit: it hides all three blocks first and then shows one.
// Without a unit it returns early and leaves the header as it was.
void SectionHeaderView::build()
{
    if (!learningUnit_)
        return;
    const LearningUnit &unit = *learningUnit_;
    for (kit::Label *label : labels_) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.4);
    }
    const bool daily = unit.type() == LearningUnit::DailyLesson;
    const QString picture = daily ? QStringLiteral("daily_lesson_pin_image.jpg")
                                  : QStringLiteral("category_%1.jpg").arg(unit.categoryId());
    imageViewCategoryImage_->setImage(kit::Image::named(picture));
    IOUtilities::setRounded(imageViewCategoryImage_);
    IOUtilities::setRounded(viewDailyLessonImageOverlay_);
    // The picture is darkened just for the current daily lesson, whose day number is drawn over
    // it.
    viewDailyLessonImageOverlay_->setHidden(!(daily && unit.isCurrentDailyLesson()));
    for (kit::View *block : {viewCategoryContent_, viewDailyLessonContent_, viewDailyLessonsContent_})
        block->setHidden(true);

    // Three cases: a category, a daily lesson that isn't the current one (the month block), and
    // the current daily lesson with its start line or countdown.
    if (!daily)
        buildCategory();
    else if (!unit.isCurrentDailyLesson())
        buildDailyLessons();
    else
        buildDailyLesson();

    KVXUtilities::setLightFont(labelDailyLessonNumber_);
    for (kit::Label *label : labelsFontRegular_)
        KVXUtilities::setRegularFont(label);
    // Comes after the texts and fonts because the status line's widths are measured from them.
    // layoutIfNeeded applies the frames now, not at some later pass.
    setNeedsLayout();
    layoutIfNeeded();
}

// Fills the counts, the progress bar and the estimate but not the name, which comes in through
// setCategoryName.
void SectionHeaderView::buildCategory()
{
    viewCategoryContent_->setHidden(false);
    const int category = learningUnit_->categoryId();
    const SQLRows totals = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT phrases, words FROM total_text_resource WHERE target_language_id = ? AND category_id = ?"),
                            {MultiLang::getTargetLanguage(), category}});
    // These zeros are what the header shows when the query gives no row or more than one.
    int words = 0;
    int phrases = 0;
    // Totals are only trusted when the course has exactly one row for the pair.
    if (totals.size() == 1) {
        words = totals.first().value(QStringLiteral("words")).toInt();
        phrases = totals.first().value(QStringLiteral("phrases")).toInt();
    }
    labelWordsCount_->setText(
        QStringLiteral("%1 %2").arg(words).arg(MultiLang::localizedStringForCount(QStringLiteral("STATISTICS_WORDS_COUNT"), words)));
    labelPhrasesCount_->setText(
        QStringLiteral("%1 %2").arg(phrases).arg(MultiLang::localizedStringForCount(QStringLiteral("STATISTICS_PHRASES_COUNT"), phrases)));

    const float progress = ContentUtil::getProgressForCategory(category, userManager_->getDifficultyLevel());
    progressViewCategoryProgress_->setCategoryId(category);
    progressViewCategoryProgress_->setShowText(true);
    progressViewCategoryProgress_->setType(LDProgressView::NoOverlay);
    progressViewCategoryProgress_->setProgressWithoutAnimation(progress);
    progressViewCategoryProgress_->setColor(QColor::fromRgbF(0, 0.684, 1, 1));

    // An exact comparison: a progress of 0.999 still shows an estimate, and just a full 1.0
    // removes the label.
    if (progress != 1.0f) {
        if (labelEstimatedProgress_)
            labelEstimatedProgress_->setText(QStringLiteral("%1 %2 %3")
                                                 .arg(MultiLang::localizedStringForKey(QStringLiteral("LESSONS_ESTIMATED_TIME")))
                                                 .arg(TimeSpentManager::getTimeSpentEstimateForCategory(category))
                                                 .arg(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_MIN"))));
    } else if (kit::Label *estimate = labelEstimatedProgress_) {
        // A completed category has nothing left to estimate.
        labels_.removeAll(estimate);
        // build walks this list right after this method returns, and labels_ at the start of its
        // next run, so the pointer has to leave both before the delete.
        labelsFontRegular_.removeAll(estimate);
        estimate->removeFromSuperview();
        delete estimate;
    }
}

void SectionHeaderView::buildDailyLessons()
{
    viewDailyLessonsContent_->setHidden(false);
    labelDailyLessonsTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    labelDailyLessonsDate_->setText(learningUnit_->sectionHeaderText());
}

// Sets every text of both status blocks, whichever is shown, so that a countdown ending later can
// switch to the start line without another build.
void SectionHeaderView::buildDailyLesson()
{
    const LearningUnit &unit = *learningUnit_;
    viewDailyLessonContent_->setHidden(false);
    IOUtilities::setBorderWithColor(viewDailyLessonImageOverlay_, IOUtilities::colorWithHexString(QStringLiteral("F7C94F")));
    labelDailyLessonName_->setText(unit.dayName());
    labelDailyLessonNumber_->setText(unit.dayNumber());
    labelDailyLessonStart_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY")));
    labelCompletedTextFirst_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY_IN_FIRST")));
    labelCompletedTextLast_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY_IN_LAST")));
    // Has the same spacing as countdownText, two spaces and then three; the layout measures that
    // text, so the two should change together.
    timerLabelCountdown_->setTimeFormat(QStringLiteral("HH  mm   ss"));
    timerLabelCountdown_->setDelegate(this);
    periodicLessonController_ = std::make_unique<PeriodicLessonController>();
    if (periodicLessonController_->isDailyLessonCompletedForDate(unit.dailyLessonDateString())) {
        // showCountdown starts the timer but doesn't switch blocks, hence the separate
        // changeToRedo; hideCountdown does both of its steps itself.
        showCountdown();
        changeToRedo();
    } else {
        hideCountdown();
    }
}

void SectionHeaderView::setCategoryName(const QString &name) { labelCategoryName_->setText(name); }

// Applied to viewContent_ as well because layoutSubviews reads that view's bounds. The layout then
// runs at once, so the frames match the new value when this returns.
void SectionHeaderView::set(double value, int attribute)
{
    IOUtilities::set(this, value, attribute);
    IOUtilities::set(viewContent_, value, attribute);
    setNeedsLayout();
    layoutIfNeeded();
}

void SectionHeaderView::changeToStart()
{
    viewDailyLessonStart_->setHidden(false);
    viewDailyLessonCompleted_->setHidden(true);
}

void SectionHeaderView::changeToRedo()
{
    viewDailyLessonStart_->setHidden(true);
    viewDailyLessonCompleted_->setHidden(false);
}

// Starts the timer with the seconds left today: at 22:30:00 that is 5400, shown as "01  30   00".
void SectionHeaderView::showCountdown()
{
    // The next local midnight: today at 24:00.
    const QDateTime now = kit::Clock::shared().currentDateTime().toLocalTime();
    // Built from tomorrow's date rather than by adding a fixed number of hours, so a day that a
    // clock change makes 23 or 25 hours long still ends at the right moment.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), QTimeZone::systemTimeZone());
    timerLabelCountdown_->setCountDownTime(double(now.msecsTo(midnight)) / 1000.0);
    timerLabelCountdown_->start();
}

void SectionHeaderView::hideCountdown()
{
    changeToStart();
    timerLabelCountdown_->pause();
}

// Drops fractions of a second and pads each part to two digits. For 3725.9 it takes 3725: 1 hour,
// 62 - 60 = 2 minutes and 5 seconds, giving "01  02   05". Hours aren't wrapped at 24.
QString SectionHeaderView::countdownText(double remaining)
{
    const qint64 s = qint64(remaining);
    const qint64 hours = qint64(remaining / 3600);
    const qint64 minutes = s / 60 - (s / 3600) * 60;
    const qint64 seconds = s % 60;
    return QString::asprintf("%02lld  %02lld   %02lld", hours, minutes, seconds);
}

QString SectionHeaderView::countdownLabelTextForRemainingTime(kit::CountdownLabel &, double remaining)
{
    return countdownText(remaining);
}

// At midnight the wait is over, so the start line replaces the countdown without a new build.
void SectionHeaderView::countdownLabelDidFinish(kit::CountdownLabel &) { changeToStart(); }

// Pauses the countdown before the header leaves its parent. Adding the header back doesn't resume
// it; showCountdown works out the remaining time afresh.
void SectionHeaderView::removeFromSuperview()
{
    timerLabelCountdown_->pause();
    kit::View::removeFromSuperview();
}
