/*
 * Supplies the home folder from the environment, the built-in program path, and the settings path,
 * which needs a known home.
 */
#include "tls/locations.hpp"

#include "base/user_dirs.hpp"

namespace tls {

Locations Locations::from_environment() {
  return Locations{base::home_dir()};
}

std::filesystem::path Locations::default_program() { return ZZ_LIVE_ZOVUZO_PROGRAM; }

std::optional<std::filesystem::path> Locations::settings_path() const {
  if (!home) return std::nullopt;
  return *home / "Library/Application Support/TikTok LIVE Zovuzo/TTStore/services.json";
}

}  // namespace tls
