#include "app/page_files.hpp"

#include <algorithm>

namespace app {

std::optional<shell::EmbeddedFile> page_file(std::string_view path) {
  const auto written = generated_ui();
  const auto found = std::ranges::find(written, path, &shell::EmbeddedFile::path);
  if (found != written.end()) return *found;
  return shell::find_embedded_ui(path);
}

}  // namespace app
