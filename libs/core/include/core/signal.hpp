#pragma once
// The music signals a reaction, a clip mix or a bone driver can follow: one
// level of the music analysis the renderer feeds to the scene every frame.
#include <cstdint>

#include "json/record.hpp"

namespace show_core::features {

enum class Signal : std::uint8_t {
  Energy, Bass, Mid, High, Onset, Kick, Beat,
  Bar,  // the position within the current bar, 0 up to 1
};

}  // namespace show_core::features

template <>
inline constexpr auto json::shape<show_core::features::Signal> = json::enumeration<show_core::features::Signal>(
    "energy", "bass", "mid", "high", "onset", "kick", "beat", "bar");
