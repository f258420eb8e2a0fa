/*
 * Wraps a Qt line editor and keeps it in step with the field's own state. Setters store a value
 * and push it on through applyStyle (look and input hints) or arrange (geometry and visibility).
 * The user's edits come back through userEdited, which compares the editor's text with accepted_,
 * asks the delegate, and then either restores the old text or announces the new one. Gaining or
 * losing first responder switches editing_, Qt's focus and the keyboard together, and the event
 * filter turns a focus change that starts in the editor into the same path. Code that changes the
 * text itself must update accepted_ too, since the next edit is measured against it.
 */
#include "kit/text/TextField.h"

#include "kit/text/Font.h"
#include "kit/text/InputMethodCommit.h"
#include "kit/text/Keyboard.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/text/TextFrame.h"
#include "kit/gestures/Touch.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace kit {

namespace {
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

// The grey circled cross that empties the field.
class ClearButton : public View
{
public:
    explicit ClearButton(TextField *field) : View(QRectF(0, 0, kClearButtonSize, kClearButtonSize)), field_(field) {}
    void draw(QPainter &painter, const QRectF &rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xb4, 0xb4, 0xba));
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = rect.adjusted(6.5, 6.5, -6.5, -6.5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
    void touchesEnded(Touch &) override { field_->clearButtonTapped(); }

private:
    TextField *field_;
};

// Writes all four channels as integers from 0 to 255, so opaque black becomes rgba(0,0,0,255).
QString colourCss(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
} // namespace

TextField::TextField(const QRectF &frame) : Control(frame), edit_(new QLineEdit), proxy_(new QGraphicsProxyWidget(layer()->graphicsItem()))
{
    font_ = Font::systemFont(17);
    setBackgroundColor(Qt::transparent);
    edit_->setFrame(false);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->setContentsMargins(0, 0, 0, 0);
    // An explicit minimum replaces the editor's own size hint, which would otherwise keep the
    // proxy from shrinking to a small field or to the 1 by 1 fallback in arrange.
    edit_->setMinimumSize(1, 1);
    edit_->setAttribute(Qt::WA_InputMethodEnabled);
    // The proxy takes ownership of the editor, so the field never deletes edit_ itself.
    proxy_->setWidget(edit_);
    // Above the field's own subviews: the editor is what a tap in the text area reaches.
    proxy_->setZValue(1e12);
    // textEdited reports only the user's changes. setText and clear on the editor do not raise it,
    // which is why code can change the text without a delegate question.
    connect(edit_, &QLineEdit::textEdited, this, &TextField::userEdited);
    connect(edit_, &QLineEdit::returnPressed, this, &TextField::returnPressed);
    edit_->installEventFilter(this);
    // Must exist before arrange runs, which uses the clear button without a null check.
    clearButton_ = new ClearButton(this);
    clearButton_->setHidden(true);
    addSubview(clearButton_);
    applyStyle();
    arrange();
}

// The editor is not deleted here, so it is detached first: a late focus event or signal must not
// reach a field that is partly destroyed. A field that goes away while editing also takes the
// keyboard with it.
TextField::~TextField()
{
    edit_->removeEventFilter(this);
    edit_->disconnect(this);
    if (editing_)
        Keyboard::shared().hide();
}

QString TextField::text() const { return edit_->text(); }

void TextField::setText(const QString &text)
{
    // The next user edit is compared with this text. Left at the old value, it would make the
    // delegate see a range that mixes this change with the user's.
    accepted_ = text;
    edit_->setText(text);
    // The clear button depends on whether there is text, and the text area on the clear button.
    arrange();
}

void TextField::setPlaceholder(const QString &text) { setAttributedPlaceholder(AttributedString(text)); }

void TextField::setAttributedPlaceholder(const AttributedString &text)
{
    placeholder_ = text;
    setNeedsDisplay();
}

void TextField::setFont(const QFont &font)
{
    font_ = font;
    applyStyle();
}

void TextField::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    applyStyle();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    applyStyle();
}

// Disabling ends editing the usual way, delegate question included. applyStyle then makes the
// editor read-only and lightens the text colour.
void TextField::stateDidChange()
{
    if (!isEnabled() && isFirstResponder())
        resignFirstResponder();
    applyStyle();
}

void TextField::setKeyboardType(TextInputTraits::KeyboardType type)
{
    traits_.keyboardType = type;
    applyStyle();
}

