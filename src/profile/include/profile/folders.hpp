#pragma once
// Where the studio keeps its files on Linux, per entry name (see profile.hpp).
#include <filesystem>
#include <string_view>

namespace profile {

// The process environment as the folder rules read it; tests pass their own.
struct FolderEnv {
  const char* home = nullptr;
  const char* xdg_data_home = nullptr;
  const char* xdg_state_home = nullptr;
  const char* xdg_runtime_dir = nullptr;
  static FolderEnv from_process();
};

// ${XDG_STATE_HOME:-~/.local/state}/<entry>/logs; without HOME (and no
// XDG_STATE_HOME) the temporary folder joined with the entry name.
std::filesystem::path log_folder(std::string_view entry, const FolderEnv& env = FolderEnv::from_process());

// ${XDG_DATA_HOME:-~/.local/share}/<entry>; without HOME, the temporary folder's
// "<entry>-data".
std::filesystem::path data_folder(std::string_view entry, const FolderEnv& env = FolderEnv::from_process());

// ${XDG_RUNTIME_DIR}/<entry>; without it, the temporary folder's "<entry>-<uid>".
std::filesystem::path runtime_folder(std::string_view entry, const FolderEnv& env = FolderEnv::from_process());

}  // namespace profile
