#pragma once

#include "kit/controls/Control.h"
#include "kit/images/ImageView.h"

#include <QColor>
#include <QPointer>
#include <QString>

namespace kit {
class ShapeLayer;
} // namespace kit

class SoundPlayButtonDelegate;

// The round play button beside a word or sentence. It plays nothing itself: each tap tells the
// delegate which speed to play at and then flips between normal and slow, so the learner hears
// the audio alternately at both speeds.
class SoundPlayButton : public kit::Control
{
    Q_OBJECT
public:
    explicit SoundPlayButton(const QRectF &frame = QRectF());

    // Builds the look of kind 0-3; call once, after the button has its final size.
    void setType(int type);
    int type() const { return type_; }

    int getCurrentSoundPlaySpeed() const { return currentSoundPlaySpeed_; }
    void toggleSoundPlaySpeed();
    // Back to normal speed; the icon stays as it is until the next toggle.
    void resetSoundPlaySpeed();

    bool wasTapped() const { return wasTapped_; }
    void setWasTapped(bool tapped) { wasTapped_ = tapped; }
    bool hasSlowPlayImage() const { return hasSlowPlayImage_; }
    void setHasSlowPlayImage(bool has) { hasSlowPlayImage_ = has; }
    SoundPlayButtonDelegate *delegate() const { return delegate_; }
    void setDelegate(SoundPlayButtonDelegate *delegate) { delegate_ = delegate; }

    // Kept for the owner only: the button draws nothing in its tint.
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor &colour) { tintColor_ = colour; }
    // Colour of the round background made by setType(); the control itself stays uncoloured, and
    // setting it after setType() changes nothing visible.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &colour) { backgroundColor_ = colour; }

    kit::ShapeLayer *shadowLayer() const { return shadowLayer_; }
    void setShadowLayer(kit::ShapeLayer *layer) { shadowLayer_ = layer; }
    QString normalImageName() const { return normalImageName_; }
    void setNormalImageName(const QString &name) { normalImageName_ = name; }
    QString slowPlayImageName() const { return slowPlayImageName_; }
    void setSlowPlayImageName(const QString &name) { slowPlayImageName_ = name; }
    void setCurrentSoundPlaySpeed(int speed) { currentSoundPlaySpeed_ = speed; }
    kit::View *backgroundView() const { return backgroundView_; }
    void setBackgroundView(kit::View *view) { backgroundView_ = view; }
    kit::ImageView *iconImageView() const { return iconImageView_; }
    void setIconImageView(kit::ImageView *view) { iconImageView_ = view; }

    void touchesBegan(kit::Touch &touch) override;
    void touchesMoved(kit::Touch &touch) override;
    void touchesEnded(kit::Touch &touch) override;
    void touchesCancelled(kit::Touch &touch) override;

private:
    void initView();
    void onTouchDown();
    void onTouchUp();

    bool wasTapped_ = false;
    bool hasSlowPlayImage_ = false;
    SoundPlayButtonDelegate *delegate_ = nullptr;
    int type_ = 0;
    QColor tintColor_;
    QColor backgroundColor_;
    kit::ShapeLayer *shadowLayer_ = nullptr;
    QString normalImageName_;
    QString slowPlayImageName_;
    int currentSoundPlaySpeed_ = 0;
    QPointer<kit::View> backgroundView_;
    QPointer<kit::ImageView> iconImageView_;
};
