#pragma once

#include "kit/controls/Control.h"

#include <QColor>

namespace kit {

// An on/off switch: a tap (or a drag of the thumb across) flips it and sends value changed; the
// thumb slides and the track fills with the on tint in a view animation.
class Switch : public Control
{
    Q_OBJECT
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;
    static constexpr double kToggleDuration = 0.25;

    // The switch keeps its own size; the frame's origin places it.
    explicit Switch(const QRectF &frame = QRectF());
    ~Switch() override;

    bool isOn() const { return on_; }
    // In code: no value-changed event, as on the platform.
    void setOn(bool on, bool animated = false);

    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor &colour);
    // The fill while off: white unless set (a switch on a dark list shows a dark track).
    QColor offTrackColor() const { return offTrack_; }
    void setOffTrackColor(const QColor &colour);
    // The outline while off.
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &colour);
    QColor thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const QColor &colour);

    // 0 off .. 1 on, as shown now (mid-way while the thumb slides).
    double thumbPosition() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

protected:
    bool beginTracking(Touch &touch) override;
    bool continueTracking(Touch &touch) override;
    void endTracking(Touch &touch) override;
    void stateDidChange() override;

private:
    // Puts the thumb and track colours where the state says (animated inside an animation block).
    void applyState();
    QRectF thumbFrame(bool on) const;

    bool on_ = false;
    double trackStartX_ = 0;
    bool dragged_ = false;
    QColor onTint_ = QColor(76, 217, 100);
    QColor tint_ = QColor(229, 229, 234);
    QColor offTrack_ = Qt::white;
    QColor thumbTint_ = Qt::white;
    View *thumb_ = nullptr;
};

} // namespace kit
