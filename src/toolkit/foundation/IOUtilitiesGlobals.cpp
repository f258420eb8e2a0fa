#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/Device.h"

// The facts are read from the device on every call: tests and the command line switch it.
bool IOUtilitiesGlobals::isPhone() { return !kit::Device::isPad(); }

bool IOUtilitiesGlobals::isPad() { return kit::Device::isPad(); }

bool IOUtilitiesGlobals::isPhone4() { return kit::Device::screenSize().height() == 480; }

bool IOUtilitiesGlobals::isRetina() { return kit::Device::scale() >= 2; }


double IOUtilitiesGlobals::getValueByDeviceForPad(double pad, double phone5, double phone4)
{
    return getObjectByDeviceForPad<double>(pad, phone5, phone4);
}

double IOUtilitiesGlobals::getValueByDeviceForPad(double pad, double phone)
{
    return getValueByDeviceForPad(pad, phone, phone);
}

double IOUtilitiesGlobals::getValueByDeviceForPhone(double phone)
{
    return getValueByDeviceForPad(phone * 2, phone, phone);
}
