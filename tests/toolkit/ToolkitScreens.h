#pragma once

#include "kit/foundation/Device.h"
#include "support/Screenshots.h"

#include <string>

// A device's name as a test row name.
inline std::string deviceRowName(kit::Device::Class deviceClass) { return kit::Device::name(deviceClass).toStdString(); }
