#pragma once

#include "kit/text/Label.h"

#include <QString>

// Label fonts by the app's style numbers (0 regular, 6 light, ...) and localised text changes.
// Every font change turns auto-shrink on. Main thread only.
namespace KVXUtilities {

void setFontWithStyle(kit::Label *label, int style, double size);
// At the current font's size.
void setFontWithStyle(kit::Label *label, int style);
void setRegularFont(kit::Label *label);
void setLightFont(kit::Label *label);
// Cross-fades to the mother language's text for the key.
void transitionWithLocalizedText(kit::Label *label, const QString &key);

} // namespace KVXUtilities
