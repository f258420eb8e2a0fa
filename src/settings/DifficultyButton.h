#pragma once

#include "kit/controls/Button.h"
#include "kit/images/Image.h"

#include <QList>
#include <functional>

// One level of the language screen's difficulty choice: the level's picture over its name in the
// mother language, on a light shade with rounded corners; full strength and the regular face when
// selected, half strength and the light face when not. Main thread only.
class DifficultyButton : public kit::Button
{
    Q_OBJECT
public:
    static constexpr double kImageTitleSpacing = 10;
    static constexpr double kTitleSideInset = 5;

    // `difficultyLevel`: 1 beginner, 2 intermediate, 3 advanced.
    DifficultyButton(const QRectF &frame, int difficultyLevel, const kit::Image &image);

    // The three levels side by side across `wrapper`, `gap` apart, in level order, each with its
    // picture, the light face of `fontSize` and `touchUp` on touch-up inside.
    static QList<DifficultyButton *> addRow(kit::View *wrapper, double height, double gap, double fontSize,
                                            const std::function<void(DifficultyButton *)> &touchUp);

    int difficultyLevel() const { return difficultyLevel_; }
    void setDifficultyLevel(int level);

    // The level's name as the title (normal and selected), the picture placed above it.
    void updateView();

    // Below the picture the title may take the button's width, less the side insets.
    QRectF titleRectForContentRect(const QRectF &contentRect) const override;

protected:
    void stateDidChange() override;

private:
    void showSelection();

    int difficultyLevel_ = 0;
    bool shownSelected_ = false;
};
