#pragma once

#include <functional>

#include "kit/text/HangulComposer.h"
#include "kit/text/KeyboardLayout.h"
#include "kit/text/TextInputTraits.h"
#include "kit/views/View.h"

#include <vector>

class QKeyEvent;

namespace kit {

class ShapeLayer;
class TextLayer;

// The keys of the on-screen keyboard: draws a layout's tables in the light grey look of a phone
// keyboard, and types what is tapped into the first responder as typed text goes (each character
// through insertText, so the input's delegate and edit events run; delete and return as the
// input's own keys). A pressed key shows its pop-up above the finger on phones. Never first
// responder itself: tapping keys leaves the input editing.
class KeyboardView : public View
{
    Q_OBJECT
public:
    // One key as placed on the page shown: its name (what a character key types now; "shift",
    // "delete", "pages", "globe", "space" or "return"), what its cap shows (empty for an icon),
    // and the cap's rectangle in the view.
    struct Cap
    {
        QString name;
        QString label;
        QRectF frame;
    };

    explicit KeyboardView(const QRectF &frame = QRectF());

    // Shows the letters page of the layout for an input with these traits (the return key's
    // name, the e-mail keys); `globe`: the globe key moves to the next installed layout.
    void setLayout(const KeyboardLayout &layout, const TextInputTraits &traits, bool globe);
    const KeyboardLayout &layout() const { return *layout_; }
    bool showsNumbers() const { return numbers_; }
    bool isShifted() const { return shifted_; }

    std::vector<Cap> caps() const;
    // The cap of the named key on the page shown; null when the page has none.
    QRectF keyFrame(const QString &name) const;
    // The key lit by the computer's keyboard or held by a finger; empty when none is.
    QString highlightedKey() const;

    // A key of the computer's keyboard went down or up: the key in its place lights while it is down.
    void computerKeyEvent(const QKeyEvent &event);

    void layoutSubviews() override;
    void draw(QPainter &painter, const QRectF &rect) override;
    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;
    void touchesCancelled(Touch &touch) override;

private:
    struct PlacedKey
    {
        KeyboardKey key;
        QRectF cap;
        QRectF target; // where a finger presses it: the cap and its share of the gaps
    };

    bool isPad() const;
    std::vector<KeyboardRow> rowsShown() const;
    KeyboardRow bottomRow() const;
    void place();
    int keyAt(const QPointF &point) const;
    int keyForComputerKey(const QKeyEvent &event) const;
    QString nameOf(const KeyboardKey &key) const;
    QString labelOf(const KeyboardKey &key) const;
    bool showsPopup(int index) const;
    void press(int index);
    void updatePopup();
    void perform(const KeyboardKey &key);
    void editResponder(const std::function<void(View &)> &edit);
    void type(const QString &text);
    void typeInto(View &input, const QString &text);
    void deleteBackward() override;
    void drawKey(QPainter &painter, int index) const;

    const KeyboardLayout *layout_ = &KeyboardLayout::latin();
    TextInputTraits traits_;
    bool globe_ = false;
    bool numbers_ = false;
    bool shifted_ = false;
    std::vector<PlacedKey> keys_;
    int pressed_ = -1;
    int lit_ = -1;
    // The view's own delete and return keys reach the input as key events: they light nothing.
    bool typing_ = false;
    HangulComposer composer_;
    ShapeLayer *popup_ = nullptr; // owned by the view's layer
    TextLayer *popupLabel_ = nullptr;
};

} // namespace kit
