#include "kit/views/TagSphereView.h"

#include "kit/foundation/DisplayLink.h"
#include "kit/gestures/PanGestureRecognizer.h"

#include <QtMath>
#include <cmath>

namespace kit {

namespace {

// How long the tags take to appear, and how the turn a pan leaves behind slows down: by this factor
// every frame, until it is no faster than the auto-rotation, which then takes over.
constexpr double kAppearDuration = 0.5;
constexpr double kInertiaDecay = 0.92;

// The point turned about the axis (any length but zero) by the angle, right-handed.
TagSphereView::Point rotated(const TagSphereView::Point &p, const TagSphereView::Point &axis, double angle)
{
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > 0) || !std::isfinite(length))
        return p;
    const double ux = axis.x / length, uy = axis.y / length, uz = axis.z / length;
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = ux * p.x + uy * p.y + uz * p.z;
    // Rodrigues: p cos + (u x p) sin + u (u . p)(1 - cos).
    return {p.x * c + (uy * p.z - uz * p.y) * s + ux * dot * (1 - c),
            p.y * c + (uz * p.x - ux * p.z) * s + uy * dot * (1 - c),
            p.z * c + (ux * p.y - uy * p.x) * s + uz * dot * (1 - c)};
}

} // namespace

TagSphereView::TagSphereView(const QRectF &frame) : kit::View(frame)
{
    pan_ = new kit::PanGestureRecognizer();
    pan_->addTarget([this](kit::GestureRecognizer &recognizer) {
        handlePanGesture(static_cast<kit::PanGestureRecognizer &>(recognizer));
    });
    addGestureRecognizer(pan_);
}

TagSphereView::~TagSphereView()
{
    timerStop();
    stopInertia();
}

void TagSphereView::setCloudTags(const QList<kit::View *> &tags)
{
    tags_ = tags;
    points_.clear();
    // Evenly spread: a spiral of equal-area bands from the top of the sphere to the bottom.
    const int n = int(tags.size());
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double y = n == 1 ? 0.0 : 1.0 - 2.0 * (i + 0.5) / n;
        const double radius = std::sqrt(std::max(0.0, 1.0 - y * y));
        const double theta = golden * i;
        points_.append({radius * std::cos(theta), y, radius * std::sin(theta)});
    }
    // The tags appear from the middle of the sphere.
    for (int i = 0; i < n; ++i) {
        tags_.at(i)->setAlpha(0);
        setTagOfPoint(i, {0, 0, -1});
    }
    kit::View::animateWithDuration(kAppearDuration, [this] {
        for (int i = 0; i < int(tags_.size()); ++i)
            setTagOfPoint(i, points_.at(i));
    });
    timerStart();
}

TagSphereView::Point TagSphereView::pointAtIndex(int index) const
{
    return index >= 0 && index < points_.size() ? points_.at(index) : Point{};
}

void TagSphereView::timerStart()
{
    if (autoLink_ && autoLink_->isValid())
        return;
    autoLink_ = kit::DisplayLink::make([this](kit::DisplayLink &) { turnAllTags(axis_, kAutoRotationAngle); }, this);
}

void TagSphereView::timerStop()
{
    if (autoLink_)
        autoLink_->invalidate();
    autoLink_.reset();
}

bool TagSphereView::isAutoRotating() const
{
    return autoLink_ && autoLink_->isValid();
}

bool TagSphereView::isInertiaRunning() const
{
    return inertiaLink_ && inertiaLink_->isValid();
}

void TagSphereView::stopInertia()
{
    if (inertiaLink_)
        inertiaLink_->invalidate();
    inertiaLink_.reset();
}

void TagSphereView::rotateTagAtIndex(int index, const Point &axis, double angle)
{
    if (index < 0 || index >= points_.size() || index >= tags_.size())
        return;
    points_[index] = rotated(points_.at(index), axis, angle);
    setTagOfPoint(index, points_.at(index));
}

void TagSphereView::turnAllTags(const Point &axis, double angle)
{
    for (int i = 0; i < int(points_.size()); ++i)
        rotateTagAtIndex(i, axis, angle);
}

void TagSphereView::setTagOfPoint(int index, const Point &point)
{
    if (index < 0 || index >= tags_.size())
        return;
    kit::View *tag = tags_.at(index);
    const double w = bounds().width() / 2;
    tag->setCenter(QPointF(w * (point.x + 1), w * (point.y + 1)));
    const double s = (point.z + 2) / 3;
    tag->setTransform(QTransform::fromScale(s, s));
    tag->setAlpha(s);
}

void TagSphereView::handlePanGesture(kit::PanGestureRecognizer &pan)
{
    const double radius = std::max(1.0, bounds().width() / 2);
    switch (pan.state()) {
    case kit::GestureRecognizer::State::Began:
        timerStop();
        stopInertia();
        lastTranslation_ = QPointF();
        break;
    case kit::GestureRecognizer::State::Changed: {
        const QPointF translation = pan.translationInView(this);
        const QPointF delta = translation - lastTranslation_;
        lastTranslation_ = translation;
        const double distance = std::hypot(delta.x(), delta.y());
        if (distance <= 0)
            break;
        // A drag right turns the front to the right, a drag down turns it down (y grows downwards).
        axis_ = {-delta.y(), delta.x(), 0};
        turnAllTags(axis_, distance / radius);
        break;
    }
    case kit::GestureRecognizer::State::Ended:
    case kit::GestureRecognizer::State::Cancelled: {
        // The finger's last speed, in points a second, as the sphere's turn in one frame.
        const QPointF velocity = pan.velocityInView(this);
        startInertia(std::hypot(velocity.x(), velocity.y()) / radius / kit::DisplayLink::framesPerSecond);
        break;
    }
    default:
        break;
    }
}

void TagSphereView::startInertia(double anglePerFrame)
{
    stopInertia();
    inertiaAngle_ = std::isfinite(anglePerFrame) ? anglePerFrame : 0;
    if (inertiaAngle_ <= kAutoRotationAngle) {
        timerStart();
        return;
    }
    inertiaLink_ = kit::DisplayLink::make(
        [this](kit::DisplayLink &link) {
            turnAllTags(axis_, inertiaAngle_);
            inertiaAngle_ *= kInertiaDecay;
            if (inertiaAngle_ < kAutoRotationAngle) {
                link.invalidate();
                timerStart();
            }
        },
        this);
}

} // namespace kit
