#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>

namespace kit {

class DisplayLink;

// A one-line label for a title that may be wider than its place: a text that fits is drawn in
// place (by its alignment); a longer one waits `pauseInterval`, scrolls leftwards at
// `scrollSpeed` points a second until its copy, `labelSpacing` behind it, stands where it began,
// and starts over. Edges fade over `fadeLength` points while it scrolls. Runs on the kit clock.
class AutoScrollLabel : public View
{
    Q_OBJECT
public:
    explicit AutoScrollLabel(const QRectF &frame = QRectF());
    ~AutoScrollLabel() override;

    QString text() const { return text_; }
    // A new text starts from its beginning.
    void setText(const QString &text);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);
    double labelSpacing() const { return labelSpacing_; }
    void setLabelSpacing(double spacing);
    double pauseInterval() const { return pauseInterval_; }
    void setPauseInterval(double seconds) { pauseInterval_ = seconds; }
    double scrollSpeed() const { return scrollSpeed_; }
    void setScrollSpeed(double pointsPerSecond);
    double fadeLength() const { return fadeLength_; }
    void setFadeLength(double length);

    // Whether the text is wider than the label, and how far it has moved to the left now.
    bool isScrolling() const;
    double scrollOffset() const { return offset_; }
    double textWidth() const;

    void draw(QPainter &painter, const QRectF &rect) override;
    void layoutSubviews() override;

private:
    void restart();
    void tick(double now);

    QString text_;
    QColor textColor_ = Qt::black;
    QFont font_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double labelSpacing_ = 20;
    double pauseInterval_ = 1.5;
    double scrollSpeed_ = 30;
    double fadeLength_ = 7;
    double offset_ = 0;
    double cycleStart_ = 0;
    std::shared_ptr<DisplayLink> link_;
};

} // namespace kit
