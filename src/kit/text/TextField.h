#pragma once

#include "kit/text/AttributedString.h"
#include "kit/text/TextInputTraits.h"
#include "kit/controls/Control.h"

#include <QPointer>

class QGraphicsProxyWidget;
class QLineEdit;

namespace kit {

class TextField;

// Lets the app allow or refuse each step of editing a text field (every answer defaults to yes).
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField &) { return true; }
    virtual void textFieldDidBeginEditing(TextField &) {}
    // `location`/`length` are the UTF-16 range replaced in the current text by `replacement`.
    virtual bool shouldChangeCharactersInRange(TextField &, int /*location*/, int /*length*/, const QString & /*replacement*/) { return true; }
    virtual bool textFieldShouldClear(TextField &) { return true; }
    virtual bool textFieldShouldReturn(TextField &) { return true; }
    virtual bool textFieldShouldEndEditing(TextField &) { return true; }
    virtual void textFieldDidEndEditing(TextField &) {}
};

// A one-line text input: a Qt line editor embedded in the view (so input methods, dead keys and
// the clipboard work as on the desktop) with the phone's delegate, placeholder, clear button,
// side views, rect hooks and keyboard model around it. Editing sends the control's editing events
// (EditingDidBegin, EditingChanged, EditingDidEnd, EditingDidEndOnExit) to its targets.
class TextField : public Control
{
    Q_OBJECT
public:
    // When the clear button and the side views show.
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    // Posted (sender: the field) after the user changed the text.
    static inline const QString TextDidChangeNotification = QStringLiteral("TextFieldTextDidChangeNotification");

    explicit TextField(const QRectF &frame = QRectF());
    ~TextField() override;

    QString text() const;
    // Sets the text as code does: no delegate question, no editing event.
    void setText(const QString &text);
    QString placeholder() const { return placeholder_.string(); }
    void setPlaceholder(const QString &text);
    const AttributedString &attributedPlaceholder() const { return placeholder_; }
    void setAttributedPlaceholder(const AttributedString &text);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);

    const TextInputTraits &traits() const { return traits_; }
    void setKeyboardType(TextInputTraits::KeyboardType type);
    void setReturnKeyType(TextInputTraits::ReturnKeyType type);
    void setAutocapitalizationType(TextInputTraits::AutocapitalizationType type);
    void setAutocorrectionType(TextInputTraits::AutocorrectionType type);
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setSecureTextEntry(bool secure);

    ViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBegin_ = clears; }
    // The field takes the views (nullptr removes and deletes the old one).
    View *leftView() const { return leftView_; }
    void setLeftView(View *view);
    ViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(ViewMode mode);
    View *rightView() const { return rightView_; }
    void setRightView(View *view);
    ViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(ViewMode mode);

    // Not owned; must outlive the field or be cleared.
    TextFieldDelegate *delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate *delegate) { delegate_ = delegate; }

    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Typed text: each character goes to the editor as an input method commits it, so it passes
    // the delegate like a key press; a line break presses the return key.
    void insertText(const QString &text) override;
    void deleteBackward() override;
    bool replaceTextBeforeCursor(const QString &old, const QString &text) override;
    // The user tapped the clear button.
    void clearButtonTapped();

    // Layout hooks, in the field's coordinates.
    virtual QRectF textRectForBounds(const QRectF &bounds) const;
    virtual QRectF editingRectForBounds(const QRectF &bounds) const;
    virtual QRectF placeholderRectForBounds(const QRectF &bounds) const;
    virtual QRectF clearButtonRectForBounds(const QRectF &bounds) const;
    virtual QRectF leftViewRectForBounds(const QRectF &bounds) const;
    virtual QRectF rightViewRectForBounds(const QRectF &bounds) const;

    void layoutSubviews() override;
    void draw(QPainter &painter, const QRectF &rect) override;
    // Draws its text from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }
    void touchesEnded(Touch &touch) override;

    // The embedded editor (tests and input-method plumbing).
    QLineEdit *lineEdit() const { return edit_; }
    View *clearButton() const { return clearButton_; }

protected:
    void stateDidChange() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool shows(ViewMode mode) const;
    void userEdited(const QString &now);
    void returnPressed();
    void applyStyle();
    void arrange();

    QLineEdit *edit_;
    QGraphicsProxyWidget *proxy_;
    QString accepted_; // the text the delegate last agreed to
    AttributedString placeholder_;
    QFont font_;
    QColor textColor_{Qt::black};
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editing_ = false;
    bool clearsOnBegin_ = false;
    bool composing_ = false;
    TextInputTraits traits_;
    ViewMode clearMode_ = ViewMode::Never;
    ViewMode leftMode_ = ViewMode::Never;
    ViewMode rightMode_ = ViewMode::Never;
    View *leftView_ = nullptr;
    View *rightView_ = nullptr;
    View *clearButton_ = nullptr;
    TextFieldDelegate *delegate_ = nullptr;
};

} // namespace kit
