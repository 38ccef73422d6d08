#include "updater/progress.hpp"

namespace updater {

std::optional<int> progress_percent(std::uint64_t received, std::optional<std::uint64_t> size) {
  if (!size || *size == 0) return std::nullopt;
  if (received >= *size) return 100;
  // Below the size the product fits in 128 bits.
  return static_cast<int>(static_cast<unsigned __int128>(received) * 100 / *size);
}

}  // namespace updater
