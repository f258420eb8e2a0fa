#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

namespace kit {

// The device the window emulates: its class, its size in points and its drawing scale.
class Device
{
public:
    enum class Class { Phone, Phone4, Pad };

    static Class current();
    // Tests and the command line switch the device class.
    static void setCurrent(Class deviceClass);

    static QSizeF screenSize(Class deviceClass);
    static QSizeF screenSize() { return screenSize(current()); }
    static constexpr double scale() { return 2.0; }
    static bool isPad() { return current() == Class::Pad; }

    static QString name(Class deviceClass);
    // "phone", "phone4" or "pad"; anything else is empty.
    static std::optional<Class> fromName(const QString &name);
};

} // namespace kit
