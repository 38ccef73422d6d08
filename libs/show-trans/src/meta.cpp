/*
 * Reads a clip folder's meta.json, refusing a file above 1 MiB, and parses it into a Meta. Read
 * and parse errors both come back as text that names the file.
 */
#include "show_trans/clip/meta.hpp"

#include <fmt/format.h>

#include "base/read_capped.hpp"

namespace show_trans::clip {
namespace {

// A clip's description: some names, numbers and short lists.
constexpr std::uint64_t kMetaFileCap = 1 << 20;

}  // namespace

std::expected<Meta, std::string> read_meta(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "meta.json";
  auto text = base::read_capped(path, kMetaFileCap);
  if (!text) return std::unexpected(text.error().about(path));
  auto meta = json::read<Meta>(*text);
  if (!meta) return std::unexpected(fmt::format("{}: {}", path.string(), meta.error().message));
  return std::move(*meta);
}

}  // namespace show_trans::clip
