#pragma once
#include <chrono>
#include <cstdint>

namespace show_out {

// Milliseconds since the UNIX epoch; 0 for a clock set before it.
inline std::uint64_t wall_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace show_out
