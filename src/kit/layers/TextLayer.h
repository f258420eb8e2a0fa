#pragma once

#include "kit/layers/Layer.h"

#include <QFont>

namespace kit {

// A layer that draws a short plain text in its bounds (labels are views with richer text).
class TextLayer : public Layer
{
    Q_OBJECT
public:
    using Layer::Layer;

    QString string() const { return string_; }
    void setString(const QString &text);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    QColor foregroundColor() const { return foreground_; }
    void setForegroundColor(const QColor &colour);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool wrapped);

protected:
    void drawContent(QPainter &painter, const LayerState &state) const override;

private:
    QString string_;
    QFont font_;
    QColor foreground_{Qt::white};
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wrapped_ = false;
};

} // namespace kit
