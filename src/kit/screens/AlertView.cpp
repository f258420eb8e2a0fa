/*
 * Builds a modal alert out of plain views, shows it over a window and takes it down again. showIn
 * makes a dimmed backdrop, build puts a box with texts, separators and buttons in it, and arrange
 * sets the looks that the opening and closing animations run between. A tap runs from ButtonView
 * through buttonTapped to close, which clears the members that mark the alert as visible before
 * the views go and the delegate is told. The list of shown alerts holds shared pointers, so an
 * alert must belong to a shared_ptr before it is shown.
 */
#include "kit/screens/AlertView.h"

#include "kit/screens/ActionSheet.h"
#include "kit/screens/AlertViewDelegate.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/gestures/Touch.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
const QColor kBlue(0, 122, 255);
const QColor kRed(255, 59, 48);
const QColor kSeparator(0, 0, 0, 46);
const QColor kDim(0, 0, 0, 102);
constexpr double kAlertWidth = 270;
constexpr double kSide = 16;
constexpr double kButtonHeight = 44;
// The space kept free on either side of a button's title.
constexpr double kButtonTitleInset = 4;

std::vector<std::shared_ptr<AlertView>> &shownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

QFont font(double size, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPixelSize(int(size));
    f.setWeight(weight);
    return f;
}

// Wraps the text at the given width and measures the result; the rectangle's huge height only
// keeps it from limiting the text. Empty text takes no room.
double textHeight(const QString &text, const QFont &f, double width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(f).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// The dimmed screen behind an alert: it swallows every touch.
class Backdrop : public View
{
public:
    explicit Backdrop(const QRectF &frame) : View(frame) { setBackgroundColor(kDim); }
    void touchesEnded(Touch &) override {}
};

// The white rounded box: title, message and the lines between the buttons.
class Box : public View
{
public:
    struct Text
    {
        QString string;
        QFont font;
        QColor colour;
        QRectF rect;
    };
    Box(const QRectF &frame, double radius) : View(frame), radius_(radius) {}
    std::vector<Text> texts;
    std::vector<QLineF> lines;

    void draw(QPainter &painter, const QRectF &rect) override
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius_, radius_);
        painter.fillPath(shape, QColor(248, 248, 248, 245));
        for (const Text &t : texts) {
            painter.setFont(t.font);
            painter.setPen(t.colour);
            painter.drawText(t.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, t.string);
        }
        painter.setPen(QPen(kSeparator, 0.5));
        for (const QLineF &line : lines)
            painter.drawLine(line);
    }

private:
    double radius_;
};

// One button: its title in the style's colour; a tap reports its index.
class ButtonView : public View
{
public:
    // Title and style are copied here, so changing the style on the alert later does not alter a
    // button already on screen.
    ButtonView(const QRectF &frame, const QString &title, AlertView::ButtonStyle style, double size,
               std::function<void()> tapped)
        : View(frame), title_(title), style_(style), size_(size), tapped_(std::move(tapped))
    {
    }
    void draw(QPainter &painter, const QRectF &rect) override
    {
        // The weight has to match the one fitsHalf measures with in build, or a title could pass
        // the check and still be too wide for its half.
        painter.setFont(font(size_, style_ == AlertView::ButtonStyle::Cancel ? QFont::DemiBold : QFont::Normal));
        painter.setPen(style_ == AlertView::ButtonStyle::Destructive ? kRed : kBlue);
        painter.drawText(rect.adjusted(kButtonTitleInset, 0, -kButtonTitleInset, 0), Qt::AlignCenter, title_);
    }
    void touchesEnded(Touch &touch) override
    {
        if (pointInside(touch.locationInView(this)) && tapped_)
            tapped_();
    }

private:
    QString title_;
    AlertView::ButtonStyle style_;
    double size_;
    std::function<void()> tapped_;
};
// The dim must keep swallowing touches while it animates (an animating view without user
// interaction lets them through to the screen behind); closing alerts ignore taps themselves.
AnimationOptions animationOptions()
{
    return AnimationOption::AllowUserInteraction | AnimationOption::CurveEaseInOut
           | AnimationOption::OverrideInheritedDuration | AnimationOption::OverrideInheritedCurve;
}
} // namespace

AlertView::AlertView(const QString &title, const QString &message) : title_(title), message_(message) {}

std::shared_ptr<AlertView> AlertView::make(const QString &title, const QString &message, const QString &cancelButtonTitle,
                                           const QStringList &otherButtonTitles)
{
    std::shared_ptr<AlertView> alert(new AlertView(title, message));
    // Null means no cancel button, while an empty but non-null title still makes one. With a
    // cancel title and two others the indexes are 0 for cancel, then 1 and 2.
    if (!cancelButtonTitle.isNull())
        alert->addButtonWithTitle(cancelButtonTitle, ButtonStyle::Cancel);
    for (const QString &other : otherButtonTitles)
        alert->addButtonWithTitle(other);
    return alert;
}

