#pragma once
// The music band that a stage record follows (a light, an effect channel, an
// orbit): one enumeration for every record, read and written by its name.
#include <cstdint>

#include "core/music_frame.hpp"
#include "json/record.hpp"

namespace core::visuals {

enum class Band : std::uint8_t { Sub, Bass, Lowmid, Mid, High };

// The band's level in `music`, 0..1 (`lowmid` averages bass and mid before
// the clamp; not a number counts as 0).
float level(Band band, const features::MusicFrame& music);

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::Band> =
    json::enumeration<core::visuals::Band>("sub", "bass", "lowmid", "mid", "high");
