#include "help_fix/host.hpp"

#include <array>
#include <mutex>

namespace help_fix {

void file_lock(settings::SettingsFile file, const std::function<void()>& edit) {
  static std::array<std::mutex, 3> locks;
  std::lock_guard lock(locks[static_cast<std::size_t>(file)]);
  edit();
}

void Host::edit_file(settings::SettingsFile file, const std::function<void()>& edit) { file_lock(file, edit); }

}  // namespace help_fix
