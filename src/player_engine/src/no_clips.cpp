/*
 * Stands in where clips cannot be played: play() drops the command and reports an error state
 * instead.
 */
#include "player_engine/loop/clip_stage.hpp"

namespace player_engine {

void NoClips::play(Play cmd, base::Clock::Instant) {
  write_(PlayerState{.playing = false, .path = std::nullopt,
                     .error = "clip playback is not available", .plays = 0});
  (void)cmd;
}

}  // namespace player_engine