AlertView::~AlertView()
{
    if (contentView_) {
        contentView_->removeFromSuperview();
        delete contentView_.data();
    }
    delete backdrop_.data();
}

void AlertView::setContentView(View *view)
{
    // Without this check, setting the same view again would delete it and then keep it.
    if (contentView_ == view)
        return;
    if (contentView_) {
        contentView_->removeFromSuperview();
        delete contentView_.data();
    }
    contentView_ = view;
}

int AlertView::addButtonWithTitle(const QString &title, ButtonStyle style)
{
    // Views are made only when showIn runs build, so a button added while the alert shows has an
    // index but no view until the next showing.
    buttons_.push_back({title, style});
    return int(buttons_.size()) - 1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)].title : QString();
}

AlertView::ButtonStyle AlertView::buttonStyleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)].style : ButtonStyle::Default;
}

void AlertView::setButtonStyle(int index, ButtonStyle style)
{
    if (index >= 0 && index < numberOfButtons())
        buttons_[size_t(index)].style = style;
}

int AlertView::cancelButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i)
        if (buttons_[size_t(i)].style == ButtonStyle::Cancel)
            return i;
    return -1;
}

View *AlertView::buttonView(int index) const
{
    return index >= 0 && index < int(buttonViews_.size()) ? buttonViews_[size_t(index)].data() : nullptr;
}

// Returns a copy, so a caller can close alerts while looping over it although close erases from
// the real list.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

void AlertView::show() { showIn(Window::keyWindow()); }

void AlertView::showIn(Window *window)
{
    if (!window || isVisible())
        return;
    auto *backdrop = new Backdrop(window->bounds());
    backdrop_ = backdrop;
    // makeButton stores into these slots by index, so they have to exist before build runs.
    buttonViews_.assign(buttons_.size(), nullptr);
    build(backdrop);
    window->addOverlayView(backdrop);
    shownAlerts().push_back(shared_from_this());
    View::performWithoutAnimation([&] { arrange(backdrop, Stage::Entering); });
    View::animateWithDuration(animationDuration(true), 0, animationOptions(),
                              [this, backdrop] { arrange(backdrop, Stage::Shown); });
}

void AlertView::setDimmed(View *backdrop, bool dimmed)
{
    backdrop->setBackgroundColor(dimmed ? kDim : QColor(0, 0, 0, 0));
}

// Works on the backdrop it is given, not on backdrop_, which close has already cleared when the
// leaving animation is set up.
void AlertView::arrange(View *backdrop, Stage stage)
{
    setDimmed(backdrop, stage == Stage::Shown);
    for (View *box : backdrop->subviews()) {
        box->setAlpha(stage == Stage::Shown ? 1 : 0);
        // It grows only on the way in; it leaves at its size.
        if (stage != Stage::Leaving)
            box->setTransform(stage == Stage::Entering ? QTransform::fromScale(appearScale, appearScale) : QTransform());
    }
}

View *AlertView::makeButton(int index, const QRectF &frame, double fontSize)
{
    // The handler holds a plain this. The list of shown alerts, and after it the finish step in
    // close, keep the alert alive while its buttons are on screen.
    auto *button = new ButtonView(frame, buttons_[size_t(index)].title, buttons_[size_t(index)].style, fontSize,
                                  [this, index] { buttonTapped(index); });
    buttonViews_[size_t(index)] = button;
    return button;
}

