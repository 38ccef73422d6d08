#pragma once
// An install the system's package manager made: the Debian package's folder,
// marked by the file "zarnell-package" in place of the updater's own marker.
// Its files belong to the package manager and sit where the user cannot
// write, so an update is the newer Debian package handed to the package
// manager, which asks the user (through the system's password prompt) before
// it installs anything.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

inline constexpr std::string_view kPackageMarker = "zarnell-package";

struct PackageInstall {
  std::filesystem::path folder;
  std::string package;  // the package's name, from the marker's line "package=NAME"
};

// The package install the program at `executable` runs from: the folder above
// its `bin/` holding a marker whose line "manager=deb" says the Debian
// package manager made it. Nothing for any other folder.
std::optional<PackageInstall> package_install_of(const std::filesystem::path& executable);

// The command that installs a Debian package file given after it: apt through
// the system's password prompt (pkexec), which also updates what depends on it.
std::vector<std::string> system_package_installer();

// Runs `command` with the package file's path after it and waits for it. An
// error is in the updater's words, with the last thing the command said.
std::expected<void, std::string> hand_to_package_manager(const std::vector<std::string>& command,
                                                         const std::filesystem::path& package_file);

}  // namespace updater
