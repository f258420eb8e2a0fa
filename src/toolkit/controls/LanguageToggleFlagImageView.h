#pragma once

#include "kit/images/ImageView.h"

#include <QPointer>

// One round flag of a LanguageToggleButton: it remembers its own place (frame, alpha, corner
// radius) and the other flag's, and moves between the two with a short cross-dissolve.
class LanguageToggleFlagImageView : public kit::ImageView
{
    Q_OBJECT
public:
    explicit LanguageToggleFlagImageView(const QRectF &frame = QRectF());

    // White 1-point border, round, the flag of language(), alpha originAlpha(); the current frame
    // becomes the flag's own place.
    void build();
    // The flag image of language() from the languages table.
    void updateFlagImage();
    // Takes the other flag's own place as this flag's target.
    void setTarget(LanguageToggleFlagImageView *other);
    // Moves to the other place (or back), in a 0.15 s cross-dissolve.
    void toggle();
    // Whether the flag stands in the larger place now.
    bool isInForeground() const;

    bool isToggled() const { return isToggled_; }
    void setIsToggled(bool toggled) { isToggled_ = toggled; }
    int language() const { return language_; }
    void setLanguage(int languageId) { language_ = languageId; }
    double originAlpha() const { return originAlpha_; }
    void setOriginAlpha(double alpha) { originAlpha_ = alpha; }
    double originCornerRadius() const { return originCornerRadius_; }
    void setOriginCornerRadius(double radius) { originCornerRadius_ = radius; }
    kit::View *parentView() const { return parentView_; }
    void setParentView(kit::View *view) { parentView_ = view; }
    double targetAlpha() const { return targetAlpha_; }
    void setTargetAlpha(double alpha) { targetAlpha_ = alpha; }
    double targetCornerRadius() const { return targetCornerRadius_; }
    void setTargetCornerRadius(double radius) { targetCornerRadius_ = radius; }
    QRectF originFrame() const { return originFrame_; }
    void setOriginFrame(const QRectF &frame) { originFrame_ = frame; }
    QRectF targetFrame() const { return targetFrame_; }
    void setTargetFrame(const QRectF &frame) { targetFrame_ = frame; }

    static constexpr double kToggleDuration = 0.15;

private:
    bool isToggled_ = false;
    int language_ = 0;
    double originAlpha_ = 0;
    double originCornerRadius_ = 0;
    // Views own their subviews; the flag only points at the view it is brought forward in.
    QPointer<kit::View> parentView_;
    double targetAlpha_ = 0;
    double targetCornerRadius_ = 0;
    QRectF originFrame_;
    QRectF targetFrame_;
};
