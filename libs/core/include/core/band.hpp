#pragma once
// The music band that a stage record follows (a light, an effect channel, an
// orbit): one enumeration for every record, read and written by its name.
#include <cstdint>

#include "json/record.hpp"

namespace show_core::visuals {

enum class Band : std::uint8_t { Sub, Bass, Lowmid, Mid, High };

}  // namespace show_core::visuals

template <>
inline constexpr auto json::shape<show_core::visuals::Band> =
    json::enumeration<show_core::visuals::Band>("sub", "bass", "lowmid", "mid", "high");