// Only stored: the keyboard receives the traits in becomeFirstResponder, and the editor's look
// does not depend on this one.
void TextField::setReturnKeyType(TextInputTraits::ReturnKeyType type) { traits_.returnKeyType = type; }

void TextField::setAutocapitalizationType(TextInputTraits::AutocapitalizationType type)
{
    traits_.autocapitalizationType = type;
    applyStyle();
}

void TextField::setAutocorrectionType(TextInputTraits::AutocorrectionType type)
{
    traits_.autocorrectionType = type;
    applyStyle();
}

void TextField::setSecureTextEntry(bool secure)
{
    traits_.secureTextEntry = secure;
    applyStyle();
}

void TextField::setClearButtonMode(ViewMode mode)
{
    clearMode_ = mode;
    arrange();
}

void TextField::setLeftView(View *view)
{
    // Setting the same view again must stop here, or the code below would delete the view it is
    // about to install.
    if (leftView_ == view)
        return;
    if (leftView_) {
        leftView_->removeFromSuperview();
        delete leftView_;
    }
    leftView_ = view;
    if (view)
        addSubview(view);
    arrange();
}

void TextField::setLeftViewMode(ViewMode mode)
{
    leftMode_ = mode;
    arrange();
}

void TextField::setRightView(View *view)
{
    if (rightView_ == view)
        return;
    if (rightView_) {
        rightView_->removeFromSuperview();
        delete rightView_;
    }
    rightView_ = view;
    if (view)
        addSubview(view);
    arrange();
}

void TextField::setRightViewMode(ViewMode mode)
{
    rightMode_ = mode;
    arrange();
}

// Pushes the whole style to the editor each time instead of the one changed value, so setters can
// run in any order and a change of enabled state needs no special case.
void TextField::applyStyle()
{
    edit_->setFont(font_);
    // The field's background shows through; the editor draws only text, selection and cursor.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(colourCss(isEnabled() ? textColor_ : textColor_.lighter(160))));
    // The editor is given only left, right or centre: Natural follows the writing direction, and
    // Justified is treated like Natural.
    TextAlignment a = alignment_;
    if (a == TextAlignment::Natural || a == TextAlignment::Justified)
        a = isRightToLeft() ? TextAlignment::Right : TextAlignment::Left;
    // AlignAbsolute stops Qt from mirroring a side that is already resolved. Without it, Natural
    // in a right-to-left field would become Right here and be flipped back to the left.
    edit_->setAlignment((a == TextAlignment::Center ? Qt::AlignHCenter : a == TextAlignment::Right ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)) | Qt::AlignVCenter);
    edit_->setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    edit_->setEchoMode(traits_.secureTextEntry ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setInputMethodHints(traits_.hints());
    edit_->setReadOnly(!isEnabled());
    setNeedsDisplay();
}

bool TextField::shows(ViewMode mode) const
{
    switch (mode) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return editing_;
    case ViewMode::UnlessEditing: return !editing_;
    case ViewMode::Always: return true;
    }
    return false;
}

