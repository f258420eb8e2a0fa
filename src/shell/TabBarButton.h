#pragma once

#include "kit/screens/TabBarItem.h"

// An item of the home screen's tab bar: its picture, its title in the mother language and its
// style (0 categories, 1 lessons, 2 statistics and profile, 3 leaderboard).
class TabBarButton : public kit::TabBarItem
{
    Q_OBJECT
public:
    using kit::TabBarItem::TabBarItem;

    // Stores the style, loads the style's picture (dimmed to half for the normal state, as it is
    // for the selected one, never tinted), lifts the title by 4 points on phones, then
    // updateLocalization().
    void setStyle(int style);
    // The title becomes the text of the style's key; the home screen calls it again when the
    // mother language changes.
    void updateLocalization();

    // The English title of a style; a null string for an unknown style.
    static QString getTitleForStyle(int style);
    static QString getLocalizedTitleForStyle(int style);
    // "tab_bar_button_" and the lower-cased English title.
    static QString getImageNameForStyle(int style);

    int buttonStyle() const { return buttonStyle_; }
    // Only stores the style; picture and title stay.
    void setButtonStyle(int style) { buttonStyle_ = style; }

private:
    int buttonStyle_ = 0;
};
