// The header above a leaderboard list: two buttons and three sliding labels that step through the
// months from May 2016 to now and then to all time (or, in the friends list, between the target
// language and all languages), the time left in the current month, and the swipes on the list
// that do what the buttons do.
#include "progress/views/LeaderboardTableViewController.h"

#include "progress/CountryInfo.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/DateIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/Transition.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Clock.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

namespace {

using ScreenResources::text;

// The header's measures in points: phones, the 3.5-inch phone and the pad.
struct HeaderMetrics
{
    double height;
    double side;        // the buttons' distance from the edges
    double buttonWidth;
    double buttonHeight;
    double gap;         // between a button and the labels
    double labelHeight;
    double labelFont;
    double timeLeftHeight;
    double timeLeftFont;
    double buttonFont;
};

HeaderMetrics headerMetrics()
{
    // The values follow the order of the fields in HeaderMetrics, so a new field needs a value at
    // the same place in each of the three rows.
    if (IOUtilitiesGlobals::isPad())
        return {84, 16, 150, 48, 10, 34, 22, 22, 15, 17};
    if (IOUtilitiesGlobals::isPhone4())
        return {54, 6, 70, 32, 4, 22, 13, 14, 10, 11};
    return {60, 8, 82, 36, 6, 24, 14, 16, 11, 12};
}

// How far the shown label rises in a month table to make room for the time left below it.
constexpr double kLabelLift = 10;
// In seconds: the change of the friends list's buttons and the rise of the label that uncovers the
// time left.
constexpr double kStepAnimation = 0.5;

kit::Label *makeHeaderLabel(kit::View *parent, const QRectF &frame, double fontSize, kit::TextAlignment alignment)
{
    auto *label = new kit::Label(frame);
    label->setFont(kit::Font::systemFont(fontSize));
    label->setTextColor(Qt::white);
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

// One running number for a month, so that comparisons work across the turn of the year: December
// 2023 is 24287 and January 2024 is 24288. Index 12 of 2023 also gives 24288, which lets
// stepMonthForward() compare before it wraps the index.
int monthKey(int year, int monthIndex) { return year * 12 + monthIndex; }

} // namespace

QDate LeaderboardTableViewController::limitDate()
{
    // QDate counts months from 1, so comparisons with the visible month index use month() - 1,
    // here 4.
    return QDate(2016, 5, 1);
}

// ---- Building ----------------------------------------------------------------------------------

void LeaderboardTableViewController::buildHeader()
{
    // Needs the root view's final width, which buildViews() sets just before. The label and button
    // lists filled at the end are read later by setUpHeader() and loadViews().
    const HeaderMetrics m = headerMetrics();
    kit::View *root = view();
    const double width = root->bounds().width();

    viewTableActions_ = new kit::View(QRectF(0, 0, width, m.height));
    viewTableActions_->setAutoresizingMask(kit::View::FlexibleWidth);
    root->addSubview(viewTableActions_);

    const double buttonTop = (m.height - m.buttonHeight) / 2;
    buttonLeft_ = IOUtilities::buttonWithFrame(QRectF(m.side, buttonTop, m.buttonWidth, m.buttonHeight));
    buttonRight_ = IOUtilities::buttonWithFrame(QRectF(width - m.side - m.buttonWidth, buttonTop, m.buttonWidth, m.buttonHeight));
    buttonRight_->setAutoresizingMask(kit::View::FlexibleLeftMargin);
    for (kit::Button *button : {buttonLeft_, buttonRight_}) {
        button->titleLabel()->setFont(kit::Font::systemFont(m.buttonFont));
        button->setTitleColor(Qt::white);
        viewTableActions_->addSubview(button);
    }
    // The buttons and the swipes end in the same two methods, so the checks and the state changes
    // live in one place.
    buttonLeft_->addTarget(this, [this](kit::Control *) { buttonLeftTapped(); }, kit::Control::TouchUpInside);
    buttonRight_->addTarget(this, [this](kit::Control *) { buttonRightTapped(); }, kit::Control::TouchUpInside);

    // The same room is kept free on both sides so that the labels stay centred. On a phone it is 8
    // + 82 + 6 = 96 points, which leaves 183 for the labels at a width of 375.
    const double labelsLeft = m.side + m.buttonWidth + m.gap;
    viewWrapperLabelCentral_ = new kit::View(QRectF(labelsLeft, 0, width - 2 * labelsLeft, m.height));
    viewWrapperLabelCentral_->setAutoresizingMask(kit::View::FlexibleWidth);
    viewTableActions_->addSubview(viewWrapperLabelCentral_);
    const double w = viewWrapperLabelCentral_->bounds().width();
    const double labelTop = (m.height - m.labelHeight) / 2;
    // The three labels stand side by side, one wrapper width apart: previous, shown, next. Only
    // the middle one lies within the wrapper; setUpHeader() turns on clipping, which hides its
    // neighbours until a step slides one in.
    labelCentral1_ = makeHeaderLabel(viewWrapperLabelCentral_, QRectF(-w, labelTop, w, m.labelHeight), m.labelFont, kit::TextAlignment::Center);
    labelCentral2_ = makeHeaderLabel(viewWrapperLabelCentral_, QRectF(0, labelTop, w, m.labelHeight), m.labelFont, kit::TextAlignment::Center);
    labelCentral3_ = makeHeaderLabel(viewWrapperLabelCentral_, QRectF(w, labelTop, w, m.labelHeight), m.labelFont, kit::TextAlignment::Center);

    // The time left sits under the shown label once it has risen.
    viewWrapperTimeLeft_ = new kit::View(QRectF(0, labelTop - kLabelLift + m.labelHeight, w, m.timeLeftHeight));
    // On a phone the label's top is (60 - 24) / 2 = 18. Raised by 10 it ends at 32, where this
    // view begins, and the 16 points of time left end at 48, inside the header's 60.
    viewWrapperLabelCentral_->addSubview(viewWrapperTimeLeft_);
    // The caption is right-aligned in the left half and the value left-aligned in the right half,
    // so they meet at the middle with a gap of 4 points whatever their lengths.
    labelTimeLeftText_ = makeHeaderLabel(viewWrapperTimeLeft_, QRectF(0, 0, w / 2 - 2, m.timeLeftHeight), m.timeLeftFont,
                                         kit::TextAlignment::Right);
    labelTimeLeftText_->setTextColor(QColor(255, 255, 255, 180));
    labelTimeLeftText_->setText(text("LEADERBOARD_TIME_LEFT"));
    labelTimeLeft_ = makeHeaderLabel(viewWrapperTimeLeft_, QRectF(w / 2 + 2, 0, w / 2 - 2, m.timeLeftHeight), m.timeLeftFont,
                                     kit::TextAlignment::Left);

    buttonsNavigation_ = {buttonLeft_, buttonRight_};
    viewCollectionTableActions_ = {labelCentral1_, labelCentral2_, labelCentral3_, labelTimeLeftText_, labelTimeLeft_, buttonLeft_, buttonRight_};
    labelsFontRegular_ = {labelCentral1_, labelCentral2_, labelCentral3_, labelTimeLeftText_, labelTimeLeft_};
    buttonsFontRegular_ = {buttonLeft_, buttonRight_};
}

void LeaderboardTableViewController::setUpHeader()
{
    // Today is read once, here. The steps and the "current month" tests compare with these values,
    // not with the clock.
    const QDate today = kit::Clock::shared().currentDateTime().date();
    // Month indexes count from 0 throughout this class, so March is 2.
    currentMonthIndex_ = today.month() - 1;
    currentYear_ = today.year();
    currentVisibleMonthIndex_ = currentMonthIndex_;
    currentVisibleYear_ = currentYear_;

    const kit::Image arrow = kit::Image::named(QStringLiteral("arrow")).imageFlippedForRightToLeftLayoutDirection();
    // The mirrored picture is built from bare pixels, so it has to be given the scale again and
    // marked again for flipping in right-to-left layouts.
    imageArrowFlipped_ = kit::Image(arrow.pixels().mirrored(true, false), arrow.scale()).imageFlippedForRightToLeftLayoutDirection();
    leftSwipeGestureRecognizer_ = new kit::SwipeGestureRecognizer([this](kit::GestureRecognizer &recognizer) {
        handleTableViewWrapperSwipe(static_cast<kit::SwipeGestureRecognizer *>(&recognizer));
    });
    leftSwipeGestureRecognizer_->setDirection(kit::SwipeGestureRecognizer::Left);
    rightSwipeGestureRecognizer_ = new kit::SwipeGestureRecognizer([this](kit::GestureRecognizer &recognizer) {
        handleTableViewWrapperSwipe(static_cast<kit::SwipeGestureRecognizer *>(&recognizer));
    });
    rightSwipeGestureRecognizer_->setDirection(kit::SwipeGestureRecognizer::Right);
    viewWrapperTableView_->addGestureRecognizer(leftSwipeGestureRecognizer_);
    viewWrapperTableView_->addGestureRecognizer(rightSwipeGestureRecognizer_);

    // Centres the labels before their top is remembered in centerLabelTop_ below.
    positionCentralLabels();

    view()->setBackgroundColor(Qt::transparent);
    viewTableActions_->setBackgroundColor(Qt::transparent);
    viewWrapperLabelCentral_->setBackgroundColor(Qt::transparent);
    viewWrapperLabelCentral_->setClipsToBounds(true);

    for (kit::Button *button : {buttonLeft_, buttonRight_}) {
        button->layer()->setCornerRadius(4);
    }
    IOUtilities::enableAutoshrinkWithScaleFactor(viewCollectionTableActions_, 0.3);
    for (kit::Button *button : buttonsNavigation_) {
        button->setBackgroundColor(KVXUtilities::getCyanColor());
        button->setTitleEdgeInsets(QMarginsF(5, 0, 5, 0));
        KVXUtilities::setThinShadowVisible(button, true, 0);
        // Half the height rounds the ends completely: 18 for a phone button 36 points high. This
        // replaces the smaller radius set above.
        button->layer()->setCornerRadius(button->bounds().height() / 2);
    }

    // The resting top of the shown label, 18 on a phone. It must be read after the centring and
    // before the lift below, because later lifts are measured from it; reading it afterwards would
    // raise the label twice.
    centerLabelTop_ = labelCentral2_->frame().top();
    buttonRight_->titleLabel()->setNumberOfLines(2);
    buttonRight_->titleLabel()->setTextAlignment(kit::TextAlignment::Center);

    // The friends list has just two states. It opens on the target language, so only the step
    // forward to all languages is open, and the time left in the month has no meaning there.
    if (type_ == 0) {
        disableButton(0);
        enableButton(1);
        IOUtilities::setNormalText(buttonLeft_, MultiLang::getTargetLanguageString());
        IOUtilities::setNormalText(buttonRight_, text("LEADERBOARD_ALL_LANGUAGES"));
        viewWrapperTimeLeft_->setAlpha(0);
    } else {
        enableButton(0);
        enableButton(1);
        // In a month table the left button carries an arrow and no title. The right button's "all
        // time" title is written by updateTexts(), since the table opens on the current month.
        IOUtilities::setNormalText(buttonLeft_, QString());
        IOUtilities::setNormalImage(buttonLeft_, kit::Image::named(QStringLiteral("arrow")).tinted(Qt::white).imageFlippedForRightToLeftLayoutDirection());
        QRectF frame = labelCentral2_->frame();
        // The table opens on the current month, so the label starts raised, with the time left
        // visible below it: top 18 - 10 = 8 on a phone.
        frame.moveTop(centerLabelTop_ - kLabelLift);
        labelCentral2_->setFrame(frame);
    }
    // If today is still in the earliest month there is nothing to step back to. This comes last
    // because the branch above has just enabled the button.
    if (currentYear_ == limitDate().year() && currentMonthIndex_ == limitDate().month() - 1)
        disableButton(0);
}

// ---- Texts -------------------------------------------------------------------------------------

QString LeaderboardTableViewController::monthName(int index) const
{
    // Gives an empty text until updateTexts() has filled the names, so the labels can be written
    // before that.
    return index >= 0 && index < monthNames_.size() ? monthNames_.at(index) : QString();
}

void LeaderboardTableViewController::updateTexts()
{
    BaseViewController::updateTexts();
    const IOUtilities::DateComponents left = IOUtilities::getTimeUntilEndOfCurrentMonth();
    // The casts match the types that the format string expects. The result looks like "3d 4h 5m",
    // with its digits then put into the form of the interface language.
    labelTimeLeft_->setText(MultiLang::localizedDigits(QString::asprintf("%lldd %ldh %ldm", static_cast<long long>(left.day), long(left.hour), long(left.minute))));
    labelTimeLeftText_->setText(text("LEADERBOARD_TIME_LEFT"));

    // These are text keys, listed so that their position equals the month index used everywhere
    // else.
    static const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // Cleared first, because this runs again whenever the texts are refreshed and would otherwise
    // append twelve more names.
    monthNames_.clear();
    for (const char *key : kMonths)
        monthNames_ << text(key).toUpper();

    switch (type_) {
    case 0:
        allTimeText_ = text("LEADERBOARD_ALL_LANGUAGES");
        languageText_ = MultiLang::getTargetLanguageString();
        tabText_ = text("LEADERBOARD_FRIENDS");
        break;
    case 1: {
        allTimeText_ = text("LEADERBOARD_ALL_TIME");
        CountryInfo country;
        // Without a manager or a current user the country code is empty.
        const User *user = userManager() ? userManager()->currentUser() : nullptr;
        country.setCode(user ? user->country() : QString());
        tabText_ = country.getLocalizedName();
        break;
    }
    case 2:
        allTimeText_ = text("LEADERBOARD_ALL_TIME");
        tabText_ = text("LEADERBOARD_GLOBAL");
        break;
    default:
        allTimeText_ = text("LEADERBOARD_ALL_TIME");
        // An empty tab text makes updateCentralLabelsTexts() leave out that part of the label.
        tabText_ = QString();
        break;
    }

    if (type_ == 0)
        IOUtilities::transitionWithText(buttonLeft_, MultiLang::getTargetLanguageString());
    // On an earlier month the right button shows an arrow, and a title must not be written over
    // it. The friends list does not move its visible month, so the condition holds there in both
    // of its states.
    if (isCurrentMonth())
        KVXUtilities::transitionWithLocalizedText(buttonRight_, type_ == 0 ? QStringLiteral("LEADERBOARD_ALL_LANGUAGES")
                                                                          : QStringLiteral("LEADERBOARD_ALL_TIME"));
    // Comes last, because it puts together the names and texts prepared above.
    updateCentralLabelsTexts();
}

void LeaderboardTableViewController::updateProgress()
{
    BaseViewController::updateProgress();
    if (type_ != 0)
        return;
    // The friends list names the target language on its left button and in its labels, and the
    // learner's progress may now belong to another language. The stored text is renewed before the
    // labels read it.
    languageText_ = MultiLang::getTargetLanguageString();
    IOUtilities::transitionWithText(buttonLeft_, languageText_);
    updateCentralLabelsTexts();
}

void LeaderboardTableViewController::updateCentralLabelsTexts()
{
    // Fills the three slots with the previous, the shown and the next period. Because the
    // neighbours are filled in advance, a step can slide one in at once and only afterwards has to
    // write new texts.
    QString texts[3];
    if (type_ == 0) {
        texts[0] = languageText_;
        texts[1] = isOnAllTime_ ? allTimeText_ : languageText_;
        texts[2] = allTimeText_;
    } else if (isOnAllTime_) {
        // A step back from all time leads to today's month, so that is the text waiting on the
        // left. The right slot merely repeats the shown text, since no step forward is open.
        texts[0] = monthName(currentMonthIndex_);
        texts[1] = allTimeText_;
        texts[2] = allTimeText_;
    } else {
        texts[0] = monthName(convertMonthIndexToBackwardYear());
        texts[1] = monthName(currentVisibleMonthIndex_);
        // After today's month comes all time, not the next month. On an earlier month, say May
        // with today in July, the slots read April, May, June.
        texts[2] = isCurrentMonth() ? allTimeText_ : monthName(convertMonthIndexToForwardYear());
    }
    const QString language = MultiLang::getTargetLanguageString();
    kit::Label *labels[3] = {labelCentral1_, labelCentral2_, labelCentral3_};
    for (int i = 0; i < 3; ++i) {
        // Built from the inside out: first "period - tab", then the language in front for the
        // lists other than friends, which gives "LANGUAGE - PERIOD - TAB" once in capitals. The
        // friends list leaves the prefix out, because its period text is the language itself.
        QString label = texts[i];
        if (!tabText_.isEmpty())
            label = QStringLiteral("%1 - %2").arg(label, tabText_);
        if (type_ != 0)
            label = QStringLiteral("%1 - %2").arg(language, label);
        labels[i]->setText(label.toUpper());
    }
}

// ---- Month arithmetic and button states --------------------------------------------------------

bool LeaderboardTableViewController::isCurrentMonth() const
{
    // False on all time as well, because the visible month then stands one past today's.
    return currentVisibleYear_ == currentYear_ && currentVisibleMonthIndex_ == currentMonthIndex_;
}

int LeaderboardTableViewController::convertMonthIndexToBackwardYear() const
{
    // Gives only the month index: January (0) leads to December (11). The year is changed by
    // stepMonthBack().
    return currentVisibleMonthIndex_ == 0 ? 11 : currentVisibleMonthIndex_ - 1;
}

int LeaderboardTableViewController::convertMonthIndexToForwardYear() const
{
    // December (11) leads to January (0); stepMonthForward() moves the year.
    return currentVisibleMonthIndex_ == 11 ? 0 : currentVisibleMonthIndex_ + 1;
}

void LeaderboardTableViewController::enableButton(int index)
{
    (index == 0 ? canScrollToLeft_ : canScrollToRight_) = true;
    // The flag set above is what taps and swipes check before they step; this changes the look to
    // match. Code that calls setButton() on its own has to set the flag itself.
    setButton(index == 0 ? buttonLeft_ : buttonRight_, true);
}

void LeaderboardTableViewController::disableButton(int index)
{
    (index == 0 ? canScrollToLeft_ : canScrollToRight_) = false;
    setButton(index == 0 ? buttonLeft_ : buttonRight_, false);
}

void LeaderboardTableViewController::setButton(kit::Button *button, bool enabled)
{
    button->setBackgroundColor(enabled ? KVXUtilities::getCyanColor() : KVXUtilities::getDarkCyanColor());
    KVXUtilities::setEnabled(button, enabled, true, false);
    KVXUtilities::setThinShadowVisible(button, enabled, 0.3);
}

// ---- Steps -------------------------------------------------------------------------------------

void LeaderboardTableViewController::handleTableViewWrapperSwipe(kit::SwipeGestureRecognizer *recognizer)
{
    // A swipe has no disabled look to hold it back, so the flags decide here whether it counts.
    if (recognizer->direction() == kit::SwipeGestureRecognizer::Right && canScrollToLeft_)
        buttonLeftTapped();
    else if (recognizer->direction() == kit::SwipeGestureRecognizer::Left && canScrollToRight_)
        buttonRightTapped();
}

void LeaderboardTableViewController::buttonLeftTapped()
{
    // A step past the ends would leave the months behind the buttons' states (a disabled button
    // still answers actions sent to it in code).
    if (!canScrollToLeft_)
        return;
    if (type_ == 0)
        stepFriendsBack();
    else
        stepMonthBack();
}

void LeaderboardTableViewController::buttonRightTapped()
{
    // False once the list has reached its last state: all time in a month table, all languages in
    // the friends list.
    if (!canScrollToRight_)
        return;
    if (type_ == 0)
        stepFriendsForward();
    else
        stepMonthForward();
}

void LeaderboardTableViewController::stepMonthForward()
{
    // The labels already hold the next texts.
    animateTableCellsInDirection(1);
    // When the slide ends, its completion block writes the labels from the state at that moment.
    // The month is moved on below, so the labels then describe the new period.
    animateCentralLabelsInDirection(1);
    // After a step forward there is an earlier month to return to, even when the step began at the
    // earliest one.
    setButton(buttonLeft_, true);
    canScrollToLeft_ = true;

    ++currentVisibleMonthIndex_;
    // Compared before the wrap, so the index may be 12 here. Today December 2024 (24299): the step
    // gives 24300, which is larger, so the table goes to all time. From November 2024 the step
    // gives 24299, not larger, and the right button stays open.
    if (monthKey(currentVisibleYear_, currentVisibleMonthIndex_) > monthKey(currentYear_, currentMonthIndex_)) {
        // The visible month is left one past today's while all time is shown. stepMonthBack()
        // relies on this: its single decrement lands on today's month again.
        isOnAllTime_ = true;
        setButton(buttonRight_, false);
        canScrollToRight_ = false;
        enableButton(0);
    } else {
        enableButton(1);
    }
    // Index 12 becomes January of the next year. This also happens on all time when today is in
    // December.
    if (currentVisibleMonthIndex_ == 12) {
        currentVisibleMonthIndex_ = 0;
        ++currentVisibleYear_;
    }
    // On reaching today's month the next step is all time, so the arrow gives way to a title. On
    // all time this is false and the title stays, in its disabled look.
    if (isCurrentMonth()) {
        IOUtilities::setNormalImage(buttonRight_, kit::Image());
        IOUtilities::setNormalText(buttonRight_, text("LEADERBOARD_ALL_TIME"));
        canScrollToRight_ = true;
    }
}

void LeaderboardTableViewController::stepMonthBack()
{
    // From all time this returns to today's month. With today in March (2) the index goes from 3
    // to 2; with today in December it goes from January (0) of the next year to -1, which is
    // turned into December below.
    --currentVisibleMonthIndex_;
    // Leaving all time opens the way forward again, as all time now lies ahead. The flag has to be
    // cleared before the push ends, or the load would ask for all dates instead of the month.
    if (isOnAllTime_) {
        setButton(buttonRight_, true);
        isOnAllTime_ = false;
        canScrollToLeft_ = true;
        canScrollToRight_ = true;
    }
    // Has to come before the two tests below, which need a valid index and the year that belongs
    // to it.
    if (currentVisibleMonthIndex_ == -1) {
        currentVisibleMonthIndex_ = 11;
        --currentVisibleYear_;
    }
    // At May 2016, index 4, the way back closes for the button and for the swipe alike.
    if (currentVisibleYear_ == limitDate().year() && currentVisibleMonthIndex_ == limitDate().month() - 1) {
        setButton(buttonLeft_, false);
        canScrollToLeft_ = false;
    } else {
        enableButton(0);
    }
    // Before today's month the next step leads to another month, so the arrow replaces the "all
    // time" title. Coming back from all time lands exactly on today's month, and the title stays.
    if (monthKey(currentVisibleYear_, currentVisibleMonthIndex_) < monthKey(currentYear_, currentMonthIndex_)) {
        IOUtilities::setNormalText(buttonRight_, QString());
        IOUtilities::setNormalImage(buttonRight_, imageArrowFlipped_);
    }
    // The previous period's text is already waiting in the left label, so the slide can start now
    // although the visible month has changed. That text is replaced only when the slide ends.
    animateTableCellsInDirection(2);
    animateCentralLabelsInDirection(2);
}

void LeaderboardTableViewController::stepFriendsForward()
{
    animateTableCellsInDirection(1);
    animateCentralLabelsInDirection(1);
    // Only the look changes at once; the flag that allows the step back is set by enableButton()
    // below.
    setButton(buttonLeft_, true);
    kit::View::animateWithDuration(kStepAnimation, [this] {
        disableButton(1);
        enableButton(0);
        // Needed by the time the push ends: the load started then asks for language 0, all
        // languages, and the labels are rewritten from this value too.
        isOnAllTime_ = true;
    });
}

void LeaderboardTableViewController::stepFriendsBack()
{
    kit::View::animateWithDuration(kStepAnimation, [this] {
        disableButton(0);
        enableButton(1);
        // The filter goes back to the target language, which the load at the end of the push picks
        // up.
        isOnAllTime_ = false;
    });
    animateTableCellsInDirection(2);
    animateCentralLabelsInDirection(2);
}

// ---- Animations --------------------------------------------------------------------------------

void LeaderboardTableViewController::positionCentralLabels()
{
    // Puts everything back at rest. With a wrapper 183 points wide the centres are -91.5 for the
    // previous label, 91.5 for the shown one and 274.5 for the next. The labels also return to mid
    // height, which undoes the lift; the time left is moved sideways only and keeps its place
    // below.
    const QRectF bounds = viewWrapperLabelCentral_->bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    labelCentral2_->setCenter(QPointF(w / 2, h / 2));
    labelCentral1_->setCenter(QPointF(-w + w / 2, h / 2));
    labelCentral3_->setCenter(QPointF(w + w / 2, h / 2));
    viewWrapperTimeLeft_->setCenter(QPointF(w / 2, viewWrapperTimeLeft_->center().y()));
}

void LeaderboardTableViewController::animateCentralLabelsInDirection(int direction)
{
    const QRectF bounds = viewWrapperLabelCentral_->bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    const auto moveBy = [](kit::View *view, double dx) { view->setCenter(view->center() + QPointF(dx, 0)); };
    QPointer<LeaderboardTableViewController> self(this);
    kit::View::animateWithDuration(
        IOUtilitiesGlobals::getValueByDeviceForPhone(0.3),
        [this, direction, w, h, moveBy] {
            // Forward moves everything one width to the left. The incoming label is sent straight
            // to the centre at mid height, exactly where positionCentralLabels() will put the
            // middle label afterwards. The time left goes out together with the label it belongs
            // to.
            if (direction == 1) {
                moveBy(labelCentral2_, -w);
                moveBy(labelCentral1_, -w);
                moveBy(viewWrapperTimeLeft_, -w);
                labelCentral3_->setCenter(QPointF(w / 2, h / 2));
            } else {
                moveBy(labelCentral2_, w);
                moveBy(labelCentral3_, w);
                moveBy(viewWrapperTimeLeft_, w);
                labelCentral1_->setCenter(QPointF(w / 2, h / 2));
            }
        },
        [self](bool) {
            // The controller can be gone by the time the slide ends.
            if (!self)
                return;
            // The middle label takes over the text of the label that has just arrived, and the
            // three then jump back to their resting places. As text and position match what is
            // already on screen, the exchange is not noticed and the next step finds the slots
            // filled again.
            self->updateCentralLabelsTexts();
            self->positionCentralLabels();
            // Only today's month in a month table has time left to show. The label rises from mid
            // height by 10 points, to a top of 8 on a phone, while the time left fades in. Earlier
            // months, all time and the friends list keep the label centred and hide the time left.
            if (self->type_ != 0 && self->isCurrentMonth()) {
                kit::View::animateWithDuration(kStepAnimation, [self] {
                    QRectF frame = self->labelCentral2_->frame();
                    frame.moveTop(self->centerLabelTop_ - kLabelLift);
                    self->labelCentral2_->setFrame(frame);
                    self->viewWrapperTimeLeft_->setAlpha(1);
                });
            } else {
                self->viewWrapperTimeLeft_->setAlpha(0);
            }
        });
}

void LeaderboardTableViewController::animateTableCellsInDirection(int direction)
{
    auto push = kit::Transition::make();
    push->setType(kit::Transition::Type::Push);
    // The new rows come from the side the labels come from: the right for a step forward, the left
    // for a step back.
    push->setSubtype(direction == 1 ? kit::Transition::Subtype::FromRight : kit::Transition::Subtype::FromLeft);
    push->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    push->setFillMode(kit::FillMode::Both);
    // The same duration as the label slide, so the header and the list move together.
    push->setDuration(IOUtilitiesGlobals::getValueByDeviceForPhone(0.3));
    // The end of the push reaches animationDidStop(), which loads the new period. Without the
    // delegate the list would stay empty after a step.
    push->setDelegate(this);
    tableView_->layer()->addAnimation(push, kReloadAnimationKey);

    // The old rows push out and an empty list comes in; the new period loads when the push ends.
    leaderboardEntries_.reset();
    // With the entries cleared the table gets 0 rows, and updateData() is free to load again when
    // the push ends.
    tableView_->reloadData();
}