// Keeps the view's own size and centres it vertically: a view 20 high in a field 44 high starts at
// 12.
QRectF TextField::leftViewRectForBounds(const QRectF &bounds) const
{
    if (!leftView_)
        return QRectF();
    const QSizeF s = leftView_->frame().size();
    return QRectF(bounds.left(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

QRectF TextField::rightViewRectForBounds(const QRectF &bounds) const
{
    if (!rightView_)
        return QRectF();
    const QSizeF s = rightView_->frame().size();
    return QRectF(bounds.right() - s.width(), bounds.top() + (bounds.height() - s.height()) / 2, s.width(), s.height());
}

// Sits left of a visible right view. In a field 200 by 44 the button's left edge is at 200 - 5 -
// 19 = 176 and its top at 12.5; a right view 30 wide moves the left edge to 146.
QRectF TextField::clearButtonRectForBounds(const QRectF &bounds) const
{
    double right = bounds.right() - kClearButtonMargin;
    if (rightView_ && shows(rightMode_))
        right -= rightViewRectForBounds(bounds).width();
    return QRectF(right - kClearButtonSize, bounds.top() + (bounds.height() - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize);
}

// Takes away the side views that show, then the clear button. The button already lies left of the
// right view, so its edge replaces that view's: with the button at 176 the text ends at 171. In a
// very narrow field the result can have no width, which arrange handles.
QRectF TextField::textRectForBounds(const QRectF &bounds) const
{
    QRectF r = bounds;
    if (leftView_ && shows(leftMode_))
        r.setLeft(leftViewRectForBounds(bounds).right());
    if (rightView_ && shows(rightMode_))
        r.setRight(rightViewRectForBounds(bounds).left());
    if (shows(clearMode_) && !text().isEmpty())
        r.setRight(clearButtonRectForBounds(bounds).left() - kClearButtonMargin);
    return r;
}

QRectF TextField::editingRectForBounds(const QRectF &bounds) const { return textRectForBounds(bounds); }
QRectF TextField::placeholderRectForBounds(const QRectF &bounds) const { return textRectForBounds(bounds); }

// Has to run after any change to the text, editing_, a view mode or a side view, because
// visibility and the rects depend on all of them.
void TextField::arrange()
{
    const QRectF b = bounds();
    if (leftView_) {
        leftView_->setHidden(!shows(leftMode_));
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightMode_));
        rightView_->setFrame(rightViewRectForBounds(b));
    }
    clearButton_->setHidden(!(shows(clearMode_) && !text().isEmpty()));
    clearButton_->setFrame(clearButtonRectForBounds(b));
    const QRectF editor = editing_ ? editingRectForBounds(b) : textRectForBounds(b);
    // A rect without positive width and height becomes a 1 by 1 spot at the corner, so the proxy
    // still gets a valid geometry.
    proxy_->setGeometry(editor.isValid() ? editor : QRectF(b.topLeft(), QSizeF(1, 1)));
    setNeedsDisplay();
}

void TextField::layoutSubviews() { arrange(); }

void TextField::draw(QPainter &painter, const QRectF &)
{
    // Only the placeholder is painted here; the editor paints the text. Composed characters are
    // not part of text() yet, hence the separate flag.
    if (!text().isEmpty() || placeholder_.isEmpty() || composing_)
        return;
    TextStyle style;
    style.font = font_;
    style.color = QColor(0xb4, 0xb4, 0xba);
    style.alignment = alignment_;
    style.rightToLeft = isRightToLeft();
    const QRectF rect = placeholderRectForBounds(bounds());
    TextFrame frame(placeholder_, style, rect.size());
    frame.draw(painter, QPointF(rect.left(), rect.top() + (rect.height() - frame.size().height()) / 2));
}

void TextField::touchesEnded(Touch &touch)
{
    Control::touchesEnded(touch);
    if (isEnabled() && !isFirstResponder())
        becomeFirstResponder();
}

// Everything that can refuse comes first, so a refusal leaves editing_, the focus and the keyboard
// as they were. The delegate and the targets are told last, when the field is fully in its editing
// state.
bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!window() || !canBecomeFirstResponder())
        return false;
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(*this))
        return false;
    if (!View::becomeFirstResponder())
        return false;
    // Set before the text is cleared and laid out, so that views shown while editing appear at
    // once.
    editing_ = true;
    // Clearing goes through setText, so it sends no EditingChanged. Without a delegate the answer
    // counts as yes.
    if (clearsOnBegin_ && !text().isEmpty() && (!delegate_ || delegate_->textFieldShouldClear(*this)))
        setText(QString());
    // The editor's FocusIn event passes through eventFilter, which ignores it because the field is
    // first responder by now.
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->setCursorPosition(int(edit_->text().size()));
    arrange();
    Keyboard::shared().show(window(), traits_);
    if (delegate_)
        delegate_->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(EditingDidBegin);
    return true;
}

// Succeeds at once when the field is not first responder. Otherwise the delegate may refuse before
// anything changes; after that editing_ drops before arrange, so that the views for each mode
// switch over.
bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (delegate_ && !delegate_->textFieldShouldEndEditing(*this))
        return false;
    View::resignFirstResponder();
    editing_ = false;
    // A selection left in place would stay highlighted in a field that is no longer edited.
    edit_->deselect();
    edit_->clearFocus();
    arrange();
    Keyboard::shared().hide();
    if (delegate_)
        delegate_->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(EditingDidEnd);
    return true;
}

