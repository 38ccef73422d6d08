#include "show_trans/clip/meta.hpp"

#include <fmt/format.h>

#include "show_trans/clip/reader.hpp"

namespace show_trans::clip {

std::expected<Meta, std::string> read_meta(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "meta.json";
  auto text = read_whole_file(path);
  if (!text) return std::unexpected(fmt::format("{}: {}", path.string(), text.error()));
  auto meta = json::read<Meta>(*text);
  if (!meta) return std::unexpected(fmt::format("{}: {}", path.string(), meta.error().message));
  return std::move(*meta);
}

}  // namespace show_trans::clip
