/*
 * Reads VERSION_ID from the given os-release files; a missing value becomes an empty text, which
 * os_version_word turns into "unknown".
 */
#include "tls/os_version.hpp"

namespace tls {

std::string os_version(const std::vector<std::filesystem::path>& files) {
  return base::os_release_value("VERSION_ID", files).value_or("");
}

}  // namespace tls
