/*
 * Edits multi-line text in a graphics scene by hosting a QTextEdit in a proxy widget, and asks the
 * delegate about each user change after the editor has already made it. The editor's textChanged
 * signal leads to userChanged, which compares the new text with accepted_, the last agreed text,
 * and keeps the change or puts the old text back. settingText_ silences that path while code
 * writes the text. becomeFirstResponder and resignFirstResponder keep editor focus, the shared
 * keyboard and editing_ in step. Most setters store a value and rerun applyStyle.
 */
#include "kit/text/TextView.h"

#include "kit/text/Font.h"
#include "kit/text/InputMethodCommit.h"
#include "kit/text/Keyboard.h"
#include "kit/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QTextEdit>

namespace kit {

TextView::TextView(const QRectF &frame) : View(frame), edit_(new QTextEdit), proxy_(new QGraphicsProxyWidget(layer()->graphicsItem()))
{
    font_ = Font::systemFont(17);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setAcceptRichText(false);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setMinimumSize(1, 1);
    // Qt gives documents a margin of their own; at 0, the inset applied in layoutSubviews alone
    // decides where the text starts.
    edit_->document()->setDocumentMargin(0);
    proxy_->setWidget(edit_);
    proxy_->setZValue(1e12);
    connect(edit_, &QTextEdit::textChanged, this, &TextView::userChanged);
    edit_->installEventFilter(this);
    // The viewport is a widget of its own with its own events, so both it and the editor are
    // watched.
    edit_->viewport()->installEventFilter(this);
    applyStyle();
    layoutSubviews();
}

TextView::~TextView()
{
    // Unhooks the editor first, so that a late event or textChanged cannot reach a TextView whose
    // members are already destroyed.
    edit_->removeEventFilter(this);
    edit_->viewport()->removeEventFilter(this);
    edit_->disconnect(this);
    // The keyboard is shared between inputs, so it is hidden only if this view was editing.
    if (editing_)
        Keyboard::shared().hide();
}

QString TextView::text() const { return askingDelegate_ ? accepted_ : edit_->toPlainText(); }

void TextView::setText(const QString &text)
{
    settingText_ = true;
    edit_->setPlainText(text);
    settingText_ = false;
    // Read back rather than copied from `text`: the editor may normalise line breaks, and
    // userChanged compares with what toPlainText returns.
    accepted_ = edit_->toPlainText();
}

void TextView::setFont(const QFont &font)
{
    font_ = font;
    applyStyle();
}

void TextView::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    applyStyle();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    applyStyle();
}

void TextView::setEditable(bool editable)
{
    editable_ = editable;
    if (!editable && isFirstResponder())
        resignFirstResponder();
    applyStyle();
}

void TextView::setTextContainerInset(const QMarginsF &inset)
{
    inset_ = inset;
    layoutSubviews();
}

void TextView::setKeyboardType(TextInputTraits::KeyboardType type)
{
    traits_.keyboardType = type;
    applyStyle();
}

void TextView::setAutocapitalizationType(TextInputTraits::AutocapitalizationType type)
{
    traits_.autocapitalizationType = type;
    applyStyle();
}

void TextView::setAutocorrectionType(TextInputTraits::AutocorrectionType type)
{
    traits_.autocorrectionType = type;
    applyStyle();
}

// Pushes font, colour, alignment, input hints and the read-only state together, so a setter need
// not know which calls its value affects. The return key type is not part of the hints, so its
// setter skips this.
void TextView::applyStyle()
{
    edit_->setFont(font_);
    edit_->document()->setDefaultFont(font_);
    const QColor c = textColor_;
    edit_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: rgba(%1,%2,%3,%4); }")
                             .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
    edit_->viewport()->setAutoFillBackground(false);
    QTextOption option = edit_->document()->defaultTextOption();
    // AlignAbsolute stops Qt from swapping left and right in right-to-left text; only Natural
    // follows the view's direction.
    Qt::Alignment a = Qt::AlignLeft | Qt::AlignAbsolute;
    switch (alignment_) {
    case TextAlignment::Left: break;
    case TextAlignment::Right: a = Qt::AlignRight | Qt::AlignAbsolute; break;
    case TextAlignment::Center: a = Qt::AlignHCenter; break;
    case TextAlignment::Justified: a = Qt::AlignJustify; break;
    case TextAlignment::Natural: a = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute; break;
    }
    option.setAlignment(a);
    edit_->document()->setDefaultTextOption(option);
    edit_->setInputMethodHints(traits_.hints());
    edit_->setReadOnly(!editable_);
}

