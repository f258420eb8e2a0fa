/*
 * Lays out, draws and runs the keys of one keyboard layout. Placing turns the rows of the current
 * page into rectangles for drawing and for touch; the pressed and lit keys are indexes into that
 * list, so they have to be dropped or checked whenever it is rebuilt. A touch marks a key while it
 * is down and performs it when lifted, which changes the page or shift state or edits the window's
 * first responder. Korean jamo pass through the composer on the way, and its state has to match
 * the text before the cursor. Keys of the computer's keyboard merely light their counterparts.
 */
#include "kit/text/KeyboardView.h"

#include "kit/gestures/Touch.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/layers/TextLayer.h"
#include "kit/text/Font.h"
#include "kit/text/Keyboard.h"
#include "kit/views/Window.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace kit {

namespace {
using KeyKind = KeyboardKey::Kind;

// The light look of a phone keyboard.
const QColor kKeyboardBackground(0xd1, 0xd4, 0xd9);
const QColor kKeyboardHairline(0x9a, 0x9e, 0xa4);
const QColor kKeyCapShadow(0x89, 0x8a, 0x8d);
const QColor kFunctionKeyCap(0xab, 0xb0, 0xba);
const QColor kProminentReturnKey(0x00, 0x7a, 0xff);

// Spacing in points: around the keys, between them across, and the share of a row's height
// between them down.
struct KeyboardSpacing
{
    double side;
    double top;
    double bottom;
    double gap;
    double rowGapShare;
    double cornerRadius;
    double functionFontSize;
};

KeyboardSpacing keyboardSpacing(bool pad)
{
    return pad ? KeyboardSpacing{6, 7, 7, 12, 0.2, 7, 18} : KeyboardSpacing{3, 6, 2, 6, 0.2, 5, 16};
}

// Typing keys are light and the others grey; drawKey swaps the two colours to show a key held
// down.
bool isLightKey(const KeyboardKey &key) { return key.kind == KeyKind::Character || key.kind == KeyKind::Space; }

// The return keys that stand out in blue: those that send, go or finish rather than break a line.
bool isProminentReturn(TextInputTraits::ReturnKeyType type)
{
    using Type = TextInputTraits::ReturnKeyType;
    return type != Type::Default && type != Type::Next;
}

QString returnKeyTitle(TextInputTraits::ReturnKeyType type)
{
    using Type = TextInputTraits::ReturnKeyType;
    switch (type) {
    case Type::Default: return QStringLiteral("return");
    case Type::Go: return QStringLiteral("Go");
    // These three share one title.
    case Type::Google:
    case Type::Yahoo:
    case Type::Search: return QStringLiteral("Search");
    case Type::Join: return QStringLiteral("Join");
    case Type::Next: return QStringLiteral("Next");
    case Type::Route: return QStringLiteral("Route");
    case Type::Send: return QStringLiteral("Send");
    case Type::Done: return QStringLiteral("Done");
    case Type::EmergencyCall: return QStringLiteral("Emergency");
    case Type::Continue: return QStringLiteral("Continue");
    }
    return QStringLiteral("return");
}

// The largest font up to `size` at which the text fits the width.
QFont keyLabelFont(const QString &text, double size, double width)
{
    QFont font = Font::systemFontForText(text, size);
    // Goes down a point at a time and stops at 9 or just below, even if the label is still wider
    // than the space.
    while (size > 9 && QFontMetricsF(font).horizontalAdvance(text) > width) {
        size -= 1;
        font = Font::withSize(font, size);
    }
    return font;
}

// Where a key's label starts (the left end of its baseline) to stand in the middle of `box`: across
// by its ink when it is one character, by its advance when it is a word; down by the font's line,
// so letters share a baseline, except marks and the CJK punctuation, which sit in a corner of
// their em box and are centred on their ink.
QPointF keyLabelOrigin(const QFont &font, const QString &label, const QRectF &box)
{
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, label);
    graphemes.toNextBoundary();
    // One character as the reader sees it: a letter with its marks is several code units but one
    // grapheme.
    const bool character = graphemes.position() == label.size();
    // The outline of the shaped text, marks where they sit on their letters.
    QPainterPath outline;
    outline.addText(QPointF(), font, label);
    const QRectF ink = outline.boundingRect();
    // The outline was laid out from the origin, so taking its ink centre off the box's centre
    // gives the start point directly.
    const double x = character ? box.center().x() - ink.center().x() : box.center().x() - metrics.horizontalAdvance(label) / 2;
    const bool cornered = character && std::any_of(label.begin(), label.end(), [](QChar c) {
        // 。 (U+3002) is not a letter and is centred on its ink; か and the long mark ー count as
        // letters and keep the common baseline.
        return c.isMark() || (c.unicode() >= 0x3000 && c.unicode() < 0x3100 && !c.isLetter());
    });
    // With ascent 16 and descent 4 the baseline lies 6 below the centre, and the line reaches 10
    // up and 10 down.
    const double y = cornered ? box.center().y() - ink.center().y() : box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    return QPointF(x, y);
}

