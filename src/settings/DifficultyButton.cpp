/*
 * Lays out a selectable button with a picture above a level name, and builds the row of three.
 * Selection drives the look: stateDidChange() notices that it changed and calls showSelection(),
 * which sets strength and font and then has updateView() work out the insets again. Those insets
 * depend on the measured title, so updateView() must run after anything that alters the name or
 * the font.
 */
#include "settings/DifficultyButton.h"

#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QMarginsF>

#include <algorithm>

namespace {
constexpr int kSelectedFontStyle = 0;
constexpr int kFontStyle = 6;
} // namespace

DifficultyButton::DifficultyButton(const QRectF &frame, int difficultyLevel, const kit::Image &image)
    : kit::Button(frame), difficultyLevel_(difficultyLevel)
{
    setImage(image);
    setTitleColor(Qt::white);
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.1));
    layer()->setCornerRadius(4);
    IOUtilities::enableAutoshrink(this);
    showSelection();
}

void DifficultyButton::setDifficultyLevel(int level)
{
    difficultyLevel_ = level;
    updateView();
}

void DifficultyButton::stateDidChange()
{
    kit::Button::stateDidChange();
    // Comparing with the selection last shown keeps other state changes from setting the font and
    // insets again.
    if (isSelected() != shownSelected_)
        showSelection();
}

void DifficultyButton::showSelection()
{
    shownSelected_ = isSelected();
    setAlpha(shownSelected_ ? 1.0 : 0.5);
    // The face changes, the size stays.
    KVXUtilities::setFontWithStyle(this, shownSelected_ ? kSelectedFontStyle : kFontStyle);
    updateView();
}

void DifficultyButton::updateView()
{
    const QString name = Util::getDifficultyLevelName(difficultyLevel_);
    setTitle(name, kit::Control::Normal);
    setTitle(name, kit::Control::Selected);
    // The picture stands centred above the title, kImageTitleSpacing apart, the pair centred in
    // the button; the title keeps kTitleSideInset from either side.
    const QSizeF image = currentImage().size();
    const QSizeF title = IOUtilities::getCurrentSize(this);
    // For a button 100 wide, a 40 x 40 picture and a 50 x 20 title, the picture gets left min(50,
    // 60) = 50 and top -(20 + 10) = -30; the title gets left -40 + 5 = -35, right 5 and bottom
    // -(40 + 10) = -50.
    setImageEdgeInsets(QMarginsF(std::min(title.width(), bounds().width() - image.width()), -(title.height() + kImageTitleSpacing), 0, 0));
    setTitleEdgeInsets(QMarginsF(-image.width() + kTitleSideInset, 0, kTitleSideInset, -(image.height() + kImageTitleSpacing)));
}

QRectF DifficultyButton::titleRectForContentRect(const QRectF &contentRect) const
{
    const QRectF placed = kit::Button::titleRectForContentRect(contentRect);
    if (placed.isEmpty())
        return placed;
    // In a content width of 100, a title measuring 120 is cut to 100 - 2 * 5 = 90 and centred,
    // leaving 5 on either side; top and height stay as the base class placed them.
    const double width = std::min(IOUtilities::getCurrentSize(this).width(), contentRect.width() - 2 * kTitleSideInset);
    return QRectF(contentRect.center().x() - width / 2, placed.top(), width, placed.height());
}

QList<DifficultyButton *> DifficultyButton::addRow(kit::View *wrapper, double height, double gap, double fontSize,
                                                   const std::function<void(DifficultyButton *)> &touchUp)
{
    static const char *const images[] = {"difficulty_icon_beginner", "difficulty_icon_intermediate", "difficulty_icon_advanced"};
    // Three buttons have two gaps between them: 320 wide with a gap of 10 gives (320 - 20) / 3 =
    // 100, at x 0, 110 and 220.
    const double side = (wrapper->bounds().width() - 2 * gap) / 3;
    QList<DifficultyButton *> buttons;
    double x = 0;
    for (int level = 1; level <= 3; ++level) {
        auto *button = new DifficultyButton(QRectF(x, 0, side, height), level,
                                            kit::Image::named(Util::getImageByDevice(QString::fromLatin1(images[level - 1]))));
        button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(fontSize));
        // The constructor placed picture and title for the font it had then; the new size needs a
        // fresh measurement.
        button->updateView();
        button->addTarget(button, [button, touchUp](kit::Control *) { touchUp(button); }, kit::Control::TouchUpInside);
        wrapper->addSubview(button);
        buttons << button;
        x += side + gap;
    }
    return buttons;
}
