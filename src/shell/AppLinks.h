#pragma once

#include <QString>

// The app's web address: the scheme and host of the pages that activities and incoming links name
// (the host of the store page in resources/Info.json).
namespace AppLinks {

inline QString webScheme() { return QStringLiteral("https"); }
inline QString webHost() { return QStringLiteral("zentra.example"); }

} // namespace AppLinks
