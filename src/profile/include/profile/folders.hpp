#pragma once
// Where the studio keeps its files on Linux, per entry name (see profile.hpp).
#include <filesystem>
#include <string_view>

#include "base/user_dirs.hpp"

namespace profile {

// The folders follow base's user-folder rules (an XDG variable counts only
// when absolute; without HOME, the account's home). Where those give no
// folder at all, the temporary folder stands in, so that the studio still
// has somewhere to log.

// ${XDG_STATE_HOME:-~/.local/state}/<entry>/logs; without a home folder (and
// no XDG_STATE_HOME) base's temporary folder of the user stands in.
std::filesystem::path log_folder(std::string_view entry, const base::UserEnv& env = base::UserEnv::of_process());

}  // namespace profile
