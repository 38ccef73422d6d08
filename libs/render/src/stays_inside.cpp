#include "render/detail/stays_inside.hpp"

#include <algorithm>
#include <system_error>

namespace render {

namespace fs = std::filesystem;

bool stays_inside(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return false;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return false;
  const auto [root_end, _] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  return root_end == root.end() && resolved != root;
}

}  // namespace render
