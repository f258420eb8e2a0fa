/*
 * Rounds the slot's corners on construction and adds a title label only when a text is first set;
 * later texts reuse that label.
 */
#include "lesson/TokenPlaceholderView.h"

#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/text/Label.h"

namespace {

constexpr double kCornerRadius = 4;

} // namespace

TokenPlaceholderView::TokenPlaceholderView(const QRectF &frame) : kit::View(frame)
{
    loadView();
}

TokenPlaceholderView *TokenPlaceholderView::view()
{
    return IOUtilities::view<TokenPlaceholderView>();
}

void TokenPlaceholderView::loadView()
{
    IOUtilities::setRoundedWithRadius(this, kCornerRadius);
}

void TokenPlaceholderView::setText(const QString &text, const QFont &font)
{
    if (!titleLabel_) {
        titleLabel_ = IOUtilities::labelWithSize(bounds().size());
        titleLabel_->setTextColor(Qt::white);
        titleLabel_->setTextAlignment(kit::TextAlignment::Center);
        // The label is sized from the bounds of this moment, so it needs the mask to follow when
        // the slot is resized later.
        titleLabel_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        addSubview(titleLabel_);
    }
    titleLabel_->setText(text);
    titleLabel_->setFont(font);
}