void drawShiftArrow(QPainter &painter, const QRectF &cap, double size, bool on)
{
    const QPointF c = cap.center();
    const double h = size / 2;
    // Clockwise from the tip: the right half of the head, the shaft, then the left half.
    const QPolygonF arrow{{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x() + h / 2, c.y()}, {c.x() + h / 2, c.y() + h},
                          {c.x() - h / 2, c.y() + h}, {c.x() - h / 2, c.y()}, {c.x() - h, c.y()}};
    painter.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(on ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    painter.drawPolygon(arrow);
}

void drawDeleteSymbol(QPainter &painter, const QRectF &cap, double size)
{
    const QPointF c = cap.center();
    const double h = size * 0.4;
    const double left = c.x() - size * 0.6;
    const double right = c.x() + size * 0.6;
    const QPolygonF outline{{left, c.y()}, {left + h, c.y() - h}, {right, c.y() - h}, {right, c.y() + h}, {left + h, c.y() + h}};
    painter.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);
    // The middle of the box behind the pointed end, a point nearer the tip: for size 20 the box
    // runs from -4 to 12 about the centre, and the cross stands at 3.
    const QPointF cross(left + h + (right - left - h) / 2 - 1, c.y());
    const double x = h * 0.45;
    painter.drawLine(cross + QPointF(-x, -x), cross + QPointF(x, x));
    painter.drawLine(cross + QPointF(-x, x), cross + QPointF(x, -x));
}

void drawGlobe(QPainter &painter, const QRectF &cap, double size)
{
    const QPointF c = cap.center();
    const double r = size / 2;
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    painter.drawEllipse(c, r * 0.45, r);
    painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    const double chord = r * 0.87; // the circle's half-width half way up
    painter.drawLine(QPointF(c.x() - chord, c.y() - r / 2), QPointF(c.x() + chord, c.y() - r / 2));
    painter.drawLine(QPointF(c.x() - chord, c.y() + r / 2), QPointF(c.x() + chord, c.y() + r / 2));
}
} // namespace

KeyboardView::KeyboardView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(kKeyboardBackground);
    // Each layout's rows stand as its language's keyboard has them, whatever the interface's
    // direction.
    setSemanticContentAttribute(SemanticContentAttribute::ForceLeftToRight);
}

void KeyboardView::setLayout(const KeyboardLayout &layout, const TextInputTraits &traits, bool globe)
{
    // Keeps a pointer and no copy, so the layout has to outlive its use here; the ones Keyboard
    // passes are static.
    layout_ = &layout;
    traits_ = traits;
    globe_ = globe;
    numbers_ = false;
    shifted_ = false;
    // The indexes belong to the keys of the old layout and would mark unrelated ones in the new.
    lit_ = -1;
    pressed_ = -1;
    // What was composed stays in the text as it is, and the next jamo starts a new syllable.
    composer_.reset();
    place();
}

bool KeyboardView::isPad() const
{
    const Window *w = window();
    // Without a window there is no device to ask, so the width decides.
    return w ? w->isPad() : bounds().width() >= 600;
}

std::vector<KeyboardRow> KeyboardView::rowsShown() const
{
    // A copy, as the bottom row is added to it and the layout's tables are shared.
    std::vector<KeyboardRow> rows = numbers_ ? layout_->numbers : layout_->letters;
    if (!layout_->isNumberPad)
        rows.push_back(bottomRow());
    return rows;
}

