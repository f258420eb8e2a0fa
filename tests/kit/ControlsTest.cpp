// Switch, slider, segmented control, page control, time picker, activity indicator and progress
// view: their events and motions at virtual time, and a sampler of every one in its states.
#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/DatePicker.h"
#include "kit/controls/PageControl.h"
#include "kit/controls/ProgressView.h"
#include "kit/controls/SegmentedControl.h"
#include "kit/controls/Slider.h"
#include "kit/controls/Switch.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/TableView.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Members are built in the order declared, so the virtual clock exists before the window and the
// driver and is destroyed after them. Keep it first, so that the window and its views are created
// and destroyed while it stands.
class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
    }
    // Takes a control of one of the kit's types, puts it under the root and hooks its ValueChanged
    // event to the shared counter, then hands the same pointer back so that a test can create, add
    // and keep it in one expression. Code that changes a control is thereby checked for silence as
    // well as for events.
    template <typename C>
    C *add(C *control)
    {
        root->addSubview(control);
        control->addTarget(nullptr, [this](kit::Control *) { ++valueChanges; }, kit::Control::ValueChanged);
        return control;
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::View *root = nullptr;
    // Counts over the whole test and for whichever controls went through add(). It is not reset
    // between steps, so a test either expects running totals or sets it to 0 itself, as the slider
    // test does.
    int valueChanges = 0;
};

// The logical state and the drawn thumb are separate: isOn() turns over with the tap, while
// thumbPosition() trails it until the clock has moved on. The zero size passed in also shows that
// the switch takes its own size of 51 by 31.
TEST_F(Controls, SwitchTapTogglesWithASlideAndOneValueChange)
{
    auto *sw = add(new kit::Switch(QRectF(100, 100, 0, 0)));
    EXPECT_EQ(sw->frame().size(), QSizeF(51, 31));
    driver.tap(sw);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(valueChanges, 1);
    EXPECT_LT(sw->thumbPosition(), 1.0); // still sliding
    clock.advance(0.3);
    EXPECT_EQ(sw->thumbPosition(), 1.0);
    driver.tap(sw);
    clock.advance(0.3);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(sw->thumbPosition(), 0.0);
    EXPECT_EQ(valueChanges, 2);
}

// No clock step stands between setOn() and the checks, so the track colour has to change at once
// when the state is set in code.
TEST_F(Controls, SwitchFillsItsTrackWithTheOffColourOnlyWhileOff)
{
    auto *sw = add(new kit::Switch(QRectF(100, 100, 0, 0)));
    const QColor dark = QColor::fromRgbF(0, 0, 0, 0.2f);
    sw->setOffTrackColor(dark);
    sw->setOnTintColor(Qt::darkGreen);
    EXPECT_EQ(sw->backgroundColor(), dark);
    sw->setOn(true);
    EXPECT_EQ(sw->backgroundColor(), QColor(Qt::darkGreen));
    sw->setOn(false);
    EXPECT_EQ(sw->backgroundColor(), dark);
}

TEST_F(Controls, SwitchDraggedToTheSideItIsOnSendsNothing)
{
    auto *sw = add(new kit::Switch(QRectF(100, 100, 0, 0)));
    sw->setOn(true);
    // The switch covers x 100 to 151, with its middle at y 115. This drag ends at 148, near the
    // right edge, so an on switch stays on; the next one ends at 102, near the left edge, and
    // turns it off. That second drag is the single change counted.
    driver.drag(QPointF(110, 115), QPointF(148, 115), 0.2, 5); // ends on the right: stays on
    EXPECT_TRUE(sw->isOn());
    driver.drag(QPointF(140, 115), QPointF(102, 115), 0.2, 5);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(valueChanges, 1);
    sw->setOn(true); // in code: silent
    EXPECT_EQ(valueChanges, 1);
}

