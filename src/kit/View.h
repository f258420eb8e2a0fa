#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <vector>

class QPainter;

namespace kit {

// A rectangle on screen that draws itself and holds subviews (which it owns).
class View : public QObject
{
    Q_OBJECT
public:
    explicit View(const QRectF &frame = QRectF());
    ~View() override;

    QRectF frame() const { return frame_; }
    void setFrame(const QRectF &frame) { frame_ = frame; }
    QRectF bounds() const { return QRectF(QPointF(), frame_.size()); }

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &colour) { backgroundColor_ = colour; }

    void addSubview(View *view);
    const std::vector<View *> &subviews() const { return subviews_; }
    View *superview() const { return superview_; }

    // Custom drawing in the view's own coordinates.
    virtual void draw(QPainter &painter, const QRectF &rect);
    // Draws the view and its subviews; the painter is in the superview's coordinates.
    void render(QPainter &painter);

private:
    QRectF frame_;
    QColor backgroundColor_;
    std::vector<View *> subviews_;
    View *superview_ = nullptr;
};

} // namespace kit