KeyboardRow KeyboardView::bottomRow() const
{
    // The kana table fills its rows: its shift and delete keys come down here.
    const bool functionKeysHere = layout_->functionKeysInBottomRow && !numbers_;
    const double side = functionKeysHere ? 1.5 : 1.25;
    KeyboardRow row;
    auto add = [&row](KeyKind kind, double width, const QString &text = {}) {
        KeyboardKey key;
        key.kind = kind;
        key.width = width;
        key.text = text;
        row.push_back(key);
    };
    // The label names the page the key leads to, not the one shown.
    add(KeyKind::Pages, side, numbers_ ? layout_->lettersLabel : layout_->numbersLabel);
    if (globe_)
        add(KeyKind::Globe, side);
    if (functionKeysHere)
        add(KeyKind::Shift, 1.5, layout_->shiftLabel);
    // Width 0 makes the space bar take what the other keys leave.
    add(KeyKind::Space, 0, layout_->spaceLabel);
    if (traits_.keyboardType == TextInputTraits::KeyboardType::EmailAddress) {
        add(KeyKind::Character, 1, QStringLiteral("@"));
        add(KeyKind::Character, 1, QStringLiteral("."));
    }
    if (functionKeysHere)
        add(KeyKind::Delete, 1.5);
    add(KeyKind::Return, functionKeysHere ? 2 : 2.5, returnKeyTitle(traits_.returnKeyType));
    return row;
}

void KeyboardView::layoutSubviews() { place(); }

void KeyboardView::place()
{
    keys_.clear();
    const std::vector<KeyboardRow> rows = rowsShown();
    const QRectF area = bounds();
    if (rows.empty() || area.isEmpty()) {
        // No keys are left to point at, and updatePopup() would index the empty list with a stale
        // number.
        pressed_ = lit_ = -1;
        updatePopup();
        setNeedsDisplay();
        return;
    }
    const KeyboardSpacing spacing = keyboardSpacing(isPad());
    auto widthOf = [](const KeyboardRow &row) {
        double units = 0;
        for (const KeyboardKey &key : row)
            units += key.width;
        return units;
    };
    // In key units: the English letters page is 10 wide, so a phone 320 points across gets a pitch
    // of (320 - 6 + 6) / 10 = 32 and caps of 32 - 6 = 26.
    double widest = 0;
    for (const KeyboardRow &row : rows)
        widest = std::max(widest, widthOf(row));
    // A key of width 1 and the gap after it; a wider key takes that many and one gap less.
    const double pitch = (area.width() - 2 * spacing.side + spacing.gap) / widest;
    // At a phone height of 216 with four rows this is (216 - 6 - 2) / 4 = 52, of which a fifth,
    // 10.4, is gap.
    const double rowPitch = (area.height() - spacing.top - spacing.bottom) / double(rows.size());
    const double rowGap = rowPitch * spacing.rowGapShare;
    for (size_t r = 0; r < rows.size(); ++r) {
        const KeyboardRow &row = rows[r];
        // A row narrower than the widest stands in the middle, unless a key takes the rest.
        const double fixed = widthOf(row);
        const bool stretches = std::any_of(row.begin(), row.end(), [](const KeyboardKey &key) { return key.width == 0; });
        // With page, space and return keys the fixed part is 1.25 + 2.5 = 3.75, so the space bar
        // gets 6.25 units, or 200 points at a pitch of 32.
        const double rest = stretches ? std::max(0.0, widest - fixed) : 0;
        // Nine keys at a pitch of 32 start at (320 - 288) / 2 = 16; the cap begins half a gap
        // further in.
        double x = area.left() + (area.width() - (fixed + rest) * pitch) / 2;
        const double top = area.top() + spacing.top + double(r) * rowPitch;
        // Touch areas meet with no gaps, and the outer ones run to the view's edges. The "a" key,
        // with its cap at 19, also takes a touch at x 2.
        const double bandTop = r == 0 ? area.top() : top;
        const double bandBottom = r + 1 == rows.size() ? area.bottom() : top + rowPitch;
        for (size_t k = 0; k < row.size(); ++k) {
            const KeyboardKey &key = row[k];
            const double width = (key.width == 0 ? rest : key.width) * pitch;
            PlacedKey placed{key, QRectF(x + spacing.gap / 2, top + rowGap / 2, width - spacing.gap, rowPitch - rowGap), QRectF()};
            const double left = k == 0 ? area.left() : x;
            const double right = k + 1 == row.size() ? area.right() : x + width;
            placed.target = QRectF(QPointF(left, bandTop), QPointF(right, bandBottom));
            keys_.push_back(placed);
            x += width;
        }
    }
    // The same page placed again keeps its pressed and lit keys.
    if (pressed_ >= int(keys_.size()))
        pressed_ = -1;
    if (lit_ >= int(keys_.size()))
        lit_ = -1;
    // The caps may have moved or the pressed key gone, so the popup is set again from the new
    // list.
    updatePopup();
    setNeedsDisplay();
}

