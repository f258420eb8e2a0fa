#pragma once

#include "kit/text/AttributedString.h"

#include <QRectF>
#include <memory>

class QPainter;
class QTextLayout;

namespace kit {

// Where a label breaks lines and what it cuts when the text does not fit.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// How the text settles vertically when it is shrunk to fit (single line).
enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

// The settings a laid-out text shares: everything a run does not set itself.
struct TextStyle
{
    QFont font;
    QColor color{Qt::black};
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
    int numberOfLines = 1; // 0: as many as fit
    bool rightToLeft = false; // the view's direction: what natural alignment follows
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0; // 0: never shrinks
};

// A text laid out in lines for one width (and height limit), with truncation and shrinking
// applied: labels and buttons draw it; measuring helpers ask it for sizes and character rects.
class TextFrame
{
public:
    // `size` limits the width (lines wrap at it) and the height (lines below are dropped and the
    // last kept one is truncated); a non-positive dimension means no limit.
    TextFrame(const AttributedString &text, const TextStyle &style, const QSizeF &size);
    ~TextFrame();
    TextFrame(const TextFrame &) = delete;
    TextFrame &operator=(const TextFrame &) = delete;

    // Size of the text as laid out (width of the widest line, height of all lines).
    QSizeF size() const { return used_; }
    int lineCount() const;
    bool isTruncated() const { return truncated_; }
    // The factor the fonts were shrunk by (1 when they were not).
    double scale() const { return scale_; }
    // The text as drawn (with the ellipsis when truncated).
    QString displayedText() const;
    // The height the first line would have at the full font size (for baseline adjustment).
    double unscaledLineHeight() const { return unscaledLineHeight_; }
    double firstBaseline() const;

    // Draws with the frame's top-left at `origin`; the width laid out against is `layoutWidth()`.
    void draw(QPainter &painter, const QPointF &origin, const std::optional<QColor> &colourOverride = std::nullopt) const;
    double layoutWidth() const { return width_; }
    // The rectangle covering a UTF-16 range of the displayed text, relative to the frame origin;
    // null when the range is not shown.
    QRectF rectForRange(int location, int length) const;

    // Bounding size of a text wrapped at `width` (0: one line per paragraph).
    static QSizeF boundingSize(const AttributedString &text, const QFont &font, double width);
    static QSizeF boundingSize(const QString &text, const QFont &font, double width);

private:
    struct Built;
    std::unique_ptr<Built> build(const AttributedString &text, double scale, const std::optional<QColor> &colour) const;
    bool layoutLines(Built &built, bool limited) const;
    void truncate();

    AttributedString text_;
    TextStyle style_;
    double width_;
    double height_;
    double scale_ = 1;
    bool truncated_ = false;
    double unscaledLineHeight_ = 0;
    QSizeF used_;
    AttributedString shown_;
    std::unique_ptr<Built> built_;
};

} // namespace kit
