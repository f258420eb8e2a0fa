#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariant>
#include <optional>

namespace kit {

// Every animatable layer property, by key. The animation engine addresses values through these
// keys ("position", "opacity", ...) so it needs no per-property code.
enum class LayerKey {
    Position, Bounds, AnchorPoint, ZPosition, Transform, Opacity, Hidden, BackgroundColor,
    CornerRadius, MasksToBounds, BorderWidth, BorderColor, ShadowOpacity, ShadowColor, ShadowRadius,
    ShadowOffset, ShadowPath, Contents, Path, FillColor, StrokeColor, LineWidth, StrokeStart,
    StrokeEnd, Colors, Locations, StartPoint, EndPoint, InstanceTransform,
};

// The values of one layer at one moment: the model a layer keeps, or the presentation drawn while
// animations run (the engine copies the model and overwrites what its animations move).
// A field that changes what a layer draws (not only where it stands or how opaque it is) must also
// join samePicture() in Layer.cpp, or a changed layer could keep showing its old picture.
struct LayerState
{
    QPointF position;
    QRectF bounds;
    QPointF anchorPoint{0.5, 0.5};
    double zPosition = 0;
    QTransform transform;
    double opacity = 1;
    bool hidden = false;
    QColor backgroundColor;
    double cornerRadius = 0;
    bool masksToBounds = false;
    double borderWidth = 0;
    QColor borderColor{Qt::black};
    double shadowOpacity = 0;
    QColor shadowColor{Qt::black};
    double shadowRadius = 3;
    QSizeF shadowOffset{0, -3};
    std::optional<QPainterPath> shadowPath;
    QImage contents;
    // Shape layers.
    QPainterPath path;
    QColor fillColor{Qt::black};
    QColor strokeColor;
    double lineWidth = 1;
    double strokeStart = 0;
    double strokeEnd = 1;
    // Gradient layers: colours, optional stop locations, start and end in unit coordinates.
    QList<QColor> colors;
    QList<double> locations;
    QPointF startPoint{0.5, 0};
    QPointF endPoint{0.5, 1};
    // Replicator layers: the transform between one instance and the next.
    QTransform instanceTransform;

    // The frame in the superlayer: the bounds placed by position, anchor point and transform.
    QRectF frame() const;
    // Maps the layer's own (bounds) coordinates into its superlayer's coordinates.
    QTransform toSuperlayer() const;
    // The layer's anchor point in its own coordinates.
    QPointF anchorInBounds() const;
    // The shape clipping and background fill follow: the bounds with the corner radius.
    QPainterPath outline() const;
    bool hasVisibleShadow() const;

    QVariant value(LayerKey key) const;
    void setValue(LayerKey key, const QVariant &value);
    // "opacity", "shadowPath", ... as key paths name them; empty for unknown names.
    static std::optional<LayerKey> keyNamed(const QString &name);
};

// The reflection that swaps the left and right edges of `rect`: how a view laid out right to left
// places its subviews, and how a control that draws its own parts draws them from the right.
QTransform mirrorAcross(const QRectF &rect);

} // namespace kit

Q_DECLARE_METATYPE(std::optional<QPainterPath>)
