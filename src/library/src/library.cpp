#include "library/library.hpp"

#include <system_error>

namespace library {

std::filesystem::path clips_folder(const std::filesystem::path& data_dir) { return data_dir / "clips"; }

void purge_admin_cache(const std::filesystem::path& clips_dir) {
  std::error_code ignored;
  std::filesystem::remove_all(clips_dir / "admin", ignored);
}

}  // namespace library
