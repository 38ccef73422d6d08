#include "render/detail/stays_inside.hpp"

#include <system_error>

#include "base/confine.hpp"

namespace render {

namespace fs = std::filesystem;

bool stays_inside(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  const fs::path root = fs::absolute(folder, error);
  if (error) return false;
  const fs::path full = fs::absolute(path, error);
  if (error) return false;
  // A path that leaves the folder lexically starts with "..", which is refused.
  return base::confine(root, full.lexically_relative(root)).has_value();
}

}  // namespace render
