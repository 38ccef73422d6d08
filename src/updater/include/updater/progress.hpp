#pragma once
// The download progress sent to the pages: a running total of received bytes
// against the size the server stated.
#include <cstdint>
#include <optional>

namespace updater {

// Percent of `size` received, capped at 100; nothing when the size is unknown or 0.
std::optional<int> progress_percent(std::uint64_t received, std::optional<std::uint64_t> size);

}  // namespace updater
