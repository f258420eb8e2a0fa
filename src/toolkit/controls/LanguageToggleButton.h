#pragma once

#include "kit/controls/Button.h"

#include <QList>

class LanguageToggleButtonDelegate;
class LanguageToggleFlagImageView;

// A small button of two overlapping round flags: the mother language's in front, the target
// language's behind at half alpha. Each touch-up swaps them and tells the delegate whether the
// mother language is now in front; lists use it to choose the language they search or show.
class LanguageToggleButton : public kit::Button
{
    Q_OBJECT
public:
    // Style 1 on pads, 0 on phones.
    static LanguageToggleButton *button();
    // Style 0: the phone layout on every device; style 1: the layout of the running device class.
    // Not usable until build().
    static LanguageToggleButton *buttonWithStyle(int style);

    // Sets up the flags from the current languages, and the touch handling.
    void build();
    // Front flag = current mother language, back flag = current target language; the places and
    // the toggled state stay.
    void updateFlagImages();
    bool isMotherLanguageSelected() const;
    // The language of the flag in front.
    int getSelectedLanguageId() const;

    void onButtonTouchDown(kit::Control *sender);
    void onButtonTouchUp(kit::Control *sender);
    // A touch taken away (by a scrolling list) leaves the flags at their places' alphas.
    void onButtonTouchCancel(kit::Control *sender);

    // Not owned; cleared by its owner before it goes.
    LanguageToggleButtonDelegate *delegate() const { return delegate_; }
    void setDelegate(LanguageToggleButtonDelegate *delegate) { delegate_ = delegate; }
    kit::View *viewContent() const { return viewContent_; }
    LanguageToggleFlagImageView *imageViewForeground() const { return imageViewForeground_; }
    LanguageToggleFlagImageView *imageViewBackground() const { return imageViewBackground_; }
    const QList<LanguageToggleFlagImageView *> &imageViews() const { return imageViews_; }
    double imageViewForegroundCornerRadius() const { return imageViewForegroundCornerRadius_; }
    void setImageViewForegroundCornerRadius(double radius) { imageViewForegroundCornerRadius_ = radius; }
    double imageViewBackgroundCornerRadius() const { return imageViewBackgroundCornerRadius_; }
    void setImageViewBackgroundCornerRadius(double radius) { imageViewBackgroundCornerRadius_ = radius; }
    QRectF imageViewForegroundFrame() const { return imageViewForegroundFrame_; }
    void setImageViewForegroundFrame(const QRectF &frame) { imageViewForegroundFrame_ = frame; }
    QRectF imageViewBackgroundFrame() const { return imageViewBackgroundFrame_; }
    void setImageViewBackgroundFrame(const QRectF &frame) { imageViewBackgroundFrame_ = frame; }

    // The layout of a style: the content's size and the two places, front one wider.
    struct Layout
    {
        QSizeF contentSize;
        QRectF foregroundFrame;
        QRectF backgroundFrame;
    };
    static Layout layoutForStyle(int style);

private:
    LanguageToggleButton();
    void loadContent(int style);

    LanguageToggleButtonDelegate *delegate_ = nullptr;
    kit::View *viewContent_ = nullptr;
    LanguageToggleFlagImageView *imageViewForeground_ = nullptr;
    LanguageToggleFlagImageView *imageViewBackground_ = nullptr;
    QList<LanguageToggleFlagImageView *> imageViews_;
    double imageViewForegroundCornerRadius_ = 0;
    double imageViewBackgroundCornerRadius_ = 0;
    QRectF imageViewForegroundFrame_;
    QRectF imageViewBackgroundFrame_;
    bool touchHandling_ = false;
};
