#pragma once

#include "kit/text/AttributedString.h"
#include "kit/text/TextFrame.h"
#include "kit/views/View.h"

#include <QFont>
#include <optional>

namespace kit {

// A view showing read-only text: plain or attributed, on one or more lines, truncated or shrunk
// to fit, vertically centred in its text rect like the phone's labels.
class Label : public View
{
    Q_OBJECT
public:
    explicit Label(const QRectF &frame = QRectF());
    ~Label() override;

    QString text() const { return attributed_.string(); }
    // Plain text in the label's font and colour (drops the attributes of attributed text).
    void setText(const QString &text);
    const AttributedString &attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString &text);
    QFont font() const { return style_.font; }
    void setFont(const QFont &font);
    QColor textColor() const { return style_.color; }
    void setTextColor(const QColor &colour);
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return style_.adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return style_.minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    BaselineAdjustment baselineAdjustment() const { return baseline_; }
    void setBaselineAdjustment(BaselineAdjustment adjustment);
    std::optional<QColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(const std::optional<QColor> &colour);
    QSizeF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QSizeF &offset);
    std::optional<QColor> highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const std::optional<QColor> &colour);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Where the text is laid out inside the bounds; override to inset it.
    virtual QRectF textRectForBounds(const QRectF &bounds, int numberOfLines) const;
    // Draws the text in `rect` (the text rect); override to draw around it.
    virtual void drawTextInRect(QPainter &painter, const QRectF &rect);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;
    // Draws its text from the leading edge itself; its coordinates are its drawing's.
    bool mirrorsSubviews() const override { return false; }

    // The text as it is laid out now, for the bounds (rebuilt after any change).
    const TextFrame &textFrame() const;
    // Where a UTF-16 range of the text sits, in the label's coordinates; null when not shown.
    QRectF rectForRange(int location, int length) const;
    // What a text in a font takes when wrapped at `width` (0: no wrapping).
    static QRectF boundingRect(const QString &text, const QFont &font, double width);
    static QRectF boundingRect(const AttributedString &text, const QFont &font, double width);

private:
    TextStyle effectiveStyle() const;
    QPointF textOrigin(const TextFrame &frame, const QRectF &rect) const;
    void changed();

    AttributedString attributed_;
    TextStyle style_;
    BaselineAdjustment baseline_ = BaselineAdjustment::AlignBaselines;
    std::optional<QColor> shadowColor_;
    QSizeF shadowOffset_{0, -1};
    std::optional<QColor> highlightedColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    mutable std::unique_ptr<TextFrame> frame_;
    mutable QRectF frameRect_;
};

} // namespace kit
