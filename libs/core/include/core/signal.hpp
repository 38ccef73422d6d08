#pragma once
// The music signals a reaction, a clip mix or a bone driver can follow: one
// level of the music analysis the renderer feeds to the scene every frame.
#include <cstdint>

#include "json/record.hpp"

namespace core::features {

enum class Signal : std::uint8_t {
  Energy, Bass, Mid, High, Onset, Kick, Beat,
  Bar,  // the position within the current bar, 0 up to 1
};

}  // namespace core::features

template <>
inline constexpr auto json::shape<core::features::Signal> = json::enumeration<core::features::Signal>(
    "energy", "bass", "mid", "high", "onset", "kick", "beat", "bar");
