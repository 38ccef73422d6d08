/*
 * Starts the program from its bundle unless it already runs: the executable's name is read from
 * Info.plist, checked, resolved to a real path and spawned. True means running or spawned, not
 * that start-up has finished.
 */
#include "tls/launch.hpp"

#include <unistd.h>

#include <system_error>

#include "base/files.hpp"
#include "tls/plist.hpp"

namespace tls {
namespace fs = std::filesystem;

namespace {

bool plain_name(const std::string& name) {
  // A NUL would cut the path short where it is passed as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool lies_inside(const fs::path& file, const fs::path& folder) {
  const fs::path relative = file.lexically_relative(folder);
  // For /a/b seen from /a/App the relative path is ../b, so it is outside; "." is the folder
  // itself.
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

bool start_program(const fs::path& program, const platform::Probes& probes, const Reaper& reap) {
  if (probes.running()) return true;
  const auto plist = base::read_file(program / "Contents/Info.plist");
  if (!plist) return false;
  const auto name = plist_string(*plist, "CFBundleExecutable");
  if (!name || !plain_name(*name)) return false;
  std::error_code error;
  const fs::path folder = fs::canonical(program, error);
  if (error) return false;
  // Both paths are resolved first, so a link leading out of the bundle fails the inside test.
  const fs::path executable = fs::canonical(program / "Contents/MacOS" / *name, error);
  if (error || !lies_inside(executable, folder) || !fs::is_regular_file(executable, error) ||
      ::access(executable.c_str(), X_OK) != 0)
    return false;
  base::SpawnOptions options{base::Stdio::Null, base::Stdio::Null, base::Stdio::Null};
  options.new_session = true;
  auto child = base::spawn(executable.string(), {}, options);
  if (!child) return false;
  reap(std::move(*child));
  return true;
}

}  // namespace tls
