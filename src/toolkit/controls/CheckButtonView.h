#pragma once

#include "kit/images/ImageView.h"
#include "kit/views/View.h"

#include <QColor>

// A round check-mark badge with a coloured ring that pops in when something has been confirmed
// (a connected account). Hidden (alpha 0) until animateAppear(true, ...). Main thread only.
class CheckButtonView : public kit::View
{
    Q_OBJECT
public:
    // A badge of side size + borderWidth at the origin: the ring shows borderWidth / 2 around the
    // check-mark image of side `size`.
    CheckButtonView(double size, double borderWidth, const QColor &colour);

    void commonInit();
    void makeBorder();
    void makeImageView();
    // The badge is set at once to a tenth of its size, then grows to full size over `duration`
    // (ease out) while its alpha goes to 1 (appear) or 0.
    void animateAppear(bool appear, double duration);

    kit::ImageView *imageView() const { return imageView_; }
    void setImageView(kit::ImageView *view) { imageView_ = view; }
    kit::View *border() const { return border_; }
    void setBorder(kit::View *view) { border_ = view; }
    double buttonSize() const { return buttonSize_; }
    void setButtonSize(double size) { buttonSize_ = size; }
    double borderSize() const { return borderSize_; }
    void setBorderSize(double size) { borderSize_ = size; }
    QColor borderColor() const { return borderColor_; }
    // Recolours the ring when there is one.
    void setBorderColor(const QColor &colour);

private:
    kit::ImageView *imageView_ = nullptr;
    kit::View *border_ = nullptr;
    double buttonSize_;
    double borderSize_;
    QColor borderColor_;
};
