/*
 * Looks at the installed LIVE Zovuzo from outside: its version, its running processes and its
 * network connections, and asks it to end or kills it. The process methods each take a fresh list
 * from own_processes, so nothing found by one call is carried over to the next. The version comes
 * from the bundle's Info.plist, and the ports from a run of lsof.
 */
#include "tls/platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "base/files.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "processes.hpp"
#include "tls/live.hpp"
#include "tls/plist.hpp"

namespace tls::platform {
namespace fs = std::filesystem;
namespace {

// Either name is enough: exe is empty when its link can't be read, and argv0 may then still match.
bool is_live_zovuzo(const detail::Process& process) {
  return process.exe.filename() == kProcessName || process.argv0.filename() == kProcessName;
}

// A folder that is a file system's root holds everything, so nothing counts as inside it.
bool is_inside(const fs::path& path, const fs::path& folder) {
  if (path.empty() || !folder.has_relative_path()) return false;
  // For the folder /opt/live, /opt/live/bin/x gives "bin/x" and counts as inside; /opt/live2/x
  // gives "../live2/x" and does not, which a plain prefix test would get wrong.
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) return bytes;
  }
}

}  // namespace

// An unreadable Info.plist and one without a version string both count as not installed.
std::optional<flow::Installed> Probes::install() const {
  const auto text = base::read_file(locations_.program / "Contents/Info.plist");
  if (!text) return std::nullopt;
  auto version = plist_string(*text, "CFBundleShortVersionString");
  if (!version) return std::nullopt;
  return flow::Installed{std::move(*version), locations_.program};
}

bool Probes::running() const { return !detail::own_processes(is_live_zovuzo).empty(); }

void Probes::close() const { detail::signal_all(detail::own_processes(is_live_zovuzo), SIGTERM); }

// Reaches further than close: it also takes processes with other names whose executable lies in
// the program folder.
void Probes::force_close() const {
  std::error_code error;
  // The exe links in /proc name resolved paths, so the folder has to be resolved too before the
  // two are compared.
  fs::path folder = fs::weakly_canonical(locations_.program, error);
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing "/"
  detail::signal_all(detail::own_processes([&](const detail::Process& process) {
                       // If resolving failed, the folder can't be relied on and the name alone
                       // decides.
                       return is_live_zovuzo(process) || (!error && is_inside(process.exe, folder));
                     }),
                     SIGKILL);
}

// Empty optional means not running or lsof not started; an empty list means running without
// established connections.
std::optional<std::vector<std::uint16_t>> Probes::established_ports() const {
  const auto found = detail::own_processes(is_live_zovuzo);
  if (found.empty()) return std::nullopt;
  std::string ids;
  for (const auto& process : found) ids += (ids.empty() ? "" : ",") + std::to_string(process.pid);
  // The -a makes lsof join the conditions; without it, it would list whatever matches any one of
  // them. The -nP keeps addresses and ports as numbers.
  auto lsof = base::spawn("lsof", {"-nP", "-a", "-iTCP", "-sTCP:ESTABLISHED", "-p", ids},
                          {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Null});
  if (!lsof) return std::nullopt;
  // Read to the end before waiting: a child blocked on a full pipe would never exit.
  const std::string output = read_all(lsof->stdout_fd());
  lsof->wait();  // lsof fails when it lists nothing: an empty list, not an error
  return flow::lsof_ports(base::to_valid_utf8(output));
}

}  // namespace tls::platform
