/*
 * Works out the folders the program uses and makes folders private to the user. Data and runtime
 * folders are built from an entry name, which is checked before base turns it into a path. The
 * resource folder is found from the place of the running executable instead. Failures come back as
 * text, except in the resource lookup, which just gives nothing.
 */
#include "shell/paths.hpp"

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/private_dir.hpp"

namespace shell::paths {
namespace fs = std::filesystem;

namespace {
// The name has to be a single path component: "a.b" passes, while "a/b", "..", "." and the empty
// name are turned down.
std::expected<void, std::string> check_entry(std::string_view entry_name) {
  if (entry_name.empty() || entry_name == "." || entry_name == ".." ||
      entry_name.find('/') != std::string_view::npos)
    return std::unexpected(fmt::format("invalid entry name \"{}\"", entry_name));
  return {};
}
}  // namespace

std::expected<fs::path, std::string> app_data_dir(std::string_view entry_name, const base::UserEnv& env) {
  if (auto ok = check_entry(entry_name); !ok) return std::unexpected(ok.error());
  return base::user_folder(base::UserDir::data, entry_name, env);
}

std::expected<fs::path, std::string> runtime_dir(std::string_view entry_name, const base::UserEnv& env) {
  if (auto ok = check_entry(entry_name); !ok) return std::unexpected(ok.error());
  return base::runtime_folder(entry_name, env);
}

std::expected<void, std::string> ensure_private_dir(const fs::path& dir) {
  if (auto made = base::create_private_dirs(dir); !made) return made;
  // Creating the folder proves nothing about one that was there before, so owner and mode are
  // checked in either case. A value inside the result is the mode of a folder that had to be
  // tightened.
  auto checked = base::check_private_dir(dir, base::OpenFolder::make_private);
  if (!checked) {
    switch (checked.error().fault) {
      case base::PrivateDirFault::unreadable: return std::unexpected(fmt::format("{}: cannot be read", dir.string()));
      case base::PrivateDirFault::not_a_folder: return std::unexpected(fmt::format("{}: not a folder", dir.string()));
      case base::PrivateDirFault::other_owner:
        return std::unexpected(fmt::format("{}: owned by another user", dir.string()));
      case base::PrivateDirFault::open_to_others:
        return std::unexpected(fmt::format("{}: open to other users", dir.string()));
    }
  }
  // Ours, but it was open to others (mkdir with the usual umask gives 0755).
  if (*checked)
    base::log_info(fmt::format("folder made private path={} mode={:04o}", dir.string(), **checked));
  return {};
}

std::expected<fs::path, std::string> current_executable() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the running program: " + error.message());
  return path;
}

// Expects the program in a folder named bin and looks beside it: /opt/x/bin/app leads to
// kResourceFolder inside /opt/x. The error code keeps is_directory from throwing, so an unreadable
// place counts as no folder.
std::optional<fs::path> resource_dir_of(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") return std::nullopt;
  fs::path folder = bin.parent_path() / kResourceFolder;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::optional<fs::path> resource_dir() {
  const auto executable = current_executable();
  return executable ? resource_dir_of(*executable) : std::nullopt;
}

}  // namespace shell::paths
