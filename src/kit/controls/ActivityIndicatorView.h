#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <memory>

namespace kit {

class Timer;

// The spinning wheel of spokes shown while something loads; it turns on kit's clock, one spoke
// step every twelfth of a second.
class ActivityIndicatorView : public View
{
    Q_OBJECT
public:
    enum class Style { WhiteLarge, White, Gray };
    static constexpr int kSpokes = 12;

    explicit ActivityIndicatorView(Style style = Style::White);
    ~ActivityIndicatorView() override;

    Style activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(Style style);
    // Overrides the style's colour.
    QColor color() const { return colour_; }
    void setColor(const QColor &colour);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // The spoke drawn brightest now.
    int leadingSpoke() const { return step_; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void draw(QPainter &painter, const QRectF &rect) override;

private:
    Style style_;
    QColor colour_;
    bool hidesWhenStopped_ = true;
    int step_ = 0;
    std::shared_ptr<Timer> timer_;
};

} // namespace kit
