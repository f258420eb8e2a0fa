/*
 * Builds the one shared centre on first use and hands it out.
 */
#include "kit/services/NowPlayingInfoCenter.h"

namespace kit {

NowPlayingInfoCenter &NowPlayingInfoCenter::defaultCenter()
{
    static NowPlayingInfoCenter center;
    return center;
}

} // namespace kit
