#pragma once

#include "kit/views/View.h"

namespace kit {
class ImageView;
}

class PaginationDotView;

// Hears taps on a chatbot dot.
class PaginationDotViewDelegate
{
public:
    virtual ~PaginationDotViewDelegate() = default;
    virtual void didTapPaginationDotView(PaginationDotView *dot) = 0;
};

// One dot of the chatbot screen's row: a small dark circle with the chatbot's icon, which the
// screen scales and fades while the carousel scrolls. Main thread only.
class PaginationDotView : public kit::View
{
    Q_OBJECT
public:
    // The dot's side: 20 points on phones, 40 on pads.
    static double getSize();

    // A square of the dot's side at the origin; loadView builds it once chatBotId is set.
    PaginationDotView();

    // Not owned.
    PaginationDotViewDelegate *delegate() const { return delegate_; }
    void setDelegate(PaginationDotViewDelegate *delegate) { delegate_ = delegate; }
    // 1-based.
    int chatBotId() const { return chatBotId_; }
    void setChatBotId(int chatBotId) { chatBotId_ = chatBotId; }
    kit::ImageView *iconImageView() const { return iconImageView_; }

    void loadView();
    void setScale(double scale);
    void setIconAlpha(double alpha);
    void onDotTap();

private:
    PaginationDotViewDelegate *delegate_ = nullptr;
    int chatBotId_ = 0;
    kit::ImageView *iconImageView_ = nullptr;
};
