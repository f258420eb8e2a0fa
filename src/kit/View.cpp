/*
 * Builds a tree of views and paints it parent first, so subviews cover their parent's background
 * and drawing, and later siblings cover earlier ones.
 */
#include "kit/View.h"

#include <QPainter>

namespace kit {

View::View(const QRectF &frame) : frame_(frame) {}

View::~View() = default;

void View::addSubview(View *view)
{
    view->setParent(this);
    view->superview_ = this;
    subviews_.push_back(view);
}

void View::draw(QPainter &, const QRectF &) {}

void View::render(QPainter &painter)
{
    // Offsets add up down the tree: a view at (10, 10) inside one at (5, 0) paints from (15, 10).
    // Restoring undoes the shift before the next sibling.
    painter.save();
    painter.translate(frame_.topLeft());
    if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0)
        painter.fillRect(bounds(), backgroundColor_);
    draw(painter, bounds());
    for (View *sub : subviews_)
        sub->render(painter);
    painter.restore();
}

} // namespace kit
