#pragma once
// The per-user folders of the studio, from the XDG variables.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell::paths {

// Reads one environment variable; tests pass their own.
using Env = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> system_env(const char* name);

// `${XDG_DATA_HOME:-$HOME/.local/share}/<entry name>`; not created here. A
// relative XDG_DATA_HOME is ignored, as the XDG rules say.
std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view entry_name,
                                                               const Env& env = system_env);

// `${XDG_RUNTIME_DIR}/<entry name>`, or `/tmp/<entry name>-<uid>` when the
// variable is unset; not created here.
std::expected<std::filesystem::path, std::string> runtime_dir(std::string_view entry_name,
                                                              const Env& env = system_env);

// Creates `dir` (and its parents) private to the user, then checks that it is
// a real folder owned by this user. One of the user's own that others may
// enter is made 0700, with one line in the diagnostic log; a symbolic link or
// a folder of another user is refused, never changed.
std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir);

}  // namespace shell::paths
