#pragma once
// The operating system's version for the set-up's reports and remote
// support's diagnostics.
#include <filesystem>
#include <string>
#include <vector>

#include "base/os_release.hpp"

namespace tls {

// VERSION_ID of the os-release file, unquoted; empty text when it gives none.
// Read again at every call.
std::string os_version(const std::vector<std::filesystem::path>& files = base::os_release_files());

}  // namespace tls
