/*
 * Computes where everything on a celebration screen goes and makes the views to match. forScreen
 * works from both ends: title, picture and caption are stacked down from the top, the share row is
 * measured up from the bottom, and a taller screen widens the space between them. addStage comes
 * before addShareRow so that the background stays lowest; prepare and showTexts then work on the
 * row that addShareRow returned.
 */
#include "lesson/CelebrationLayout.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

CelebrationLayout CelebrationLayout::forScreen(const QSizeF &screen)
{
    using G = IOUtilitiesGlobals;
    const double width = screen.width();
    const double margin = G::getValueByDeviceForPad(60, 20);
    CelebrationLayout layout;
    layout.title = QRectF(margin, G::getValueByDeviceForPad(110, 60, 36), width - 2 * margin, G::getValueByDeviceForPad(70, 44, 40));
    const double side = G::getValueByDeviceForPad(280, 170, 130);
    // On a 768 by 1024 pad the title ends at 110 + 70 = 180, so the picture starts at (244, 230)
    // and ends at 510, and the caption runs from 534 to 594.
    layout.picture = QRectF((width - side) / 2, layout.title.bottom() + G::getValueByDeviceForPad(50, 26, 14), side, side);
    layout.caption = QRectF(margin, layout.picture.bottom() + G::getValueByDeviceForPad(24, 14, 8), width - 2 * margin,
                            G::getValueByDeviceForPad(60, 40, 36));
    // The share row sits above the continue button (its top is 72 + 20 above the bottom on a pad,
    // 52 + 10 on phones).
    const double button = G::getValueByDeviceForPad(80, 56, 50);
    // The same pad gives 1024 - 92 - 60 - 80 = 792. The 92 and 62 repeat the top of the continue
    // button, whose frame addShareRow takes from continueButtonFrameInSize, so a change there has
    // to be made here too.
    const double buttonsTop = screen.height() - G::getValueByDeviceForPad(92, 62) - G::getValueByDeviceForPad(60, 34, 18) - button;
    const double gap = G::getValueByDeviceForPad(40, 28);
    // Half the gap lies on each side of the screen's middle: on that pad Facebook spans 284 to 364
    // and Twitter 404 to 484.
    layout.facebook = QRectF(width / 2 - gap / 2 - button, buttonsTop, button, button);
    layout.twitter = QRectF(width / 2 + gap / 2, buttonsTop, button, button);
    const double shareHeight = G::getValueByDeviceForPad(44, 30);
    layout.share = QRectF(margin, buttonsTop - shareHeight - G::getValueByDeviceForPad(12, 6), width - 2 * margin, shareHeight);
    return layout;
}

kit::Button *CelebrationLayout::makeShareButton(const QRectF &frame, const QString &imageName, const QColor &colour)
{
    kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(colour);
    // Round only as long as the frame is square, as forScreen makes it.
    button->layer()->setCornerRadius(frame.width() / 2);
    button->setImage(kit::Image::named(Util::getImageByDevice(imageName)), kit::Control::Normal);
    return button;
}

kit::Label *CelebrationLayout::makeLabel(const QRectF &frame)
{
    auto *label = new kit::Label(frame);
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

kit::ImageView *CelebrationLayout::makeBackground(const QSizeF &screen)
{
    auto *background = new kit::ImageView(QRectF(QPointF(), screen));
    background->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than the view, so the overflow is cut off.
    background->setClipsToBounds(true);
    return background;
}

// The actions are copied into the buttons' handlers, so whatever they capture must live as long as
// the buttons can be tapped.
CelebrationLayout::ShareRow CelebrationLayout::addShareRow(kit::View *root, const QSizeF &screen, std::function<void()> onFacebook,
                                                           std::function<void()> onTwitter, std::function<void()> onContinue) const
{
    ShareRow row{};
    row.caption = makeLabel(share);
    root->addSubview(row.caption);
    row.facebook = makeShareButton(facebook, QStringLiteral("share_facebook"), QColor(59, 89, 152));
    row.facebook->addTarget(root, [onFacebook](kit::Control *) { onFacebook(); }, kit::Control::TouchUpInside);
    root->addSubview(row.facebook);
    row.twitter = makeShareButton(twitter, QStringLiteral("share_twitter"), QColor(29, 161, 242));
    row.twitter->addTarget(root, [onTwitter](kit::Control *) { onTwitter(); }, kit::Control::TouchUpInside);
    root->addSubview(row.twitter);
    row.continueButton = kit::Button::withType(kit::Button::Type::Custom);
    row.continueButton->setFrame(KVXUtilities::continueButtonFrameInSize(screen));
    row.continueButton->addTarget(root, [onContinue](kit::Control *) { onContinue(); }, kit::Control::TouchUpInside);
    root->addSubview(row.continueButton);
    return row;
}

// Needs a row filled by addShareRow, since it uses the view pointers unchecked. It can be const
// because it changes the views, not the pointers.
void CelebrationLayout::ShareRow::prepare(int captionFontStyle, double captionFontSize) const
{
    caption->setText(QString());
    KVXUtilities::setContinueButtonStyle(continueButton);
    KVXUtilities::setContinueButtonSize(continueButton);
    KVXUtilities::setFontWithStyle(caption, captionFontStyle, captionFontSize);
}

void CelebrationLayout::ShareRow::showTexts() const
{
    caption->setText(MultiLang::localizedStringForKey(QStringLiteral("SHARE")));
    KVXUtilities::setNormalLocalizedText(continueButton, QStringLiteral("MAINLESSON_UI_CONTINUE"));
}

CelebrationLayout::Stage CelebrationLayout::addStage(kit::View *root, const QSizeF &screen) const
{
    root->setFrame(QRectF(QPointF(), screen));
    root->setBackgroundColor(Qt::black);
    Stage stage{makeBackground(screen), makeLabel(title)};
    // Added in drawing order, with the background below the title; views a screen adds later land
    // above both.
    root->addSubview(stage.background);
    root->addSubview(stage.title);
    return stage;
}
