/*
 * Checks that a relative name, with symbolic links followed, stays strictly below a folder, and
 * returns the plain joined path, not the resolved one.
 */
#include "base/confine.hpp"

#include <algorithm>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> confine(const fs::path& folder, const fs::path& name) {
  if (name.has_root_path()) return std::unexpected("an absolute path");
  if (std::ranges::find(name, fs::path("..")) != name.end()) return std::unexpected("a \"..\" step");
  std::error_code error;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return std::unexpected(error.message());
  const fs::path joined = folder / name;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(joined, error), error);
  if (error) return std::unexpected(error.message());
  // Compares whole path elements, not characters: /srv/ab is not inside /srv/a. The folder itself,
  // as from the name ".", is refused too.
  const auto [root_end, _] = std::ranges::mismatch(root, resolved);
  if (root_end != root.end() || resolved == root) return std::unexpected("leads outside its folder");
  return joined;
}

}  // namespace base