void AlertView::build(View *backdrop)
{
    // A wider content view widens the box.
    const double boxWidth = std::max(kAlertWidth, contentView_ ? contentView_->bounds().width() : 0.0);
    const double inner = boxWidth - 2 * kSide;
    const QFont titleFont = font(17, QFont::DemiBold);
    const QFont messageFont = font(13);
    // y runs down the box. With a title 20 high and a message 32 high, the title starts at 20, the
    // message at 44 and the buttons at 96; one button makes the box 140 high.
    double y = 20;
    std::vector<Box::Text> texts;
    if (!title_.isEmpty()) {
        const double h = textHeight(title_, titleFont, inner);
        texts.push_back({title_, titleFont, Qt::black, QRectF(kSide, y, inner, h)});
        y += h + (message_.isEmpty() ? 0 : 4);
    }
    if (!message_.isEmpty()) {
        const double h = textHeight(message_, messageFont, inner);
        texts.push_back({message_, messageFont, Qt::black, QRectF(kSide, y, inner, h)});
        y += h;
    }
    y += 20;
    if (contentView_) {
        const QSizeF size = contentView_->bounds().size();
        // Moved up 8 into the margin just added, which leaves 12 above the content view and, since
        // y grows by its full height, 8 below it.
        contentView_->setFrame(QRectF((boxWidth - size.width()) / 2, y - 8, size.width(), size.height()));
        y += size.height();
    }
    const int count = numberOfButtons();
    // Two buttons sit side by side unless a title would not fit its half; then they stack.
    const auto fitsHalf = [&](const Button &button) {
        const QFont buttonFont = font(17, button.style == ButtonStyle::Cancel ? QFont::DemiBold : QFont::Normal);
        // In a box 270 wide a half is 135, so a title may be at most 127 wide.
        return QFontMetricsF(buttonFont).horizontalAdvance(button.title) <= boxWidth / 2 - 2 * kButtonTitleInset;
    };
    const bool sideBySide = count == 2 && std::all_of(buttons_.cbegin(), buttons_.cend(), fitsHalf);
    const double buttonsHeight = count == 0 ? 0 : (sideBySide ? kButtonHeight : kButtonHeight * count);
    const QRectF screen = backdrop->bounds();
    const double height = y + buttonsHeight;
    auto *box = new Box(QRectF((screen.width() - boxWidth) / 2, (screen.height() - height) / 2, boxWidth, height), 13);
    box->texts = texts;
    box_ = box;
    if (contentView_)
        box->addSubview(contentView_);
    if (sideBySide) {
        // The cancel button sits on the left.
        const int cancel = cancelButtonIndex();
        // Only a cancel button at index 1 has to change places; at 0, or with none, creation order
        // already fits. Each view keeps its own index, so taps report the same number wherever the
        // button sits.
        const int left = cancel == 1 ? 1 : 0;
        box->lines.push_back(QLineF(0, y, boxWidth, y));
        box->lines.push_back(QLineF(boxWidth / 2, y, boxWidth / 2, height));
        box->addSubview(makeButton(left, QRectF(0, y, boxWidth / 2, kButtonHeight), 17));
        box->addSubview(makeButton(1 - left, QRectF(boxWidth / 2, y, boxWidth / 2, kButtonHeight), 17));
    } else {
        // One under the other, the cancel button last.
        std::vector<int> order;
        // For three buttons with cancel at index 0 the rows are 1, 2, 0, at y, y + 44 and y + 88.
        for (int i = 0; i < count; ++i)
            if (i != cancelButtonIndex())
                order.push_back(i);
        if (cancelButtonIndex() >= 0)
            order.push_back(cancelButtonIndex());
        for (int row = 0; row < count; ++row) {
            const double top = y + row * kButtonHeight;
            box->lines.push_back(QLineF(0, top, boxWidth, top));
            box->addSubview(makeButton(order[size_t(row)], QRectF(0, top, boxWidth, kButtonHeight), 17));
        }
    }
    backdrop->addSubview(box);
}

void AlertView::buttonTapped(int index)
{
    if (!isVisible())
        return; // closing already: a second tap on the fading box does nothing
    // A callback may dismiss the alert and drop the last outside reference. This one keeps the
    // object alive until the end, and the close below then returns at its visibility check.
    auto keep = shared_from_this();
    if (delegate_)
        delegate_->clickedButtonAtIndex(this, index);
    if (clicked_)
        clicked_(index);
    close(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) { close(index, animated); }

void AlertView::close(int index, bool animated)
{
    if (!isVisible())
        return;
    auto keep = shared_from_this();
    // The backdrop moves to a local and the members are cleared first, so the alert no longer
    // counts as visible: taps are ignored, and it can be shown again with a new backdrop while the
    // old one fades.
    QPointer<View> backdrop = backdrop_.data();
    backdrop_ = nullptr;
    box_ = nullptr;
    buttonViews_.clear();
    auto &alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), keep), alerts.end());
    // The fading alert holds itself until it has gone; the delegate hears of it then.
    auto finish = [keep, backdrop, index] {
        // The content view is the caller's to show again (maybe already in a newer box): it
        // leaves before the box goes.
        if (keep->contentView_ && backdrop && keep->contentView_->isDescendantOf(backdrop))
            keep->contentView_->removeFromSuperview();
        if (backdrop) {
            backdrop->removeFromSuperview();
            // The button that was tapped may still be on the stack: delete the views on the next turn.
            QPointer<View> doomed = backdrop;
            // The pointer is read when the task runs, so a view destroyed in the meantime gives
            // null and the delete does nothing.
            DispatchQueue::main().async([doomed] { delete doomed.data(); });
        }
        // delegate_ is read now and not when closing began, so a delegate that clears itself
        // during the fade is not called.
        if (keep->delegate_)
            keep->delegate_->didDismissWithButtonIndex(keep.get(), index);
    };
    if (!animated) {
        finish();
        return;
    }
    View::animateWithDuration(animationDuration(false), 0, animationOptions(),
                              [this, backdrop] { arrange(backdrop, Stage::Leaving); }, [finish](bool) { finish(); });
}

} // namespace kit
