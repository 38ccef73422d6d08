/*
 * Turns a path written in a pack into the bytes of its file. The text of the path is checked
 * first, which refuses absolute paths and `..` without touching the disk. The file is then opened
 * beneath the pack folder's descriptor, where a link leading outside fails with EXDEV and gets the
 * same message as a textual refusal. Reading is capped at kPackFileBytes.
 */
#include <fmt/format.h>

#include <cerrno>

#include "base/read_capped.hpp"
#include "beneath.hpp"
#include "player/roomfx/load.hpp"

namespace player::roomfx {

std::string leaves_the_pack(std::string_view path) { return fmt::format("path {} leaves the pack", path); }

std::expected<std::filesystem::path, std::string> inside(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::unexpected(leaves_the_pack(path));
  // Empty components and "." after the first are dropped, as path parsing does.
  bool first = true;
  for (std::size_t start = 0; start <= path.size();) {
    // With no slash left, find gives npos and min turns it into the end of the text. "a/" yields
    // "a", then an empty part, then the loop stops.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part == ".." || (part == "." && first)) return std::unexpected(leaves_the_pack(path));
    first = false;
    start = end + 1;
  }
  return std::filesystem::path(path);
}

FileReader pack_files(const std::filesystem::path& pack_dir) {
  return [pack_dir](std::string_view path) -> std::expected<std::string, std::string> {
    auto relative = inside(path);
    if (!relative) return std::unexpected(std::move(relative.error()));
    auto cannot = [&](const base::OpenFailure& failure) {
      if (failure.error == EXDEV) return std::unexpected(leaves_the_pack(path));
      return std::unexpected(fmt::format("{}: {}", path, failure.reason));
    };
    auto folder = open_folder(pack_dir);
    if (!folder) return cannot(folder.error());
    auto file = base::open_regular_beneath(folder->get(), *relative);
    if (!file) return cannot(file.error());
    auto bytes = base::read_capped(file->get(), kPackFileBytes);
    if (!bytes) return std::unexpected(bytes.error().about(std::string(path)));
    return std::move(*bytes);
  };
}

}  // namespace player::roomfx
