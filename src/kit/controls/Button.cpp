/*
 * Keeps a button's titles, colours and images in maps keyed by control state, and shows those for
 * the current state in a label and an image view. Setters for these and state changes both end in
 * refresh, which looks up each piece, adapts the image, lays out at once and asks for a redraw.
 * Layout places the image and the title as one group inside the content rectangle, with two
 * methods that each work out the same group. The background image stays out of the layout and is
 * painted by draw.
 */
#include "kit/controls/Button.h"

#include "kit/text/Font.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QPainter>

namespace kit {

namespace {
// The darkened look of a pressed image: the picture with a translucent black over its shape.
Image darkened(const Image &image, double amount)
{
    QImage out = image.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceAtop keeps the alpha of what is already there, so transparent pixels stay transparent
    // and only the shape darkens. An amount of 0.3 gives the black an alpha of 76.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(out.rect(), QColor(0, 0, 0, int(255 * amount)));
    painter.end();
    return Image(out, image.scale()).withRenderingMode(image.renderingMode());
}

Image faded(const Image &image)
{
    // Drawn at reduced opacity onto a transparent picture, so an opaque pixel ends up 40% opaque
    // and whatever lies behind the button shows through.
    QImage out(image.pixels().size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setOpacity(0.4);
    painter.drawImage(0, 0, image.pixels());
    painter.end();
    return Image(out, image.scale()).withRenderingMode(image.renderingMode());
}

// Places a piece of `size` in `slot` by the control's content alignment.
QRectF place(const QSizeF &size, const QRectF &slot, Control::ContentHorizontalAlignment h, Control::ContentVerticalAlignment v)
{
    // Fill replaces the piece's size along its axis, the other alignments keep it. A piece 40 wide
    // in a slot from 0 to 100 starts at 0, 30 or 60 for left, centre or right; one wider than the
    // slot sticks out.
    QRectF r(QPointF(), size);
    switch (h) {
    case Control::ContentHorizontalAlignment::Left: r.moveLeft(slot.left()); break;
    case Control::ContentHorizontalAlignment::Right: r.moveRight(slot.right()); break;
    case Control::ContentHorizontalAlignment::Center: r.moveLeft(slot.left() + (slot.width() - size.width()) / 2); break;
    case Control::ContentHorizontalAlignment::Fill: r.setLeft(slot.left()); r.setWidth(slot.width()); break;
    }
    switch (v) {
    case Control::ContentVerticalAlignment::Top: r.moveTop(slot.top()); break;
    case Control::ContentVerticalAlignment::Bottom: r.moveBottom(slot.bottom()); break;
    case Control::ContentVerticalAlignment::Center: r.moveTop(slot.top() + (slot.height() - size.height()) / 2); break;
    case Control::ContentVerticalAlignment::Fill: r.setTop(slot.top()); r.setHeight(slot.height()); break;
    }
    return r;
}
// Insets move a piece by what they take from its side: all of it at an aligned edge, half of it
// when centred (the piece centres in the smaller area).
QPointF shiftFor(const QMarginsF &insets, Control::ContentHorizontalAlignment h, Control::ContentVerticalAlignment v)
{
    // A left inset of 10 with no right inset moves a left-aligned piece by 10, a centred one by 5
    // and a right-aligned one not at all. Fill counts as centred here.
    double dx = (insets.left() - insets.right()) / 2;
    if (h == Control::ContentHorizontalAlignment::Left)
        dx = insets.left();
    else if (h == Control::ContentHorizontalAlignment::Right)
        dx = -insets.right();
    double dy = (insets.top() - insets.bottom()) / 2;
    if (v == Control::ContentVerticalAlignment::Top)
        dy = insets.top();
    else if (v == Control::ContentVerticalAlignment::Bottom)
        dy = -insets.bottom();
    return {dx, dy};
}

// The width a title is measured in beside an image of `image` in `content`.
double titleWidthBeside(const QRectF &content, const QSizeF &image, const QMarginsF &titleInsets)
{
    // The image counts for no more than the content's width. The result can still be negative when
    // the insets are large; titleSize raises it to at least 1. With content 200, an image of 30
    // and insets of 5 and 5, the title is measured in 160.
    return content.width() - std::min(image.width(), std::max(0.0, content.width())) - titleInsets.left() - titleInsets.right();
}

// A measured title cut down to what `content` leaves it beside the image.
QSizeF titleRoom(const QRectF &content, const QSizeF &image, const QSizeF &title)
{
    // isEmpty also catches the invalid size that titleSize returns for a button without text.
    // Otherwise the image has first claim on the width: in a content of 100 with an image of 30, a
    // title of 90 is cut to 70.
    if (title.isEmpty())
        return QSizeF(0, 0);
    const double imageWidth = std::min(image.width(), std::max(0.0, content.width()));
    return QSizeF(std::min(title.width(), std::max(0.0, content.width() - imageWidth)), std::min(title.height(), std::max(0.0, content.height())));
}

// The image's room in `content` beside a title of `titleWidth`: its own size cut down to what the
// content leaves it, or all of that along an axis the alignment fills. The image view shows the
// picture in that room by its content mode, as any image view of that size does.
QSizeF imageRoom(const QRectF &content, const QSizeF &image, double titleWidth, Control::ContentHorizontalAlignment h,
                 Control::ContentVerticalAlignment v)
{
    if (image.isEmpty())
        return QSizeF(0, 0);
    // titleWidth has to be the width already cut by titleRoom. With the full measured width, a
    // long title would squeeze out an image that titleRoom had kept room for.
    const double width = std::max(0.0, content.width() - titleWidth);
    const double height = std::max(0.0, content.height());
    return QSizeF(h == Control::ContentHorizontalAlignment::Fill ? width : std::min(image.width(), width),
                  v == Control::ContentVerticalAlignment::Fill ? height : std::min(image.height(), height));
}
} // namespace

Button::Button(const QRectF &frame) : Control(frame), titleLabel_(new Label), imageView_(new ImageView)
{
    setBackgroundColor(Qt::transparent);
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    titleLabel_->setUserInteractionEnabled(false);
    imageView_->setUserInteractionEnabled(false);
    // The image view goes in first so that the title lies above it where the two overlap. Both
    // have interaction turned off, which leaves touches to the button itself.
    addSubview(imageView_);
    addSubview(titleLabel_);
    titleColors_[Normal] = Qt::white;
    refresh();
}

Button *Button::withType(Type) { return new Button; }

// Finds the value for a state: the exact combination first, then Selected if the state is both
// selected and highlighted, then Normal, and null if that is missing too. Other combinations go
// straight to Normal, so a disabled selected button without its own entry does not use the
// Selected one. The pointer leads into the map, so use it before the entry changes.
template <typename T>
const T *Button::lookup(const std::map<unsigned, T> &values, State state)
{
    auto it = values.find(unsigned(state));
    // A selected button being pressed looks selected unless told otherwise.
    if (it == values.end() && state.testFlag(Selected) && state.testFlag(Highlighted))
        it = values.find(unsigned(Selected));
    if (it == values.end())
        it = values.find(unsigned(Normal));
    return it == values.end() ? nullptr : &it->second;
}

void Button::setTitle(const QString &title, State state)
{
    // An empty title is an entry like any other: it hides the label in this state instead of
    // falling back to Normal.
    titles_[unsigned(state)] = title;
    refresh();
}

QString Button::titleForState(State state) const
{
    const QString *t = lookup(titles_, state);
    return t ? *t : QString();
}

void Button::setAttributedTitle(const AttributedString &title, State state)
{
    attributedTitles_[unsigned(state)] = title;
    refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(State state) const
{
    const AttributedString *t = lookup(attributedTitles_, state);
    return t ? std::optional<AttributedString>(*t) : std::nullopt;
}

void Button::setTitleColor(const QColor &colour, State state)
{
    titleColors_[unsigned(state)] = colour;
    refresh();
}

QColor Button::titleColorForState(State state) const
{
    const QColor *c = lookup(titleColors_, state);
    return c ? *c : QColor(Qt::white);
}

void Button::setImage(const Image &image, State state)
{
    // A null image also counts as an entry, so it removes the picture for this state and blocks
    // the fallback to Normal.
    images_[unsigned(state)] = image;
    refresh();
}

Image Button::imageForState(State state) const
{
    const Image *i = lookup(images_, state);
    return i ? *i : Image();
}

void Button::setBackgroundImage(const Image &image, State state)
{
    backgrounds_[unsigned(state)] = image;
    refresh();
}

Image Button::backgroundImageForState(State state) const
{
    const Image *i = lookup(backgrounds_, state);
    return i ? *i : Image();
}

void Button::setContentEdgeInsets(const QMarginsF &insets)
{
    // Insets only move and resize the pieces, so a layout pass is enough and no state has to be
    // looked up again.
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const QMarginsF &insets)
{
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const QMarginsF &insets)
{
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    adjustsWhenHighlighted_ = adjusts;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts)
{
    adjustsWhenDisabled_ = adjusts;
    refresh();
}

void Button::stateDidChange() { refresh(); }

// Brings both subviews in line with the current state. It starts from the stored values each time,
// so a darkened or faded picture is never darkened or faded again on the next call.
void Button::refresh()
{
    const State s = state();
    // The fallback runs inside this lookup, so an attributed title set for Normal wins even over a
    // plain title set for exactly this state.
    if (const std::optional<AttributedString> attributed = attributedTitleForState(s))
        titleLabel_->setAttributedText(*attributed);
    else
        titleLabel_->setText(titleForState(s));
    titleLabel_->setTextColor(titleColorForState(s));
    titleLabel_->setHidden(titleLabel_->text().isEmpty());

    Image image = imageForState(s);
    // Only an image the app did not draw for this state is adjusted.
    if (!image.isNull() && s.testFlag(Highlighted) && adjustsWhenHighlighted_ && !images_.count(unsigned(s)))
        image = darkened(image, 0.3);
    // This tests the exact state, not the fallback. A pressed selected button with an image for
    // Selected alone shows that image darkened, because nothing was stored for the combination. A
    // state that is both highlighted and disabled can get both changes.
    if (!image.isNull() && s.testFlag(Disabled) && adjustsWhenDisabled_ && !images_.count(unsigned(s)))
        image = faded(image);
    imageView_->setImage(image);
    imageView_->setHidden(image.isNull());
    setNeedsLayout();
    // Laid out here and not at the next pass, so the frames already fit the new title and image
    // when the setter returns.
    layoutIfNeeded();
    setNeedsDisplay();
}

QSizeF Button::imageSize() const { return currentImage().size(); }

QSizeF Button::titleSize(double width) const
{
    if (titleLabel_->text().isEmpty())
        return QSizeF();
    return titleLabel_->sizeThatFits(QSizeF(std::max(1.0, width), 0));
}

QRectF Button::backgroundRectForBounds(const QRectF &bounds) const { return bounds; }

QRectF Button::contentRectForBounds(const QRectF &bounds) const { return bounds.marginsRemoved(contentInsets_); }

// The image and the title sit side by side as one group placed by the content alignment; each then
// moves within its own slot by its insets.
QRectF Button::imageRectForContentRect(const QRectF &content) const
{
    // The steps up to the group must match those in titleRectForContentRect, or the image and the
    // title would drift apart. With content 200 by 44, an image of 20 by 20, a title of 80 by 18
    // and centre alignment, the group is 100 wide and starts at 50, so the image lands at (50,
    // 12).
    const ContentHorizontalAlignment h = contentHorizontalAlignment();
    const ContentVerticalAlignment v = contentVerticalAlignment();
    const QSizeF natural = imageSize();
    const QSizeF title = titleRoom(content, natural, titleSize(titleWidthBeside(content, natural, titleInsets_)));
    const QSizeF image = imageRoom(content, natural, title.width(), h, v);
    if (image.isEmpty())
        return QRectF();
    // imageRoom has already applied Fill to the image, so the group is placed as centred; passing
    // Fill on would stretch the group itself.
    const QRectF group = place(QSizeF(image.width() + title.width(), image.height()), content,
                               h == ContentHorizontalAlignment::Fill ? ContentHorizontalAlignment::Center : h,
                               v == ContentVerticalAlignment::Fill ? ContentVerticalAlignment::Center : v);
    return QRectF(group.topLeft(), image).translated(shiftFor(imageInsets_, h, v));
}

QRectF Button::titleRectForContentRect(const QRectF &content) const
{
    const ContentHorizontalAlignment h = contentHorizontalAlignment();
    const ContentVerticalAlignment v = contentVerticalAlignment();
    const QSizeF natural = imageSize();
    const QSizeF fitted = titleRoom(content, natural, titleSize(titleWidthBeside(content, natural, titleInsets_)));
    if (fitted.isEmpty())
        return QRectF();
    // Same sizes as in imageRectForContentRect, but the group takes the title's height. In the
    // example there it starts at x = 50 again, so the title begins after the image at x = 70, and
    // its top is (44 - 18) / 2 = 13.
    const QSizeF image = imageRoom(content, natural, fitted.width(), h, v);
    const QRectF group = place(QSizeF(image.width() + fitted.width(), fitted.height()), content,
                               h == ContentHorizontalAlignment::Fill ? ContentHorizontalAlignment::Center : h,
                               v == ContentVerticalAlignment::Fill ? ContentVerticalAlignment::Center : v);
    QRectF r(QPointF(group.left() + image.width(), group.top()), fitted);
    if (h == ContentHorizontalAlignment::Fill)
        r.setRight(content.right());
    // The image and the title are each centred vertically on their own.
    if (v == ContentVerticalAlignment::Center || v == ContentVerticalAlignment::Fill)
        r.moveTop(content.top() + (content.height() - fitted.height()) / 2);
    return r.translated(shiftFor(titleInsets_, h, v));
}

void Button::layoutSubviews()
{
    // Both pieces get the same content rectangle, which their shared group calculation relies on.
    const QRectF content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

QSizeF Button::sizeThatFits(const QSizeF &size) const
{
    const QSizeF image = imageSize();
    // A width of zero or less means no limit, and a title of several lines is then measured in
    // 10000. A single-line title ignores the offered size altogether.
    const double width = size.width() > 0 ? size.width() - contentInsets_.left() - contentInsets_.right() - image.width() : 0;
    const QSizeF title = titleLabel_->numberOfLines() == 1 ? titleSize(0) : titleSize(width > 0 ? width : 10000);
    // The title's insets add to the size, the image's do not. An image of 20 by 20 beside a title
    // of 80 by 18, with content insets of 10 at the sides and 5 above and below, needs 120 by 30.
    // Rounding up keeps a fractional text width from being cut.
    return QSizeF(std::ceil(image.width() + title.width() + contentInsets_.left() + contentInsets_.right() + titleInsets_.left() + titleInsets_.right()),
                  std::ceil(std::max(image.height(), title.height() + titleInsets_.top() + titleInsets_.bottom()) + contentInsets_.top() + contentInsets_.bottom()));
}

void Button::draw(QPainter &painter, const QRectF &)
{
    Image background = currentBackgroundImage();
    if (background.isNull())
        return;
    const State s = state();
    // As with the image, a background stored for exactly this state is drawn as it is. Darkening
    // is done on a local copy at each draw, so the stored picture stays unchanged.
    if (s.testFlag(Highlighted) && adjustsWhenHighlighted_ && !backgrounds_.count(unsigned(s)))
        background = darkened(background, 0.3);
    // The picture is scaled to fill the rectangle, whatever its own size.
    painter.drawImage(backgroundRectForBounds(bounds()), background.pixels());
}

} // namespace kit
