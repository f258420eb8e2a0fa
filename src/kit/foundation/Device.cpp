/*
 * Keeps the emulated device class in one process-wide variable, a phone until set otherwise, and
 * maps classes to sizes and names.
 */
#include "kit/foundation/Device.h"

namespace kit {

namespace {
Device::Class g_current = Device::Class::Phone;
}

Device::Class Device::current() { return g_current; }

void Device::setCurrent(Class deviceClass) { g_current = deviceClass; }

QSizeF Device::screenSize(Class deviceClass)
{
    switch (deviceClass) {
    case Class::Phone4: return {320, 480};
    case Class::Pad: return {768, 1024};
    // Leaves the switch for the shared return below, which also serves a value outside the enum.
    case Class::Phone: break;
    }
    return {375, 667};
}

QString Device::name(Class deviceClass)
{
    switch (deviceClass) {
    case Class::Phone4: return QStringLiteral("phone4");
    case Class::Pad: return QStringLiteral("pad");
    case Class::Phone: break;
    }
    return QStringLiteral("phone");
}

std::optional<Device::Class> Device::fromName(const QString &name)
{
    // Compares against name(), so both directions agree; the match is case-sensitive, and "Pad"
    // finds nothing.
    for (Class c : {Class::Phone, Class::Phone4, Class::Pad})
        if (Device::name(c) == name)
            return c;
    return std::nullopt;
}

} // namespace kit
