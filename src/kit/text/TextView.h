#pragma once

#include "kit/text/AttributedString.h"
#include "kit/text/TextInputTraits.h"
#include "kit/views/View.h"

#include <QMarginsF>

class QGraphicsProxyWidget;
class QTextEdit;

namespace kit {

class TextView;

// Lets the app allow or refuse each step of editing a text view (every answer defaults to yes).
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView &) { return true; }
    virtual void textViewDidBeginEditing(TextView &) {}
    // `location`/`length` are the UTF-16 range replaced in the current text by `replacement`.
    virtual bool shouldChangeTextInRange(TextView &, int /*location*/, int /*length*/, const QString & /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView &) {}
    virtual bool textViewShouldEndEditing(TextView &) { return true; }
    virtual void textViewDidEndEditing(TextView &) {}
};

// A multi-line, scrolling text input over Qt's text editor, with the phone's delegate, insets and
// keyboard model. The return key types a line break (the delegate may refuse "\n" to end editing).
class TextView : public View
{
    Q_OBJECT
public:
    // Draws its text from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }
    // Posted (sender: the view) after the user changed the text.
    static inline const QString TextDidChangeNotification = QStringLiteral("TextViewTextDidChangeNotification");

    explicit TextView(const QRectF &frame = QRectF());
    ~TextView() override;

    QString text() const;
    // Sets the text as code does: no delegate question.
    void setText(const QString &text);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    QMarginsF textContainerInset() const { return inset_; }
    void setTextContainerInset(const QMarginsF &inset);

    const TextInputTraits &traits() const { return traits_; }
    void setKeyboardType(TextInputTraits::KeyboardType type);
    void setReturnKeyType(TextInputTraits::ReturnKeyType type) { traits_.returnKeyType = type; }
    void setAutocapitalizationType(TextInputTraits::AutocapitalizationType type);
    void setAutocorrectionType(TextInputTraits::AutocorrectionType type);

    // Not owned; must outlive the view or be cleared.
    TextViewDelegate *delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate *delegate) { delegate_ = delegate; }

    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Typed text, one input-method commit per character (so each passes the delegate).
    void insertText(const QString &text) override;
    void deleteBackward() override;
    bool replaceTextBeforeCursor(const QString &old, const QString &text) override;

    void layoutSubviews() override;
    void touchesEnded(Touch &touch) override;
    QTextEdit *textEdit() const { return edit_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void userChanged();
    void applyStyle();

    QTextEdit *edit_;
    QGraphicsProxyWidget *proxy_;
    QString accepted_;
    bool askingDelegate_ = false;
    bool settingText_ = false;
    QFont font_;
    QColor textColor_{Qt::black};
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    bool editing_ = false;
    QMarginsF inset_{0, 8, 0, 8};
    TextInputTraits traits_;
    TextViewDelegate *delegate_ = nullptr;
};

} // namespace kit
