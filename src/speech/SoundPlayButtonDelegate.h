#pragma once

// Told of every tap on a sound play button, with the speed the owner should play at.
class SoundPlayButtonDelegate
{
public:
    virtual ~SoundPlayButtonDelegate() = default;
    // speed: 0 normal, 1 slow.
    virtual void didTapSoundPlayButtonWithSpeed(int speed) = 0;
};
