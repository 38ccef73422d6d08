/*
 * Leaves the reading and the cap to base::read_capped and turns its error into text; too_large is
 * tested first because it takes the caller's wording instead of path and reason.
 */
#include "read_capped.hpp"

#include <fmt/format.h>

#include "base/read_capped.hpp"

namespace scene_src {

std::expected<std::vector<std::uint8_t>, std::string> read_capped(const std::filesystem::path& path, std::uint64_t cap,
                                                                  std::string_view too_big) {
  auto bytes = base::read_capped<std::vector<std::uint8_t>>(path, cap);
  if (bytes) return std::move(*bytes);
  if (bytes.error().too_large) return std::unexpected(std::string(too_big));
  return std::unexpected(fmt::format("cannot open {}: {}", path.string(), bytes.error().reason));
}

}  // namespace scene_src
