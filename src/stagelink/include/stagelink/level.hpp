#pragma once
// The show's meter of the Stage's sound: how loud the block about to reach
// the mixer is, smoothed (quick to rise, slow to fall), in the show feed's
// level with its atomic copy and time for the link's beat events.
#include <span>

namespace show {
struct Feed;
}

namespace stagelink {

// The level of 48 kHz stereo samples: their RMS over 0.35, at most 1. An
// empty block leaves the level as it was but still stamps it.
void meter_level(show::Feed& show, std::span<const float> samples);

}  // namespace stagelink
