#pragma once

#include <QColor>
#include <functional>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

// The views the category-complete and level-up screens share, top to bottom: the title, the round
// picture (category picture or level badge) with the big text in or under it, the share caption
// with the Facebook and Twitter buttons, and the continue button at the bottom. Values per device
// (pad, phone, 3.5-inch phone).
struct CelebrationLayout
{
    QRectF title;
    QRectF picture;
    QRectF caption; // the category's name or the level text, under the picture
    QRectF share;
    QRectF facebook;
    QRectF twitter;

    static CelebrationLayout forScreen(const QSizeF &screen);

    // The round share button with the network's white sign on its colour.
    static kit::Button *makeShareButton(const QRectF &frame, const QString &imageName, const QColor &colour);
    // A white centred label of one line that shrinks to fit.
    static kit::Label *makeLabel(const QRectF &frame);
    // The background picture filling the screen.
    static kit::ImageView *makeBackground(const QSizeF &screen);

    // The screen's root made screen-sized and black, with the background picture and the title
    // label added.
    struct Stage
    {
        kit::ImageView *background;
        kit::Label *title;
    };
    Stage addStage(kit::View *root, const QSizeF &screen) const;

    // The share caption, the Facebook and Twitter buttons and the continue button, added to `root`
    // with the three actions wired.
    struct ShareRow
    {
        kit::Label *caption;
        kit::Button *facebook;
        kit::Button *twitter;
        kit::Button *continueButton;

        // Before the screen appears: no caption yet, the app's continue button, the caption's font.
        void prepare(int captionFontStyle, double captionFontSize) const;
        // As it appears: the "SHARE" caption and the continue title.
        void showTexts() const;
    };
    ShareRow addShareRow(kit::View *root, const QSizeF &screen, std::function<void()> onFacebook, std::function<void()> onTwitter,
                         std::function<void()> onContinue) const;
};