// For a character key this is also the text it types, so it changes with shift: the same key is
// "q", then "Q".
QString KeyboardView::nameOf(const KeyboardKey &key) const
{
    switch (key.kind) {
    case KeyKind::Character: return shifted_ && !key.shifted.isEmpty() ? key.shifted : key.text;
    case KeyKind::Shift: return QStringLiteral("shift");
    case KeyKind::Delete: return QStringLiteral("delete");
    case KeyKind::Pages: return QStringLiteral("pages");
    case KeyKind::Globe: return QStringLiteral("globe");
    case KeyKind::Space: return QStringLiteral("space");
    case KeyKind::Return: return QStringLiteral("return");
    case KeyKind::Blank: break;
    }
    return QString();
}

QString KeyboardView::labelOf(const KeyboardKey &key) const
{
    if (key.kind == KeyKind::Character) {
        const QString typed = nameOf(key);
        // A vowel mark alone has nothing to sit on: it is shown on a tatweel.
        if (typed.size() == 1 && typed[0].isMark())
            return QStringLiteral("ـ") + typed;
        return typed;
    }
    // On the numbers page this shows "#+=" while the digits are up and the digits' label while the
    // symbols are.
    if (key.kind == KeyKind::Shift)
        return shifted_ && !key.shifted.isEmpty() ? key.shifted : key.text;
    // Empty, as these are drawn as icons or not at all.
    if (key.kind == KeyKind::Delete || key.kind == KeyKind::Globe || key.kind == KeyKind::Blank)
        return QString();
    return key.text;
}

std::vector<KeyboardView::Cap> KeyboardView::caps() const
{
    std::vector<Cap> caps;
    for (const PlacedKey &placed : keys_)
        if (placed.key.kind != KeyKind::Blank)
            caps.push_back({nameOf(placed.key), labelOf(placed.key), placed.cap});
    return caps;
}

QRectF KeyboardView::keyFrame(const QString &name) const
{
    // Names follow the shift state: "Q" is found while shift is on and gives a null rectangle
    // otherwise.
    for (const PlacedKey &placed : keys_)
        if (placed.key.kind != KeyKind::Blank && nameOf(placed.key) == name)
            return placed.cap;
    return QRectF();
}

QString KeyboardView::highlightedKey() const
{
    // A finger on the screen goes before a key held on the computer.
    const int index = pressed_ >= 0 ? pressed_ : lit_;
    return index >= 0 ? nameOf(keys_[size_t(index)].key) : QString();
}

int KeyboardView::keyAt(const QPointF &point) const
{
    // Tests the touch areas, not the visible caps, so a touch between two keys still finds one.
    // Blank keys give -1 like a miss.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].target.contains(point))
            return keys_[i].key.kind == KeyKind::Blank ? -1 : int(i);
    return -1;
}

int KeyboardView::keyForComputerKey(const QKeyEvent &event) const
{
    auto find = [this](auto matches) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (matches(keys_[i].key))
                return int(i);
        return -1;
    };
    auto ofKind = [&find](KeyKind kind) { return find([kind](const KeyboardKey &key) { return key.kind == kind; }); };
    switch (event.key()) {
    case Qt::Key_Backspace: return ofKind(KeyKind::Delete);
    case Qt::Key_Return:
    case Qt::Key_Enter: return ofKind(KeyKind::Return);
    case Qt::Key_Shift: return ofKind(KeyKind::Shift);
    case Qt::Key_Space: return ofKind(KeyKind::Space);
    default: break;
    }
    const QString typed = event.text();
    auto character = [](const KeyboardKey &key) { return key.kind == KeyKind::Character; };
    // The key that types the same character, as shown, then with shift either way; else the key in
    // the same place (a Latin letter typed while the keys show another script).
    int index = typed.isEmpty() ? -1 : find([&](const KeyboardKey &key) { return character(key) && nameOf(key) == typed; });
    if (index < 0 && !typed.isEmpty())
        index = find([&](const KeyboardKey &key) { return character(key) && (key.text == typed || key.shifted == typed); });
    // "q" typed while the Korean letters show matches no jamo, but Qt::Key_Q is the place of ㅂ, so
    // that key lights.
    if (index < 0)
        index = find([&](const KeyboardKey &key) { return character(key) && key.computerKey != 0 && key.computerKey == event.key(); });
    return index;
}

