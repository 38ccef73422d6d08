#include "tls/locations.hpp"

#include "profile/folders.hpp"

namespace tls {

Locations Locations::from_environment() {
  const char* home = profile::FolderEnv::from_process().home;
  if (home == nullptr || home[0] == '\0') return {};
  return Locations{std::filesystem::path(home)};
}

std::optional<std::filesystem::path> Locations::settings_path() const {
  if (!home) return std::nullopt;
  return *home / "Library/Application Support/TikTok LIVE Zovuzo/TTStore/services.json";
}

}  // namespace tls
