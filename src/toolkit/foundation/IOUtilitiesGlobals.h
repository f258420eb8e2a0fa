#pragma once

#include <type_traits>

// Device checks and the values every hand-written layout picks per device class: the pad, the
// 3.5-inch phone ("phone4") and every other phone ("phone5"). Class operations only; no state.
class IOUtilitiesGlobals
{
public:
    IOUtilitiesGlobals() = delete;

    static bool isPhone();
    static bool isPad();
    // Only the screen height is looked at; the choosers ask isPad() first.
    static bool isPhone4();
    static bool isRetina();

    static double getValueByDeviceForPad(double pad, double phone5, double phone4);
    static double getValueByDeviceForPad(double pad, double phone);
    // Pads get twice the phone value.
    static double getValueByDeviceForPhone(double phone);

    // Objects pass through unchanged; an empty one (null string, nullptr) comes back as it was.
    // Taken by value so that literals decay ("a" and "bc" choose as const char *).
    template <class T>
    static T getObjectByDeviceForPad(T pad, std::type_identity_t<T> phone5, std::type_identity_t<T> phone4)
    {
        if (isPad())
            return pad;
        return isPhone4() ? phone4 : phone5;
    }
    template <class T>
    static T getObjectByDeviceForPad(T pad, std::type_identity_t<T> phone)
    {
        return getObjectByDeviceForPad(pad, phone, phone);
    }
};
