#pragma once
// The user's folders, the XDG way. An XDG_* variable counts only when it holds
// an absolute path; a relative or empty one is ignored, as the XDG rules say,
// and the folder's default under the home folder stands in. The home folder is
// HOME when that is absolute, else the home of this user's account entry.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// What the rules read; tests fill their own.
struct UserEnv {
  // One environment variable; nothing when it is unset.
  std::function<std::optional<std::string>(const char* name)> variable;
  // The home folder of this user's account entry (the password database);
  // may be left empty, as for a user without an entry.
  std::function<std::optional<std::string>()> account_home;

  static UserEnv of_process();
};

// The folders with a default under home: XDG_CONFIG_HOME (~/.config),
// XDG_DATA_HOME (~/.local/share), XDG_STATE_HOME (~/.local/state) and
// XDG_CACHE_HOME (~/.cache).
enum class UserDir { config, data, state, cache };

// Nothing when neither HOME nor the account entry gives an absolute path; the
// caller reports that (or picks a folder of its own).
std::optional<std::filesystem::path> home_dir(const UserEnv& env = UserEnv::of_process());
std::optional<std::filesystem::path> user_dir(UserDir dir, const UserEnv& env = UserEnv::of_process());

// XDG_RUNTIME_DIR when absolute. It has no default: without it each caller
// picks a private folder of its own.
std::optional<std::filesystem::path> runtime_dir(const UserEnv& env = UserEnv::of_process());

// The one answer where those rules give no folder (no home folder, no
// XDG_RUNTIME_DIR): "<name>-<uid>" in the temporary folder (TMPDIR when
// absolute, else /tmp). The user id keeps users apart in a shared folder;
// whoever uses it checks it is private to this user (base::check_private_dir).
std::filesystem::path temp_user_folder(std::string_view name, const UserEnv& env = UserEnv::of_process());

// `user_dir(dir)/<entry>`, or without one temp_user_folder("<entry>-<config|data|state|cache>").
std::filesystem::path user_folder(UserDir dir, std::string_view entry, const UserEnv& env = UserEnv::of_process());

// `runtime_dir()/<entry>`, or without one temp_user_folder(entry).
std::filesystem::path runtime_folder(std::string_view entry, const UserEnv& env = UserEnv::of_process());

}  // namespace base
