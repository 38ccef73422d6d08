/*
 * Works out where a user's config, data, state, cache and runtime folders lie, as paths only. An
 * XDG variable comes first, then a folder under the home directory, then a per-user name in the
 * temporary folder. Variables and the account's home are read through UserEnv, so a caller can
 * supply its own lookups in place of the process's.
 */
#include "base/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace base {
namespace fs = std::filesystem;
namespace {

// Unset, empty and relative values are treated alike, as not given, so the callers move on to
// their next choice.
std::optional<fs::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return fs::path(*value);
}

std::optional<std::string> process_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> process_account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no definite limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing account is reported as success with a null found, so both are tested.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  // pw_dir points into the local buffer, so the text is copied before that goes away.
  return std::string(found->pw_dir);
}

struct DirRule {
  const char* variable;
  const char* under_home;
  // Tells the four kinds apart in the temporary folder, where they would otherwise share one path.
  const char* name;
};

DirRule rule(UserDir dir) {
  switch (dir) {
    case UserDir::config: return {"XDG_CONFIG_HOME", ".config", "config"};
    case UserDir::data: return {"XDG_DATA_HOME", ".local/share", "data"};
    case UserDir::state: return {"XDG_STATE_HOME", ".local/state", "state"};
    case UserDir::cache: return {"XDG_CACHE_HOME", ".cache", "cache"};
  }
  // Reached for a value outside the enumerators, which is treated as data.
  return {"XDG_DATA_HOME", ".local/share", "data"};
}

}  // namespace

UserEnv UserEnv::of_process() { return UserEnv{process_variable, process_account_home}; }

std::optional<fs::path> home_dir(const UserEnv& env) {
  if (auto home = absolute(env.variable("HOME"))) return home;
  // The account lookup may be left empty in a UserEnv; the variable lookup is called without such
  // a test and must be set.
  return env.account_home ? absolute(env.account_home()) : std::nullopt;
}

std::optional<fs::path> user_dir(UserDir dir, const UserEnv& env) {
  const DirRule r = rule(dir);
  if (auto set = absolute(env.variable(r.variable))) return set;
  if (auto home = home_dir(env)) return *home / r.under_home;
  return std::nullopt;
}

std::optional<fs::path> runtime_dir(const UserEnv& env) { return absolute(env.variable("XDG_RUNTIME_DIR")); }

fs::path temp_user_folder(std::string_view name, const UserEnv& env) {
  const fs::path temp = absolute(env.variable("TMPDIR")).value_or("/tmp");
  // The user id keeps the folders of different users apart in a shared temporary directory: "app"
  // for user 1000 gives /tmp/app-1000 when TMPDIR is not usable.
  return temp / (std::string(name) + "-" + std::to_string(getuid()));
}

fs::path user_folder(UserDir dir, std::string_view entry, const UserEnv& env) {
  if (auto found = user_dir(dir, env)) return *found / entry;
  // For entry "app" and config, user 1000 gets app-config-1000 in the temporary folder.
  return temp_user_folder(std::string(entry) + "-" + rule(dir).name, env);
}

fs::path runtime_folder(std::string_view entry, const UserEnv& env) {
  if (auto runtime = runtime_dir(env)) return *runtime / entry;
  return temp_user_folder(entry, env);
}

}  // namespace base
