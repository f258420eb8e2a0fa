#pragma once

#include "kit/views/View.h"

#include <QList>
#include <memory>

namespace kit {

class DisplayLink;
class PanGestureRecognizer;

// A view that places its tags (subviews) on a sphere and turns it: slowly by itself every frame
// about its rotation axis, with the finger while a pan moves (about the axis across the finger's
// motion, by the distance over the radius), and after the finger lifts with its last speed slowing
// down frame by frame until it is no faster than the turning by itself, which then starts again.
// Points have x, y and z from -1 to 1; z = 1 faces the viewer. Everything runs on the display link.
class TagSphereView : public View
{
    Q_OBJECT
public:
    struct Point
    {
        double x = 0;
        double y = 0;
        double z = 0;
    };

    // The turn of every tag per frame of the auto-rotation, in radians.
    static constexpr double kAutoRotationAngle = 0.002;

    explicit TagSphereView(const QRectF &frame = QRectF());
    ~TagSphereView() override;

    // The tags are subviews already; they are spread evenly over the sphere, appear with a short
    // animation, and the auto-rotation starts.
    void setCloudTags(const QList<View *> &tags);
    const QList<View *> &tags() const { return tags_; }
    Point pointAtIndex(int index) const;

    Point rotationAxis() const { return axis_; }
    void setRotationAxis(const Point &axis) { axis_ = axis; }

    // Every start of the turning by itself goes through timerStart.
    virtual void timerStart();
    void timerStop();
    bool isAutoRotating() const;
    bool isInertiaRunning() const;
    // The turn of the running inertia in its next frame, in radians.
    double inertiaAngle() const { return isInertiaRunning() ? inertiaAngle_ : 0; }
    void stopInertia();

    // Turns the point of the tag at the index about the axis by the angle, then lays it out again.
    void rotateTagAtIndex(int index, const Point &axis, double angle);
    // Places the tag at the index for its point.
    virtual void setTagOfPoint(int index, const Point &point);

    // The pan recogniser's handler (the view installs the recogniser itself).
    virtual void handlePanGesture(PanGestureRecognizer &pan);
    PanGestureRecognizer *panGestureRecognizer() const { return pan_; }

protected:
    // Turns every tag once about the rotation axis.
    void turnAllTags(const Point &axis, double angle);

private:
    // The turn after a pan, in radians per frame.
    void startInertia(double anglePerFrame);

    QList<View *> tags_;
    QList<Point> points_;
    Point axis_{0, 1, 0};
    PanGestureRecognizer *pan_ = nullptr;
    QPointF lastTranslation_;
    QPointF lastVelocity_;
    std::shared_ptr<DisplayLink> autoLink_;
    std::shared_ptr<DisplayLink> inertiaLink_;
    double inertiaAngle_ = 0;
};

} // namespace kit
