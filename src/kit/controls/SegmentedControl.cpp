/*
 * Draws a row of equally wide titled segments and lets a touch select one. segmentRect() is the
 * shared geometry: hit testing and drawing both use it, so right-to-left order is handled there.
 * Tracking moves a temporary pressed highlight, and only lifting the finger on another segment
 * changes the selection and sends ValueChanged. Selection changes made from code send no action.
 * Inserting and removing segments shifts the selected index so that it stays with its title.
 */
#include "kit/controls/SegmentedControl.h"

#include "kit/gestures/Touch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kit {

namespace {
constexpr double kSegmentHeight = 29;
constexpr double kRadius = 4;

// Used for both measuring and drawing, so that the widths from sizeThatFits() match the painted
// titles.
QFont titleFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}
} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, const QRectF &frame) : Control(frame), titles_(titles)
{
    // A frame lacking either width or height takes the natural size for both and keeps only its
    // origin.
    if (frame.isEmpty())
        setFrame(QRectF(frame.topLeft(), sizeThatFits(QSizeF())));
}

void SegmentedControl::insertSegmentWithTitle(const QString &title, int segment, bool)
{
    // An index out of range inserts at the nearer end instead of failing.
    segment = std::clamp(segment, 0, int(titles_.size()));
    titles_.insert(segment, title);
    // With segment 1 selected, inserting at 0 or 1 moves the selection to 2, still the same title.
    if (selected_ >= segment)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int segment, bool)
{
    if (segment < 0 || segment >= titles_.size())
        return;
    titles_.removeAt(segment);
    // Removing the selected segment leaves none selected; with 2 selected, removing 0 makes it 1.
    if (selected_ == segment)
        selected_ = kNoSegment;
    else if (selected_ > segment)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    titles_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const QString &title, int segment)
{
    if (segment < 0 || segment >= titles_.size())
        return;
    titles_[segment] = title;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int segment)
{
    // An index outside the titles clears the selection.
    selected_ = (segment >= 0 && segment < titles_.size()) ? segment : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const QColor &colour)
{
    tint_ = colour;
    setNeedsDisplay();
}

QRectF SegmentedControl::segmentRect(int segment) const
{
    const int n = int(titles_.size());
    if (segment < 0 || segment >= n)
        return QRectF();
    const double w = bounds().width() / n;
    // Of 3 segments in a width of 300, segment 0 covers 200 to 300 when laid out right to left.
    const int visual = isRightToLeft() ? n - 1 - segment : segment;
    return QRectF(visual * w, 0, w, bounds().height());
}

int SegmentedControl::segmentAt(const QPointF &point) const
{
    // QRectF::contains() includes the edges, so a point on a shared edge belongs to the lower
    // index.
    for (int i = 0; i < titles_.size(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return kNoSegment;
}

QSizeF SegmentedControl::sizeThatFits(const QSizeF &) const
{
    const QFontMetricsF metrics(titleFont());
    double widest = 0;
    for (const QString &t : titles_)
        widest = std::max(widest, metrics.horizontalAdvance(t));
    // Each segment is as wide as the widest title plus 24: three titles with a widest of 40 need 3
    // * 64 = 192. Without titles, one empty segment's width is returned.
    return QSizeF(std::max(1, int(titles_.size())) * (widest + 24), kSegmentHeight);
}

bool SegmentedControl::beginTracking(Touch &touch)
{
    // Touching down only highlights; the selection waits for endTracking(), so the finger can
    // still slide elsewhere or the touch be cancelled.
    pressed_ = segmentAt(touch.locationInView(this));
    setNeedsDisplay();
    return true;
}

bool SegmentedControl::continueTracking(Touch &touch)
{
    const int under = segmentAt(touch.locationInView(this));
    // The highlight goes away while the finger is outside and returns when it comes back.
    const int pressed = isTouchInside() && under != kNoSegment ? under : kNoSegment;
    if (pressed != pressed_) {
        pressed_ = pressed;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTracking(Touch &touch)
{
    const int under = segmentAt(touch.locationInView(this));
    pressed_ = kNoSegment;
    setNeedsDisplay();
    // Lifting on the segment already selected sends nothing. The new index is stored before the
    // action is sent, so a target reading the selection gets the new one.
    if (under != kNoSegment && under != selected_) {
        selected_ = under;
        sendActionsForControlEvents(ValueChanged);
    }
}

void SegmentedControl::cancelTracking()
{
    pressed_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::draw(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Inset by half the pen width, so that the 1-wide outline falls inside the bounds.
    const QRectF outline = QRectF(QPointF(), bounds().size()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, kRadius, kRadius);
    // The clip rounds the corners of the fills. It is dropped again before the outline is drawn,
    // since it would cut off the outer half of that line.
    painter.save();
    painter.setClipPath(shape);
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF r = segmentRect(i);
        if (i == selected_)
            painter.fillRect(r, tint_);
        else if (i == pressed_) {
            QColor light = tint_;
            light.setAlphaF(0.15f);
            painter.fillRect(r, light);
        }
    }
    painter.restore();
    painter.setPen(QPen(tint_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    for (int i = 1; i < titles_.size(); ++i) {
        // The left one of the two neighbours plus one width is their shared edge in both
        // directions: right to left with widths of 100, lefts of 100 and 200 give 200.
        const double x = std::min(segmentRect(i).left(), segmentRect(i - 1).left()) + segmentRect(i).width();
        painter.drawLine(QPointF(x, outline.top()), QPointF(x, outline.bottom()));
    }
    painter.setFont(titleFont());
    const QFontMetricsF metrics(titleFont());
    for (int i = 0; i < titles_.size(); ++i) {
        // Keeps 4 free on each side, and a title too long for the rest is elided to fit.
        const QRectF r = segmentRect(i).adjusted(4, 0, -4, 0);
        painter.setPen(i == selected_ ? QColor(Qt::white) : tint_);
        painter.drawText(r, Qt::AlignCenter, metrics.elidedText(titles_[i], Qt::ElideRight, r.width()));
    }
}

} // namespace kit
