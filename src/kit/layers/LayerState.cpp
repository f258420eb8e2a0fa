/*
 * Places a layer in its superlayer and gives generic access to its fields by key. The geometry
 * builds up in steps: the anchor point is resolved inside the bounds, the transform is applied
 * about it, and the frame is the bounds mapped through the result. For keyed access, a name is
 * looked up to get a LayerKey, and that key then selects the field to read or write as a QVariant.
 * A new property needs its enumerator, its name in the table and a case in both switches.
 */
#include "kit/layers/LayerState.h"

#include <array>

namespace kit {

namespace {
struct KeyName
{
    LayerKey key;
    const char *name;
};
// The array's length is deduced from its entries, so a key left out here still compiles;
// keyNamed() would then not find its name.
constexpr std::array kKeyNames{
    KeyName{LayerKey::Position, "position"}, KeyName{LayerKey::Bounds, "bounds"},
    KeyName{LayerKey::AnchorPoint, "anchorPoint"}, KeyName{LayerKey::ZPosition, "zPosition"},
    KeyName{LayerKey::Transform, "transform"}, KeyName{LayerKey::Opacity, "opacity"},
    KeyName{LayerKey::Hidden, "hidden"}, KeyName{LayerKey::BackgroundColor, "backgroundColor"},
    KeyName{LayerKey::CornerRadius, "cornerRadius"}, KeyName{LayerKey::MasksToBounds, "masksToBounds"},
    KeyName{LayerKey::BorderWidth, "borderWidth"}, KeyName{LayerKey::BorderColor, "borderColor"},
    KeyName{LayerKey::ShadowOpacity, "shadowOpacity"}, KeyName{LayerKey::ShadowColor, "shadowColor"},
    KeyName{LayerKey::ShadowRadius, "shadowRadius"}, KeyName{LayerKey::ShadowOffset, "shadowOffset"},
    KeyName{LayerKey::ShadowPath, "shadowPath"}, KeyName{LayerKey::Contents, "contents"},
    KeyName{LayerKey::Path, "path"}, KeyName{LayerKey::FillColor, "fillColor"},
    KeyName{LayerKey::StrokeColor, "strokeColor"}, KeyName{LayerKey::LineWidth, "lineWidth"},
    KeyName{LayerKey::StrokeStart, "strokeStart"}, KeyName{LayerKey::StrokeEnd, "strokeEnd"},
    KeyName{LayerKey::Colors, "colors"}, KeyName{LayerKey::Locations, "locations"},
    KeyName{LayerKey::StartPoint, "startPoint"}, KeyName{LayerKey::EndPoint, "endPoint"},
    KeyName{LayerKey::InstanceTransform, "instanceTransform"},
};
} // namespace

// The anchor point is a fraction of the bounds, and the origin of the bounds counts: bounds (10,
// 0, 100, 50) with anchor (0.5, 0.5) give (60, 25).
QPointF LayerState::anchorInBounds() const
{
    return {bounds.x() + anchorPoint.x() * bounds.width(), bounds.y() + anchorPoint.y() * bounds.height()};
}

// Maps x to 2 * rect.x() + width - x and leaves y alone. For a rect from x = 10 to 110, 10 becomes
// 110 and 30 becomes 90; applying it twice restores the point.
QTransform mirrorAcross(const QRectF &rect)
{
    return QTransform(-1, 0, 0, 1, 2 * rect.x() + rect.width(), 0);
}

QTransform LayerState::toSuperlayer() const
{
    const QPointF anchor = anchorInBounds();
    // QTransform products apply the left factor first: the anchor moves to the origin, the
    // transform turns or scales about it, then the anchor lands on position. With bounds (0, 0,
    // 100, 50), a centred anchor, position (200, 100) and no transform, the corner (0, 0) maps to
    // (150, 75). Another order would rotate about a different point.
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * transform
        * QTransform::fromTranslate(position.x(), position.y());
}

// mapRect() returns the upright rectangle around the mapped corners, so a rotated layer's frame is
// larger than its bounds: a 100 by 100 square turned by 45 degrees has a frame about 141 wide.
QRectF LayerState::frame() const
{
    return toSuperlayer().mapRect(bounds);
}

QPainterPath LayerState::outline() const
{
    QPainterPath shape;
    if (cornerRadius > 0)
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    else
        shape.addRect(bounds);
    return shape;
}

// Masking to the bounds rules out a shadow, as does a zero shadow opacity (the default) or a fully
// transparent colour.
bool LayerState::hasVisibleShadow() const
{
    return shadowOpacity > 0 && shadowColor.isValid() && shadowColor.alpha() > 0 && !masksToBounds;
}

// The switch has no default case, so a compiler that checks enum switches can report a key that
// was added without one.
QVariant LayerState::value(LayerKey key) const
{
    switch (key) {
    case LayerKey::Position: return position;
    case LayerKey::Bounds: return bounds;
    case LayerKey::AnchorPoint: return anchorPoint;
    case LayerKey::ZPosition: return zPosition;
    case LayerKey::Transform: return transform;
    case LayerKey::Opacity: return opacity;
    case LayerKey::Hidden: return hidden;
    case LayerKey::BackgroundColor: return backgroundColor;
    case LayerKey::CornerRadius: return cornerRadius;
    case LayerKey::MasksToBounds: return masksToBounds;
    case LayerKey::BorderWidth: return borderWidth;
    case LayerKey::BorderColor: return borderColor;
    case LayerKey::ShadowOpacity: return shadowOpacity;
    case LayerKey::ShadowColor: return shadowColor;
    case LayerKey::ShadowRadius: return shadowRadius;
    case LayerKey::ShadowOffset: return shadowOffset;
    // The whole optional is wrapped, not the path inside it, so "no shadow path" survives a round
    // trip through setValue().
    case LayerKey::ShadowPath: return QVariant::fromValue(shadowPath);
    case LayerKey::Contents: return contents;
    case LayerKey::Path: return QVariant::fromValue(path);
    case LayerKey::FillColor: return fillColor;
    case LayerKey::StrokeColor: return strokeColor;
    case LayerKey::LineWidth: return lineWidth;
    case LayerKey::StrokeStart: return strokeStart;
    case LayerKey::StrokeEnd: return strokeEnd;
    case LayerKey::Colors: return QVariant::fromValue(colors);
    case LayerKey::Locations: return QVariant::fromValue(locations);
    case LayerKey::StartPoint: return startPoint;
    case LayerKey::EndPoint: return endPoint;
    case LayerKey::InstanceTransform: return instanceTransform;
    }
    // Reached only for a number outside the enumerators; the caller gets an invalid QVariant.
    return {};
}

// The inverse of value(). A variant that does not convert is not rejected: the field takes the
// type's default, not the initial value in LayerState. An invalid QVariant thus sets opacity to 0
// rather than 1, a colour to invalid and a transform to identity.
void LayerState::setValue(LayerKey key, const QVariant &v)
{
    switch (key) {
    case LayerKey::Position: position = v.toPointF(); break;
    case LayerKey::Bounds: bounds = v.toRectF(); break;
    case LayerKey::AnchorPoint: anchorPoint = v.toPointF(); break;
    case LayerKey::ZPosition: zPosition = v.toDouble(); break;
    case LayerKey::Transform: transform = v.value<QTransform>(); break;
    case LayerKey::Opacity: opacity = v.toDouble(); break;
    case LayerKey::Hidden: hidden = v.toBool(); break;
    case LayerKey::BackgroundColor: backgroundColor = v.value<QColor>(); break;
    case LayerKey::CornerRadius: cornerRadius = v.toDouble(); break;
    case LayerKey::MasksToBounds: masksToBounds = v.toBool(); break;
    case LayerKey::BorderWidth: borderWidth = v.toDouble(); break;
    case LayerKey::BorderColor: borderColor = v.value<QColor>(); break;
    case LayerKey::ShadowOpacity: shadowOpacity = v.toDouble(); break;
    case LayerKey::ShadowColor: shadowColor = v.value<QColor>(); break;
    case LayerKey::ShadowRadius: shadowRadius = v.toDouble(); break;
    case LayerKey::ShadowOffset: shadowOffset = v.toSizeF(); break;
    case LayerKey::ShadowPath:
        // Takes either a plain QPainterPath or the optional that value() returns. The optional
        // does not convert to a plain path, so it goes to the second branch; an invalid variant
        // ends there too and clears the shadow path.
        shadowPath = v.canConvert<QPainterPath>() ? std::optional(v.value<QPainterPath>())
                                                  : v.value<std::optional<QPainterPath>>();
        break;
    case LayerKey::Contents: contents = v.value<QImage>(); break;
    case LayerKey::Path: path = v.value<QPainterPath>(); break;
    case LayerKey::FillColor: fillColor = v.value<QColor>(); break;
    case LayerKey::StrokeColor: strokeColor = v.value<QColor>(); break;
    case LayerKey::LineWidth: lineWidth = v.toDouble(); break;
    case LayerKey::StrokeStart: strokeStart = v.toDouble(); break;
    case LayerKey::StrokeEnd: strokeEnd = v.toDouble(); break;
    case LayerKey::Colors: colors = v.value<QList<QColor>>(); break;
    case LayerKey::Locations: locations = v.value<QList<double>>(); break;
    case LayerKey::StartPoint: startPoint = v.toPointF(); break;
    case LayerKey::EndPoint: endPoint = v.toPointF(); break;
    case LayerKey::InstanceTransform: instanceTransform = v.value<QTransform>(); break;
    }
}

// The match is exact and case-sensitive over the whole name: "transform" is found, while a path
// into a value such as "transform.scale" gives nullopt.
std::optional<LayerKey> LayerState::keyNamed(const QString &name)
{
    for (const KeyName &entry : kKeyNames)
        if (name == QLatin1String(entry.name))
            return entry.key;
    return std::nullopt;
}

} // namespace kit