void KeyboardView::computerKeyEvent(const QKeyEvent &event)
{
    // The editor may report changes that the on-screen keys cause; without this check they would
    // reset the composer in the middle of a syllable.
    if (typing_)
        return;
    // The computer typed into the input: whatever syllable was being composed is done.
    composer_.reset();
    const int index = keyForComputerKey(event);
    // A release puts out the light just for the key that is lit: press a, press s, release a, and
    // s stays lit. A press with no counterpart clears it.
    if (event.type() == QEvent::KeyPress)
        lit_ = index;
    else if (event.type() == QEvent::KeyRelease && index == lit_)
        lit_ = -1;
    setNeedsDisplay();
}

bool KeyboardView::showsPopup(int index) const
{
    // The index test has to come first, as -1 stands for no key and must not reach the list.
    return index >= 0 && !isPad() && !layout_->isNumberPad && keys_[size_t(index)].key.kind == KeyKind::Character;
}

void KeyboardView::press(int index)
{
    if (index == pressed_)
        return;
    pressed_ = index;
    updatePopup();
    setNeedsDisplay();
}

void KeyboardView::updatePopup()
{
    if (!showsPopup(pressed_)) {
        if (popup_)
            popup_->setHidden(true);
        return;
    }
    // Made at the first press that needs it, then hidden and reused.
    if (!popup_) {
        popup_ = new ShapeLayer;
        popup_->setFillColor(Qt::white);
        popup_->setShadowColor(Qt::black);
        popup_->setShadowOpacity(0.3);
        popup_->setShadowRadius(2.5);
        popup_->setShadowOffset(QSizeF(0, 1));
        popupLabel_ = new TextLayer;
        popupLabel_->setForegroundColor(Qt::black);
        popupLabel_->setAlignment(Qt::AlignCenter);
        popup_->addSublayer(popupLabel_);
        layer()->addSublayer(popup_);
    }
    const PlacedKey &placed = keys_[size_t(pressed_)];
    const QRectF cap = placed.cap;
    const double radius = keyboardSpacing(false).cornerRadius;
    // A cap about half as wide again, above the key and joined to it, kept on the screen.
    const double grow = std::min(cap.width() * 0.3, 12.0);
    // For a cap of 26 by 41.6 the head is 26 + 2 * 7.8 = 41.6 wide and 47.8 high, 12.5 above the
    // cap. Over the top row it rises past the view's own top, so it is held in sideways only.
    const double neck = cap.height() * 0.3;
    QRectF head(cap.left() - grow, cap.top() - neck - cap.height() * 1.15, cap.width() + 2 * grow, cap.height() * 1.15);
    // The head moves but the cap does not: for "q", with its cap at 3, the head would start at
    // -4.8 and is pushed to 1, and the flare slants to meet it.
    if (head.left() < bounds().left() + 1)
        head.moveLeft(bounds().left() + 1);
    if (head.right() > bounds().right() - 1)
        head.moveRight(bounds().right() - 1);
    QPainterPath outline;
    outline.addRoundedRect(head, radius * 1.5, radius * 1.5);
    QPainterPath stem;
    stem.addRoundedRect(cap, radius, radius);
    // Overlaps both the head and the cap by their corner radius, so no notches are left where the
    // rounded corners meet it.
    QPainterPath flare;
    flare.addPolygon(QPolygonF{head.bottomLeft() - QPointF(0, radius * 1.5), head.bottomRight() - QPointF(0, radius * 1.5),
                               cap.topRight() + QPointF(0, radius), cap.topLeft() + QPointF(0, radius)});
    flare.closeSubpath();
    // One merged outline, so fill and shadow show no seams between the three parts.
    outline = outline.united(flare).united(stem).simplified();
    const QRectF extent = outline.boundingRect();
    popup_->setFrame(extent);
    // The layer's frame is the outline's bounding box, so the path is shifted to start at that
    // box's corner.
    popup_->setPath(outline.translated(-extent.topLeft()));
    // The text layer centres the label's line; moved by what sets its ink in the middle instead.
    const QString label = labelOf(placed.key);
    // The size of the letter on the cap, made 1.45 times larger.
    const QFont font = Font::systemFontForText(label, std::min(cap.height() * 0.55, cap.width() * 0.72) * 1.45);
    const QFontMetricsF metrics(font);
    const QPointF lineCentred(head.center().x() - metrics.horizontalAdvance(label) / 2,
                              head.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    // The shift is the wanted label origin less the one plain line centring gives; taking off the
    // corner turns view coordinates into the popup's own.
    popupLabel_->setFrame(head.translated(keyLabelOrigin(font, label, head) - lineCentred - extent.topLeft()));
    popupLabel_->setFont(font);
    popupLabel_->setString(label);
    popup_->setHidden(false);
}

void KeyboardView::touchesBegan(Touch &touch) { press(keyAt(touch.locationInView(this))); }

// Sliding moves the mark to the key now under the finger; nothing is typed until it lifts.
void KeyboardView::touchesMoved(Touch &touch) { press(keyAt(touch.locationInView(this))); }

void KeyboardView::touchesEnded(Touch &touch)
{
    const int index = keyAt(touch.locationInView(this));
    // The mark and popup go before the key acts, as acting may place a different set of keys.
    press(-1);
    // The key passed on lives in keys_, which place() clears, so perform() has to read what it
    // needs from it before it changes the page or types.
    if (index >= 0)
        perform(keys_[size_t(index)].key);
}

void KeyboardView::touchesCancelled(Touch &) { press(-1); }

void KeyboardView::perform(const KeyboardKey &key)
{
    switch (key.kind) {
    case KeyKind::Character: {
        // Taken before shift is dropped below; afterwards the same key would give its unshifted
        // text.
        const QString typed = nameOf(key);
        // Shift holds for one letter; on the numbers page it shows the symbols until tapped again.
        if (shifted_ && !numbers_) {
            shifted_ = false;
            setNeedsDisplay();
        }
        type(typed);
        break;
    }
    case KeyKind::Shift:
        shifted_ = !shifted_;
        // Redrawing is enough: shift changes names and labels, not the places of the keys.
        setNeedsDisplay();
        break;
    case KeyKind::Delete: deleteBackward(); break;
    case KeyKind::Pages:
        numbers_ = !numbers_;
        shifted_ = false;
        // Both pages share one index range, so an old index would mark an unrelated key on the new
        // page.
        pressed_ = lit_ = -1;
        composer_.reset();
        place();
        break;
    // Comes back to setLayout() through the keyboard, which replaces the keys and clears the state
    // here.
    case KeyKind::Globe: Keyboard::shared().switchToNextLayout(); break;
    case KeyKind::Space: type(QStringLiteral(" ")); break;
    case KeyKind::Return: type(QStringLiteral("\n")); break;
    case KeyKind::Blank: break;
    }
}

// Runs an edit on the window's first responder, and does nothing when there is none. While it
// runs, typing_ makes computerKeyEvent() ignore what the edit sets off.
void KeyboardView::editResponder(const std::function<void(View &)> &edit)
{
    View *responder = window() ? window()->firstResponder() : nullptr;
    if (!responder)
        return;
    // The responder's changes while it runs are the keyboard's own typing.
    typing_ = true;
    // The edit runs code of the input that may take the keyboard down and delete this view; the
    // guard then must not write to typing_.
    const QPointer<KeyboardView> alive(this);
    const auto done = qScopeGuard([&] {
        if (alive)
            typing_ = false;
    });
    edit(*responder);
}

void KeyboardView::type(const QString &text)
{
    editResponder([&](View &input) { typeInto(input, text); });
}

void KeyboardView::typeInto(View &input, const QString &text)
{
    View *responder = &input;
    // Anything but a single jamo on a composing layout ends the syllable and goes in unchanged,
    // spaces and line breaks too.
    if (!layout_->composesHangul || text.size() != 1 || !HangulComposer::isJamo(text[0])) {
        composer_.reset();
        responder->insertText(text);
        return;
    }
    // Read before the composer takes the jamo, since it is the text expected before the cursor.
    // For 하 + ㄴ the input is asked to turn 하 into 한.
    const QString before = composer_.composing();
    HangulComposer::Edit edit = composer_.type(text[0]);
    if (edit.replaced > 0 && responder->replaceTextBeforeCursor(before, edit.text))
        return;
    if (edit.replaced > 0) {
        // The syllable is no longer before the cursor (the learner moved it, the input refused a
        // change): the jamo starts one of its own.
        composer_.reset();
        // After the reset the edit replaces nothing, so the jamo can simply be inserted below.
        edit = composer_.type(text[0]);
    }
    // Reached for the first jamo of a syllable and for one that did not fit the last.
    responder->insertText(edit.text);
}

void KeyboardView::deleteBackward()
{
    editResponder([this](View &responder) {
        const QString before = composer_.composing();
        // Takes one jamo off, 한 to 하. With nothing composed, or when the input does not make the
        // replacement, the composer is cleared and an ordinary delete follows.
        if (const auto edit = composer_.deleteBackward(); edit && responder.replaceTextBeforeCursor(before, edit->text))
            return;
        composer_.reset();
        responder.deleteBackward();
    });
}

void KeyboardView::draw(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, kKeyboardBackground);
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), kKeyboardHairline);
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < keys_.size(); ++i)
        drawKey(painter, int(i));
}

