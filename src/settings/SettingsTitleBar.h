#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QObject;

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

// The title bar the settings screens share: a dark bar across the top of the screen's view, the
// back (or close) button on its left as wide as the bar is high, the title centred between that
// width on either side, white and shrinking to fit, and a faint line along its bottom. Main thread.
struct SettingsTitleBar
{
    // The screens' own background, the bar's, and the line's.
    static QColor screenColor() { return QColor(24, 44, 66); }
    static QColor barColor() { return QColor(16, 32, 50); }
    static QColor separatorColor() { return QColor(255, 255, 255, 26); }

    kit::View *bar = nullptr;
    kit::Button *button = nullptr;
    kit::Label *title = nullptr;
    kit::View *separator = nullptr;

    // `image`: the button's picture name (taken by device); `tapped` runs while `owner` lives.
    static SettingsTitleBar make(kit::View *screen, double height, const QString &image, const QFont &titleFont,
                                 const QObject *owner, std::function<void()> tapped);
};