TEST_F(Controls, SliderFollowsTheThumbAndHonoursContinuous)
{
    auto *slider = add(new kit::Slider(QRectF(20, 200, 228, 31)));
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    // Set explicitly so that the drag starts from the low end of the new range: 100 of 200 points
    // then adds half of the 10 units, which gives 15.
    slider->setValue(10);
    // The thumb travels 200 points (228 less its 28): 100 points is half the range.
    const QPointF thumb = slider->convertPoint(slider->thumbRect().center(), nullptr);
    driver.drag(thumb, thumb + QPointF(100, 0), 0.3, 10);
    EXPECT_DOUBLE_EQ(slider->value(), 15);
    // The drag makes ten moves and each one sends a change, so a total of ten also shows that
    // lifting the finger adds no eleventh event.
    EXPECT_EQ(valueChanges, 10);

    slider->setContinuous(false);
    valueChanges = 0;
    // The thumb has moved since the first drag, so its centre must be looked up again; a touch at
    // the old place would miss it.
    const QPointF now = slider->convertPoint(slider->thumbRect().center(), nullptr);
    // From 15 there are 100 points left to the end of the track, so 500 points overshoots and the
    // value has to stop at the maximum. With continuous off, the ten moves stay silent and one
    // event reports the result.
    driver.drag(now, now + QPointF(500, 0), 0.3, 10);
    EXPECT_DOUBLE_EQ(slider->value(), 20);
    EXPECT_EQ(valueChanges, 1);
}

// A new slider stands at 0, so its thumb is at the left end, within about x 20 to 48. The touch at
// 200 lands on the track but well off the thumb, which must neither jump to it nor follow it.
TEST_F(Controls, SliderIgnoresTouchesAwayFromTheThumb)
{
    auto *slider = add(new kit::Slider(QRectF(20, 200, 228, 31)));
    driver.drag(QPointF(200, 215), QPointF(240, 215), 0.3, 10);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(valueChanges, 0);
}

TEST_F(Controls, SliderThumbImageFollowsTheState)
{
    auto *slider = add(new kit::Slider(QRectF(20, 200, 228, 40)));
    QImage normal(40, 40, QImage::Format_ARGB32);
    normal.fill(Qt::red);
    normal.setDevicePixelRatio(2);
    // Copied after the pixel ratio is set, so both images measure 40 pixels over 2, or 20 points.
    // The fill below detaches the copy from the shared pixels and leaves the normal image red.
    QImage pressed = normal;
    pressed.fill(Qt::blue);
    slider->setThumbImage(normal);
    slider->setThumbImage(pressed, kit::Control::Highlighted);
    EXPECT_EQ(slider->thumbRect().size(), QSizeF(20, 20));
    const QPointF thumb = slider->convertPoint(slider->thumbRect().center(), nullptr);
    // The touch is sent to the window in two halves, because the highlighted image can be seen
    // just between them; a whole tap would be over before the check.
    window.touchBegan(thumb);
    EXPECT_EQ(slider->currentThumbImage().pixelColor(0, 0), QColor(Qt::blue));
    window.touchEnded(thumb);
    EXPECT_EQ(slider->currentThumbImage().pixelColor(0, 0), QColor(Qt::red));
}

// Three segments share 300 points from x 20, so each is 100 wide: x 170 is the middle of index 1
// and x 270 the middle of index 2. Of the three gestures only the first changes the selection,
// hence one event in all.
TEST_F(Controls, SegmentedControlSelectsOnTouchUpInsideOnly)
{
    auto *segments = add(new kit::SegmentedControl({"One", "Two", "Three"}, QRectF(20, 300, 300, 29)));
    EXPECT_EQ(segments->selectedSegmentIndex(), kit::SegmentedControl::kNoSegment);
    driver.tap(QPointF(170, 314));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    driver.tap(QPointF(170, 314)); // already selected
    driver.drag(QPointF(270, 314), QPointF(270, 500), 0.2, 4); // lifted far outside
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(valueChanges, 1);
    // The selection belongs to the segment, not to the number: putting one in front moves the
    // selected "Two" from index 1 to 2.
    segments->insertSegmentWithTitle("Zero", 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
}

// Page numbers start at 0, so with five pages a request for 9 ends at 4. The width follows the
// same count: five dots have four steps of 16 between them plus 7 for the last, 71 points. The hit
// test aims at the middle of the control and must find something else there.
TEST_F(Controls, PageControlClampsAndTakesNoTouches)
{
    auto *pages = add(new kit::PageControl(QRectF(0, 400, 375, 37)));
    pages->setNumberOfPages(5);
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 4);
    EXPECT_EQ(kit::PageControl::sizeForNumberOfPages(5).width(), 4 * 16 + 7);
    EXPECT_NE(root->hitTest(QPointF(187, 418)), pages);
    // A scroll reports the page on every move; only a change redraws.
    pages->setCurrentPage(2);
    // Read after the move to page 2, so that this change is already counted and any rise
    // afterwards comes from the repeated calls.
    const quint64 drawn = pages->layer()->drawGeneration();
    for (int move = 0; move < 3; ++move)
        pages->setCurrentPage(2);
    EXPECT_EQ(pages->layer()->drawGeneration(), drawn);
    pages->setCurrentPage(3);
    EXPECT_GT(pages->layer()->drawGeneration(), drawn);
}

