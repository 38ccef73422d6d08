#pragma once
// The per-user folders of the studio, from the XDG variables.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/user_dirs.hpp"

namespace shell::paths {

// `${XDG_DATA_HOME:-<home>/.local/share}/<entry name>` by base's user-folder
// rules (without a home folder, base's temporary folder of the user); not
// created here.
std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view entry_name,
                                                               const base::UserEnv& env = base::UserEnv::of_process());

// `${XDG_RUNTIME_DIR}/<entry name>`, or base's temporary folder of the user
// (`/tmp/<entry name>-<uid>`) without an absolute XDG_RUNTIME_DIR; not created here.
std::expected<std::filesystem::path, std::string> runtime_dir(std::string_view entry_name,
                                                              const base::UserEnv& env = base::UserEnv::of_process());

// Creates `dir` (and its parents) private to the user, then checks that it is
// a real folder owned by this user. One of the user's own that others may
// enter is made 0700, with one line in the diagnostic log; a symbolic link or
// a folder of another user is refused, never changed.
std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir);

// The path of the running program (`/proc/self/exe`). Read at start: once an
// update has swapped the install folder, the same path names the new program
// while `/proc/self/exe` still names the old one.
std::expected<std::filesystem::path, std::string> current_executable();

// The folder the installed programs keep their shipped resources in, below
// the install folder (the folder above their `bin`).
inline constexpr std::string_view kResourceFolder = "share/zarnell-zovuzo";

// The resource folder of the install the program at `executable` belongs to,
// when the program is installed (runs from a `bin` folder) and the folder is
// there; none for a build tree.
std::optional<std::filesystem::path> resource_dir_of(const std::filesystem::path& executable);
// The running program's resource folder.
std::optional<std::filesystem::path> resource_dir();

}  // namespace shell::paths
