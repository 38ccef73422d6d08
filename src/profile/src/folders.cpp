#include "profile/folders.hpp"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace profile {
namespace fs = std::filesystem;
namespace {

bool set(const char* value) { return value != nullptr && value[0] != '\0'; }

fs::path temp_folder() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : temp;
}

// The XDG variable when set, else HOME joined with the fallback; nothing when neither is set.
std::optional<fs::path> xdg_base(const char* xdg, const char* home, const char* fallback) {
  if (set(xdg)) return fs::path(xdg);
  if (set(home)) return fs::path(home) / fallback;
  return std::nullopt;
}

}  // namespace

FolderEnv FolderEnv::from_process() {
  return FolderEnv{std::getenv("HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("XDG_STATE_HOME"),
                   std::getenv("XDG_RUNTIME_DIR")};
}

fs::path log_folder(std::string_view entry, const FolderEnv& env) {
  if (auto base = xdg_base(env.xdg_state_home, env.home, ".local/state")) return *base / entry / "logs";
  return temp_folder() / entry;
}

fs::path data_folder(std::string_view entry, const FolderEnv& env) {
  if (auto base = xdg_base(env.xdg_data_home, env.home, ".local/share")) return *base / entry;
  return temp_folder() / (std::string(entry) + "-data");
}

fs::path runtime_folder(std::string_view entry, const FolderEnv& env) {
  if (set(env.xdg_runtime_dir)) return fs::path(env.xdg_runtime_dir) / entry;
  return temp_folder() / (std::string(entry) + "-" + std::to_string(getuid()));
}

}  // namespace profile
