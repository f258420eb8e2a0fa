// What screens read by key and by name: an interface text in the current interface language, and
// a picture in the size made for the device.
#pragma once

#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/images/Image.h"

#include <QString>

namespace ScreenResources {

inline QString text(const char *key) { return MultiLang::localizedStringForKey(QString::fromLatin1(key)); }

inline kit::Image deviceImage(const QString &name) { return kit::Image::named(Util::getImageByDevice(name)); }

} // namespace ScreenResources
