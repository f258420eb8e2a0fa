#pragma once

#include "kit/layers/Layer.h"

// The sharp shadow: a hard-edged black shadow down and to the left, used by the shaped buttons
// and masks. Main thread only.
namespace KVXUtilities {

// How far the sharp shadow lies from its layer: 3 points on phones, 6 on pads.
double getSharpShadowDistance();

// Shows (opacity 0.2) or hides (0) the sharp shadow; animated over 0.6 s. Nothing happens when
// the shadow already has that opacity.
void setSharpShadowHidden(kit::Layer *layer, bool hidden, bool animated);

} // namespace KVXUtilities
