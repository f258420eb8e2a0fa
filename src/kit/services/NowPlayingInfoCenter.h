#pragma once

#include <QVariantMap>
#include <optional>

namespace kit {

// What the app says is playing (title, artist, length of a recording), as the system's media
// controls would show it. The desktop shows none; the value is only kept. Main thread only.
class NowPlayingInfoCenter
{
public:
    static NowPlayingInfoCenter &defaultCenter();

    const std::optional<QVariantMap> &nowPlayingInfo() const { return info_; }
    void setNowPlayingInfo(const std::optional<QVariantMap> &info) { info_ = info; }

private:
    NowPlayingInfoCenter() = default;
    std::optional<QVariantMap> info_;
};

} // namespace kit
