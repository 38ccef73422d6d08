/*
 * Puts the log folder inside the entry's state folder, as base resolves it.
 */
#include "profile/folders.hpp"

namespace profile {

std::filesystem::path log_folder(std::string_view entry, const base::UserEnv& env) {
  return base::user_folder(base::UserDir::state, entry, env) / "logs";
}

}  // namespace profile
