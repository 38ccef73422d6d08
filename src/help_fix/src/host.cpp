/*
 * Runs an edit while holding the lock kept for its file.
 */
#include "help_fix/host.hpp"

namespace help_fix {

void FileLocks::edit(settings::SettingsFile file, const std::function<void()>& edit) {
  std::lock_guard lock(locks_[static_cast<std::size_t>(file)]);
  edit();
}

}  // namespace help_fix
