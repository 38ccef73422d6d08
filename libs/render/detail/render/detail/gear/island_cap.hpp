#pragma once
// The bound on how many separately moving islands one model part may break
// into: beyond it the remaining islands move together as one.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/detail/warn_once.hpp"

namespace render::gear {

inline constexpr std::size_t kIslandCap = 512;

using Islands = std::vector<std::vector<std::uint32_t>>;

// `islands` unchanged when it holds at most kIslandCap islands; otherwise
// the first kIslandCap - 1 followed by one island holding the indices of
// all the others in order, after the warning "{label}: {count} islands,
// capped at 512" in `once_log`.
Islands cap_islands(std::string_view label, Islands islands, const OnceLog& once_log);

}  // namespace render::gear
