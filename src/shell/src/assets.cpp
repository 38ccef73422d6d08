/*
 * Finds an embedded page by binary search, which needs embedded_ui to list its files in ascending
 * order of path.
 */
#include "shell/assets.hpp"

#include <algorithm>

namespace shell {

std::optional<EmbeddedFile> find_embedded_ui(std::string_view path) {
  const auto files = embedded_ui();
  const auto found = std::lower_bound(files.begin(), files.end(), path,
                                      [](const EmbeddedFile& file, std::string_view key) { return file.path < key; });
  if (found == files.end() || found->path != path) return std::nullopt;
  return *found;
}

}  // namespace shell