// The drag is in points, with negative values upward, which brings later values to the middle. The
// wheel is 0 for hours, 1 for minutes and 2 for the half of the day. Equal from and to times mark
// a case that must send no event.
struct PickerCase { const char *name; const char *locale; int interval; double drag; int wheel; QTime from; QTime to; };
// Controls already derives from the test base class, so the parameter comes in through the
// interface class; the full parameterised base would bring in a second copy of it.
class TimePicker : public Controls, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(TimePicker, DraggingAWheelSnapsToTheNearestValue)
{
    const PickerCase &row = GetParam();
    auto *picker = add(new kit::DatePicker(QRectF(0, 100, 320, 0)));
    picker->setLocale(QLocale(QString::fromLatin1(row.locale)));
    picker->setMinuteInterval(row.interval);
    // Locale and interval go first: the locale decides which wheels there are, and a given time is
    // rounded down to the interval in force.
    picker->setDate(QDateTime(QDate(2026, 3, 1), row.from));
    const QPointF start = picker->convertPoint(picker->wheelRect(row.wheel).center(), nullptr);
    driver.drag(start, start + QPointF(0, row.drag), 0.3, 6);
    EXPECT_EQ(picker->date().time(), row.to);
    // The wheels turn within one day: going from 23:00 past midnight to 1:00 leaves the date as it
    // was.
    EXPECT_EQ(picker->date().date(), QDate(2026, 3, 1));
    EXPECT_EQ(valueChanges, row.from == row.to ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Wheels, TimePicker, ::testing::Values(
    PickerCase{"hours_up_two_rows", "de_DE", 1, -72, 0, QTime(9, 30), QTime(11, 30)},
    PickerCase{"hours_wrap_past_midnight", "de_DE", 1, -80, 0, QTime(23, 0), QTime(1, 0)},
    PickerCase{"minutes_step_by_the_interval", "de_DE", 15, -36, 1, QTime(9, 30), QTime(9, 45)},
    PickerCase{"minutes_wrap_within_the_hour", "de_DE", 5, 40, 1, QTime(9, 0), QTime(9, 55)},
    PickerCase{"twelve_hour_clock_keeps_the_half_day", "en_US", 1, -36, 0, QTime(23, 0), QTime(12, 0)},
    PickerCase{"am_pm_wheel_moves_the_half_day", "en_US", 1, -36, 2, QTime(9, 10), QTime(21, 10)},
    PickerCase{"small_drag_stays", "de_DE", 1, -12, 0, QTime(9, 10), QTime(9, 10)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Controls, TimePickerSnapsGivenTimesDownToTheInterval)
{
    kit::DatePicker picker;
    picker.setMinuteInterval(10);
    picker.setDate(QDateTime(QDate(2026, 1, 1), QTime(7, 58)));
    // Rounding down is not rounding to the nearest: 7:58 lies closer to 8:00 but becomes 7:50.
    EXPECT_EQ(picker.date().time(), QTime(7, 50));
    picker.setMinuteInterval(7); // not a divisor of 60
    // An interval that does not divide the hour evenly falls back to 1 instead of being kept or
    // rejected.
    EXPECT_EQ(picker.minuteInterval(), 1);
}

TEST_F(Controls, ActivityIndicatorTurnsOnTheClockAndHidesWhenStopped)
{
    auto *spinner = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::Gray);
    root->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Half a second is exactly the edge of the sixth step, at twelve steps a second. The extra
    // millionth puts the time just past it, so that rounding in the sum cannot leave the wheel on
    // spoke 5.
    clock.advance(0.5 + 1e-6);
    EXPECT_EQ(spinner->leadingSpoke(), 6);
    spinner->stopAnimating();
    clock.advance(0.5);
    EXPECT_EQ(spinner->leadingSpoke(), 6);
    EXPECT_TRUE(spinner->isHidden());
}

// A table stretches its background view over the whole list; a loading wheel put there (a
// leaderboard waiting for its rows) is still drawn at its own size in the list's middle.
TEST_F(Controls, ActivityIndicatorStretchedAsATablesBackgroundKeepsItsSizeCentred)
{
    // The wheel is found by brightness, so the background must be dark: this colour has a grey
    // value of about 28, well under the limit of 60 used below. The table is made transparent for
    // the same reason.
    root->setBackgroundColor(QColor(20, 30, 40));
    auto *table = new kit::TableView(QRectF(30, 100, 300, 240));
    table->setBackgroundColor(Qt::transparent);
    root->addSubview(table);
    auto *spinner = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    table->setBackgroundView(spinner);
    spinner->startAnimating();
    // Makes sure that the table really did stretch the view to 300 by 240; otherwise the size
    // checks below would prove nothing.
    ASSERT_EQ(spinner->frame().size(), table->bounds().size());

    const QImage &image = window.renderImage();
    const double scale = image.width() / window.bounds().width();
    // The union with a null rectangle is the other rectangle, so the box starts at the first
    // bright pixel and is not pulled to the origin. Pixels are divided by the scale, which keeps
    // the box in points like the frames it is compared with.
    QRectF ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 60) // every spoke, the faintest included
                ink |= QRectF(x / scale, y / scale, 1 / scale, 1 / scale);
    const double side = spinner->sizeThatFits(QSizeF()).width();
    // An empty box would pass both size limits, so a wheel that was not drawn has to fail here.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.width(), side + 1) << "the wheel is " << ink.width() << " points wide in a " << table->bounds().width() << "-point list";
    EXPECT_LE(ink.height(), side + 1);
    // The table starts at (30, 100) and is 300 by 240, so its middle is 30 + 150 = 180 across and
    // 100 + 120 = 220 down.
    EXPECT_NEAR(ink.center().x(), 180, 1);
    EXPECT_NEAR(ink.center().y(), 220, 1);
}

// progress() gives the target at once, already held to 1.0, while displayedProgress() is what the
// animation has reached. The check at 0.1 s catches it under way, and by 0.4 s in all it must have
// arrived exactly. The given height of 9 gives way to the style's own 2.
TEST_F(Controls, ProgressViewAnimatesToItsClampedValue)
{
    auto *progress = new kit::ProgressView(kit::ProgressView::Style::Default, QRectF(20, 20, 200, 9));
    root->addSubview(progress);
    EXPECT_EQ(progress->frame().height(), 2);
    progress->setProgress(1.7, true);
    EXPECT_EQ(progress->progress(), 1.0);
    clock.advance(0.1);
    EXPECT_GT(progress->displayedProgress(), 0.0);
    EXPECT_LT(progress->displayedProgress(), 1.0);
    clock.advance(0.3);
    EXPECT_EQ(progress->displayedProgress(), 1.0);
}

// ---- Sampler -----------------------------------------------------------------------------------

// A caption drawn with the painter (the label view lives elsewhere).
class Caption : public kit::View
{
public:
    Caption(const QString &text, const QRectF &frame, QColor colour = QColor(90, 90, 95)) : View(frame), text_(text), colour_(colour) {}
    void draw(QPainter &painter, const QRectF &rect) override
    {
        QFont font;
        // A pixel size keeps the captions independent of the screen's dots per inch, which a point
        // size would bring in.
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(colour_);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QColor colour_;
};

// Draws a pill of 11 by 4 points, for stretching along a slider's track, with a gradient from top
// to bottom. The pixel ratio is set before the painter is opened, so the drawing below is in
// points, not in the 22 by 8 pixels; the radius of 2 is half the height and rounds the ends fully.
QImage trackImage(QColor a, QColor b)
{
    QImage image(22, 8, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it has to be cleared before the shape is drawn; the
    // corners outside the shape stay clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 4);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 11, 4), 2, 2);
    return image;
}

QImage thumbImage(QColor c)
{
    QImage image(52, 52, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(QPen(Qt::white, 3));
    // The 3-point pen runs along the middle of the edge and reaches 1.5 points outward. The square
    // from 2 to 24 therefore paints from 0.5 to 25.5 and stays inside the 26-point image.
    p.drawRoundedRect(QRectF(2, 2, 22, 22), 6, 6);
    return image;
}

// Lays the samples out from top to bottom with y as a running cursor. The small helpers capture it
// by reference, so each control lands at the y of the moment it is made, and y must be moved on
// after a row, not before. Positions come from the width passed in, so one layout serves phones
// and tablets.
void buildSampler(kit::View *root, double width)
{
    root->setBackgroundColor(QColor(247, 247, 250));
    double y = 24;
    const double x = 16;
    auto caption = [&](const QString &text) {
        root->addSubview(new Caption(text, QRectF(x, y, width - 2 * x, 16)));
        y += 18;
    };

    // The sampler test reads one pixel from this row: the second switch starts at 16 + 60 = 76
    // across and 24 + 18 = 42 down, and the pixel lies 10 and 15 points further in, at (86, 57).
    // Moving this row or changing its step means changing that check too.
    caption("Switch: off, on, highlighted, disabled, tinted");
    double cx = x;
    for (int i = 0; i < 5; ++i) {
        auto *sw = new kit::Switch(QRectF(cx, y, 0, 0));
        sw->setOn(i == 1 || i == 4);
        sw->setHighlighted(i == 2);
        sw->setEnabled(i != 3);
        if (i == 4)
            sw->setOnTintColor(QColor(255, 149, 0));
        root->addSubview(sw);
        // A switch is 51 wide, so a step of 60 leaves gaps of 9. The fifth ends at 16 + 240 + 51 =
        // 307, which still fits the narrowest device, 320 points wide.
        cx += 60;
    }
    y += 40;

    caption("Slider: value 0.3, highlighted, disabled, custom images");
    // From here on sw is the width of one of two columns with three margins, not a switch. At 375
    // points it is (375 - 48) / 2 = 163.5, and the right column starts at 2 * x + sw = 195.5.
    const double sw = (width - 3 * x) / 2;
    auto slider = [&](double sx, double value, bool highlighted, bool enabled, bool images) {
        auto *s = new kit::Slider(QRectF(sx, y, sw, 31));
        s->setValue(value);
        s->setHighlighted(highlighted);
        s->setEnabled(enabled);
        if (images) {
            s->setMinimumTrackImage(trackImage(QColor(255, 120, 0), QColor(230, 60, 0)));
            s->setMaximumTrackImage(trackImage(QColor(210, 210, 215), QColor(180, 180, 185)));
            s->setThumbImage(thumbImage(QColor(255, 120, 0)));
        }
        root->addSubview(s);
    };
    slider(x, 0.3, false, true, false);
    slider(2 * x + sw, 0.6, true, true, false);
    y += 36;
    slider(x, 0.5, false, false, false);
    slider(2 * x + sw, 0.7, false, true, true);
    y += 40;

    caption("Segmented control: selected, none, disabled, tinted");
    auto segments = [&](double sx, int selected, bool enabled, QColor tint) {
        auto *s = new kit::SegmentedControl({"Day", "Week", "Month"}, QRectF(sx, y, sw, 29));
        s->setSelectedSegmentIndex(selected);
        s->setEnabled(enabled);
        s->setTintColor(tint);
        root->addSubview(s);
    };
    segments(x, 1, true, QColor(0, 122, 255));
    // The index -1 is the sample without a selection.
    segments(2 * x + sw, -1, true, QColor(0, 122, 255));
    y += 36;
    segments(x, 0, false, QColor(0, 122, 255));
    segments(2 * x + sw, 2, true, QColor(88, 86, 214));
    y += 40;

    caption("Page control, activity indicators (large, white, gray), progress");
    // The white wheels would vanish on the light root, so they and the page dots get a dark panel.
    // Its subviews are placed in the panel's own coordinates, not in those of the root.
    auto *dark = new kit::View(QRectF(x, y, width - 2 * x, 44));
    dark->setBackgroundColor(QColor(40, 44, 52));
    dark->layer()->setCornerRadius(8);
    root->addSubview(dark);
    auto *pages = new kit::PageControl(QRectF(0, 4, 120, 37));
    pages->setNumberOfPages(5);
    pages->setCurrentPage(2);
    dark->addSubview(pages);
    // The frames of the two page controls overlap between 90 and 120, but five pages need just 71
    // points and four need 55.
    auto *tinted = new kit::PageControl(QRectF(90, 4, 90, 37));
    tinted->setNumberOfPages(4);
    tinted->setCurrentPage(0);
    tinted->setPageIndicatorTintColor(QColor(255, 255, 255, 60));
    tinted->setCurrentPageIndicatorTintColor(QColor(255, 204, 0));
    dark->addSubview(tinted);
    double ax = dark->bounds().width() - 90;
    for (auto style : {kit::ActivityIndicatorView::Style::WhiteLarge, kit::ActivityIndicatorView::Style::White}) {
        auto *a = new kit::ActivityIndicatorView(style);
        a->setCenter(QPointF(ax, 22));
        // A wheel that has not been started is hidden, so without this call the sample would stay
        // blank.
        a->startAnimating();
        dark->addSubview(a);
        ax += 45;
    }
    auto *gray = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::Gray);
    // This one sits on the light root, 20 points below the panel and to the right of the progress
    // bars, which are made 60 points shorter to leave it room.
    gray->setCenter(QPointF(width - x - 20, y + 64));
    gray->startAnimating();
    root->addSubview(gray);
    y += 56;
    for (double p : {0.3, 0.75}) {
        // The height is given as 0 because the bar's style sets its own.
        auto *bar = new kit::ProgressView(kit::ProgressView::Style::Default, QRectF(x, y, width - 2 * x - 60, 0));
        bar->setProgress(p);
        if (p > 0.5) {
            bar->setProgressTintColor(QColor(76, 217, 100));
            bar->setTrackTintColor(QColor(220, 220, 225));
        }
        root->addSubview(bar);
        y += 12;
    }
    y += 12;

    caption("Time picker: 24-hour, 5-minute steps | 12-hour with AM/PM");
    auto *picker = new kit::DatePicker(QRectF(x, y, sw, 0));
    picker->setLocale(QLocale(QLocale::German));
    picker->setMinuteInterval(5);
    // 18:35 is already a multiple of 5 minutes and is shown as given.
    picker->setDate(QDateTime(QDate(2026, 1, 1), QTime(18, 35)));
    root->addSubview(picker);
    auto *picker12 = new kit::DatePicker(QRectF(2 * x + sw, y, sw, 0));
    picker12->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker12->setDate(QDateTime(QDate(2026, 1, 1), QTime(7, 5)));
    root->addSubview(picker12);
}

// Does not build on the Controls fixture, because that one fixes its window to the phone, while
// here the parameter chooses the device.
class Sampler : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(Sampler, EveryControlInItsStatesRenders)
{
    kit::testing::VirtualClock clock;
    kit::Window window{GetParam()};
    auto *root = new kit::View;
    window.setRootView(root);
    buildSampler(root, window.bounds().width());
    // Comes after the sampler is built, so that the wheels are already running: a quarter of a
    // second is three of their twelve steps a second. Virtual time makes the picture the same on
    // every run.
    clock.advance(0.25); // the spinners turn a few spokes
    const QImage image = window.renderImage();
    // The picture has two pixels to the point on all three devices, and the pixel check below
    // multiplies its points by 2 accordingly.
    EXPECT_EQ(image.size(), (window.bounds().size() * 2).toSize());
    const QString name = QString("controls-%1").arg(kit::Device::name(GetParam()));
    EXPECT_TRUE(image.save(screenshotPath(name)));
    // The on switch shows its green track.
    EXPECT_EQ(image.pixelColor(int((16 + 60 + 10) * 2), int((24 + 18 + 15) * 2)), QColor(76, 217, 100));
}

INSTANTIATE_TEST_SUITE_P(Devices, Sampler,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
