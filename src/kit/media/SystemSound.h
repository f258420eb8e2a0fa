#pragma once

#include <QString>
#include <functional>

namespace kit {

// A short sound played once and forgotten (a tap, a click). Any number may sound at once; each
// frees itself after its completion has run.
class SystemSound
{
public:
    // False when the file cannot be played; the completion then never runs.
    static bool play(const QString &path, std::function<void()> completion = {});
    // How many are sounding now (for tests and diagnostics).
    static int soundingCount();
};

} // namespace kit
