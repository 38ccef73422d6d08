#include "player/transition/row_workers.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace player::transition {
namespace {

constexpr std::size_t kMaxParts = 4;

}  // namespace

RowWorkers::RowWorkers() : fork_join_("blend-rows", std::min(base::processors(), kMaxParts)) {
  if (fork_join_.start_error()) base::panic("failed to spawn thread");
}

void RowWorkers::run(std::uint32_t height, const Rows& rows) {
  const auto parts = static_cast<std::uint32_t>(fork_join_.workers() + 1);
  const std::uint32_t chunk = (height + parts - 1) / parts;
  fork_join_.run_or_rethrow(parts, [&](std::size_t part) {
    const std::uint32_t first = static_cast<std::uint32_t>(part) * chunk;
    if (first < height) rows(first, std::min(height, first + chunk));
  });
}

}  // namespace player::transition