void TextView::layoutSubviews()
{
    // A view 10 high with the default insets of 8 above and below leaves a height of -6, which is
    // not valid, so the editor falls back to 1 by 1.
    const QRectF inner = bounds().marginsRemoved(inset_);
    proxy_->setGeometry(inner.isValid() ? inner : QRectF(bounds().topLeft(), QSizeF(1, 1)));
}

void TextView::touchesEnded(Touch &)
{
    if (editable_ && !isFirstResponder())
        becomeFirstResponder();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!window() || !canBecomeFirstResponder())
        return false;
    if (delegate_ && !delegate_->textViewShouldBeginEditing(*this))
        return false;
    if (!View::becomeFirstResponder())
        return false;
    editing_ = true;
    // Comes after View::becomeFirstResponder, so the FocusIn it causes finds the view already
    // first responder in eventFilter and starts no second round.
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->moveCursor(QTextCursor::End);
    Keyboard::shared().show(window(), traits_);
    if (delegate_)
        delegate_->textViewDidBeginEditing(*this);
    return true;
}

// True also when there was nothing to resign; false means the delegate refused, and the editor
// then keeps its focus and keyboard.
bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (delegate_ && !delegate_->textViewShouldEndEditing(*this))
        return false;
    View::resignFirstResponder();
    editing_ = false;
    edit_->clearFocus();
    Keyboard::shared().hide();
    if (delegate_)
        delegate_->textViewDidEndEditing(*this);
    return true;
}

void TextView::insertText(const QString &text)
{
    if (!isFirstResponder())
        return;
    // Goes in as input, not through setText, so that userChanged runs and the delegate is asked.
    commitAsTyped(edit_, text);
}

void TextView::deleteBackward()
{
    if (isFirstResponder())
        pressKey(edit_, Qt::Key_Backspace);
}

bool TextView::replaceTextBeforeCursor(const QString &old, const QString &text)
{
    if (!isFirstResponder() || edit_->textCursor().hasSelection())
        return false;
    const QString before = edit_->toPlainText();
    const int cursor = edit_->textCursor().position();
    const qsizetype start = cursor - old.size();
    if (start < 0 || QStringView(before).mid(start, old.size()) != old)
        return false;
    commitReplacing(edit_, int(old.size()), text);
    // Comparing the outcome catches a refusal, because userChanged then restores the old text.
    // With "a teh", the cursor at 5 and `old` "teh", start is 2 and the expected text is "a "
    // followed by `text`.
    return edit_->toPlainText() == before.left(start) + text + before.mid(cursor);
}

void TextView::userChanged()
{
    if (settingText_)
        return;
    const QString now = edit_->toPlainText();
    const QString before = accepted_;
    if (now == before)
        return; // a format-only change
    // Trims the common start and end to find what changed: from "hello" to "help" the prefix is 3
    // and the suffix 0, so the delegate is asked about location 3, length 2 and replacement "p".
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), now.size());
    while (prefix < shorter && before[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps the suffix from overlapping the prefix: from "aa" to "aaa" the prefix takes
    // both letters, which leaves an insertion of "a" at 2.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const int location = int(prefix);
    const int length = int(before.size() - prefix - suffix);
    // While the delegate decides, the text is still the one before the change, as on the phone.
    askingDelegate_ = true;
    const bool allowed = !delegate_ || delegate_->shouldChangeTextInRange(*this, location, length, now.mid(prefix, now.size() - prefix - suffix));
    askingDelegate_ = false;
    if (!allowed) {
        // A delegate that set a text of its own while refusing keeps it, as on the phone.
        if (edit_->toPlainText() != now)
            return;
        settingText_ = true;
        edit_->setPlainText(before);
        QTextCursor cursor = edit_->textCursor();
        // setPlainText sends the cursor to the start, so it is put back behind the range that
        // would have been replaced.
        cursor.setPosition(location + length);
        edit_->setTextCursor(cursor);
        settingText_ = false;
        return;
    }
    // Updated before anyone is told, so an edit made from within a notice is compared with this
    // text.
    accepted_ = now;
    if (delegate_)
        delegate_->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edit_ || watched == edit_->viewport()) && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isFirstResponder())
        Keyboard::shared().computerKeyEvent(*static_cast<QKeyEvent *>(event));
    // Focus can reach the editor directly, by a click for example. It must still pass
    // becomeFirstResponder and the delegate's question, and is given up again on refusal.
    if ((watched == edit_ || watched == edit_->viewport()) && event->type() == QEvent::FocusIn && !isFirstResponder()) {
        if (!becomeFirstResponder())
            edit_->clearFocus();
    }
    return View::eventFilter(watched, event);
}

} // namespace kit
