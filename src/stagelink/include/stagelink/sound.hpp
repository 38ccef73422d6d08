#pragma once
// Where the Stage's sound starts: the inlet on the Stage's UDP port 7423 and
// the thread "stagelink-sound" that feeds the mixer's stage input. The stage
// sound is not in this build: nothing starts, and the link runs without sound.
#include <optional>

#include "show_link/net/address.hpp"
#include "stagelink/link.hpp"

namespace stagelink {

inline constexpr std::uint16_t kSoundPort = 7423;

// Starts the sound from the Stage machine reached at `stage`; none when it
// does not run (the reason is written to standard error).
std::optional<StageSound> start_sound(const show_link::net::Address& stage);

}  // namespace stagelink