void KeyboardView::drawKey(QPainter &painter, int index) const
{
    const PlacedKey &placed = keys_[size_t(index)];
    const KeyboardKey &key = placed.key;
    if (key.kind == KeyKind::Blank)
        return;
    const KeyboardSpacing spacing = keyboardSpacing(isPad());
    const bool prominent = key.kind == KeyKind::Return && isProminentReturn(traits_.returnKeyType);
    // Shift on the letters page lights while it holds; on the numbers page it only names the page.
    const bool shiftOn = key.kind == KeyKind::Shift && shifted_ && !numbers_;
    // A key with a popup keeps its colour under a finger, as the popup shows the press; one lit
    // from the computer's keyboard has no popup and changes colour.
    const bool highlighted = index == lit_ || (index == pressed_ && !showsPopup(index));
    QColor fill = isLightKey(key) || shiftOn ? QColor(Qt::white) : prominent ? kProminentReturnKey : kFunctionKeyCap;
    // Light keys turn grey and the others white, the blue return key included.
    if (highlighted)
        fill = isLightKey(key) ? kFunctionKeyCap : QColor(Qt::white);
    const QRectF cap = placed.cap;
    painter.setPen(Qt::NoPen);
    // A soft shadow: a darker cap a point lower, fading out at its edge.
    painter.setBrush(QColor(kKeyCapShadow.red(), kKeyCapShadow.green(), kKeyCapShadow.blue(), 90));
    painter.drawRoundedRect(cap.adjusted(-0.5, 0, 0.5, 1.5), spacing.cornerRadius + 0.5, spacing.cornerRadius + 0.5);
    painter.setBrush(kKeyCapShadow);
    painter.drawRoundedRect(cap.translated(0, 1), spacing.cornerRadius, spacing.cornerRadius);
    painter.setBrush(fill);
    painter.drawRoundedRect(cap, spacing.cornerRadius, spacing.cornerRadius);

    const double iconSize = std::min(cap.height(), cap.width()) * 0.5;
    const QString label = labelOf(key);
    // The kana layout gives its shift key a label, and so does the numbers page; those go on to be
    // drawn as text.
    if (key.kind == KeyKind::Shift && label.isEmpty()) {
        drawShiftArrow(painter, cap, iconSize, shiftOn);
        return;
    }
    if (key.kind == KeyKind::Delete) {
        drawDeleteSymbol(painter, cap, iconSize);
        return;
    }
    if (key.kind == KeyKind::Globe) {
        drawGlobe(painter, cap, iconSize);
        return;
    }
    const bool character = key.kind == KeyKind::Character;
    // Characters scale with the cap, limited by its narrower measure: a cap of 26 by 41.6 gives
    // min(22.9, 18.7) = 18.7.
    const double size = character ? std::min(cap.height() * 0.55, cap.width() * 0.72) : spacing.functionFontSize;
    // Leaves 3 points free on either side of the label.
    const QFont font = keyLabelFont(label, size, cap.width() - 6);
    painter.setFont(font);
    // White goes with the blue cap; while highlighted that cap is white, so the label has to turn
    // black.
    painter.setPen(prominent && !highlighted ? QColor(Qt::white) : QColor(Qt::black));
    painter.drawText(keyLabelOrigin(font, label, cap), label);
}

} // namespace kit