void TextField::insertText(const QString &text)
{
    // A field of one line has no line breaks: the return key is what types one.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The return key may end editing, and the rest is then dropped, hence the check both here and
    // after the key. "ab\ncd" types "ab" and presses return; "cd" follows only if the field is
    // still first responder.
    for (qsizetype i = 0; i < lines.size() && isFirstResponder(); ++i) {
        if (i > 0)
            pressKey(edit_, Qt::Key_Return);
        if (isFirstResponder())
            commitAsTyped(edit_, lines[i]);
    }
}

void TextField::deleteBackward()
{
    if (isFirstResponder())
        pressKey(edit_, Qt::Key_Backspace);
}

// Replaces `old` only if it stands directly before the cursor and nothing is selected. With "teh
// cat" and the cursor at 3, replacing "teh" by "the" gives start 0.
bool TextField::replaceTextBeforeCursor(const QString &old, const QString &text)
{
    if (!isFirstResponder() || edit_->hasSelectedText())
        return false;
    const QString before = edit_->text();
    const int cursor = edit_->cursorPosition();
    const qsizetype start = cursor - old.size();
    if (start < 0 || QStringView(before).mid(start, old.size()) != old)
        return false;
    commitReplacing(edit_, int(old.size()), text);
    // The delegate can refuse or alter the edit, so success is judged by the resulting text: here
    // "the" followed by " cat".
    return edit_->text() == before.left(start) + text + before.mid(cursor);
}

// The editor reports only the new text, so the edit is worked out as the part between the common
// prefix and suffix. "hello" to "help" gives location 3, length 2 and replacement "p".
void TextField::userEdited(const QString &now)
{
    const QString before = accepted_;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), now.size());
    while (prefix < shorter && before[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Limiting the suffix to what the prefix left keeps the two from overlapping: "aa" to "aaa"
    // has prefix 2 and suffix 0, an insertion at 2 and not a negative length.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const int location = int(prefix);
    const int length = int(before.size() - prefix - suffix);
    const QString replacement = now.mid(prefix, now.size() - prefix - suffix);
    if (delegate_ && !delegate_->shouldChangeCharactersInRange(*this, location, length, replacement)) {
        // Setting the text would raise the editor's textChanged, so its signals stay blocked while
        // the old text returns. The cursor goes to the end of the range that was to be replaced.
        const QSignalBlocker block(edit_);
        edit_->setText(before);
        edit_->setCursorPosition(location + length);
        return;
    }
    // Stored before anyone is told. A target that answers with setText stores its own text here,
    // and assigning afterwards would overwrite it.
    accepted_ = now;
    arrange();
    sendActionsForControlEvents(EditingChanged);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

void TextField::returnPressed()
{
    if (delegate_ && !delegate_->textFieldShouldReturn(*this))
        return;
    // Sent while the field is still editing; resignFirstResponder then sends EditingDidEnd, unless
    // the delegate keeps the field active.
    sendActionsForControlEvents(EditingDidEndOnExit);
    resignFirstResponder();
}

// Asks the delegate twice: whether the field may be cleared, and whether the whole range may be
// replaced by nothing, as for any other edit. Since clearing the editor does not reach userEdited,
// the accepted text, layout and notices are handled here.
void TextField::clearButtonTapped()
{
    if (text().isEmpty() || (delegate_ && !delegate_->textFieldShouldClear(*this)))
        return;
    if (delegate_ && !delegate_->shouldChangeCharactersInRange(*this, 0, int(text().size()), QString()))
        return;
    accepted_.clear();
    edit_->clear();
    arrange();
    sendActionsForControlEvents(EditingChanged);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

// Watches the editor's events on their way: key presses and releases go to the keyboard model
// while the field is first responder, and composing and focus update the field.
bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isFirstResponder())
        Keyboard::shared().computerKeyEvent(*static_cast<QKeyEvent *>(event));
    if (watched == edit_ && event->type() == QEvent::InputMethod) {
        // Text being composed (a dead key, an input method's candidates) hides the placeholder.
        composing_ = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        setNeedsDisplay();
    }
    // A click straight into the editor (desktop mouse) starts editing like a tap on the field.
    if (watched == edit_ && event->type() == QEvent::FocusIn && !isFirstResponder()) {
        // If editing may not begin, the editor must not keep the focus, or the user could type
        // into a field that is not editing.
        if (!becomeFirstResponder())
            edit_->clearFocus();
    }
    return Control::eventFilter(watched, event);
}

} // namespace kit
