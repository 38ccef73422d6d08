#pragma once
// The studio's own install folder: the folder above the `bin/` that holds the
// running program, marked by the file "zarnell-install". Only such a folder is
// ever replaced by an update; a build tree or a system folder is not.
#include <expected>
#include <filesystem>
#include <string>

namespace updater {

inline constexpr std::string_view kInstallMarker = "zarnell-install";
inline constexpr std::string_view kProgramInFolder = "bin/zarnell-studio";

// The install folder of the program at `executable`, when the updater may
// replace it (marked, and writable together with its parent).
std::expected<std::filesystem::path, std::string> install_folder_of(const std::filesystem::path& executable);

// Whether `folder` holds a complete install: the program and the marker.
std::expected<void, std::string> check_install_contents(const std::filesystem::path& folder);

// The marker's lines "prefix=FOLDER" (the folder the files were installed
// into) and "prefixed=NAME" (a file in the folder that holds that path, such
// as the desktop's launcher). An unpacked update was installed into another
// folder than `installed`: its prefixed files and its marker are rewritten in
// `fresh` to name `installed`. A marker without a prefix names nothing.
std::expected<void, std::string> repoint(const std::filesystem::path& fresh, const std::filesystem::path& installed);

// Swaps `fresh` and `installed` in one step, then removes the old install
// (now at `fresh`'s name). A failed removal leaves the old files behind but
// the new install in place.
std::expected<void, std::string> swap_in(const std::filesystem::path& fresh, const std::filesystem::path& installed);

}  // namespace updater
