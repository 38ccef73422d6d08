/*
 * Lists processes by walking the numbered folders of /proc, and signals them through the
 * descriptors opened on the way. Each Process owns its descriptor, so the list must be kept until
 * signal_all has run.
 */
#include "processes.hpp"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <csignal>

#include "base/files.hpp"

namespace tls::detail {
namespace fs = std::filesystem;
namespace {

const fs::path kProc = "/proc";

// The whole name must be a positive number that fits pid_t, so "self", "12ab" and "0" are refused.
std::optional<pid_t> pid_of(const std::string& name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

std::vector<Process> own_processes(const std::function<bool(const Process&)>& wanted) {
  std::vector<Process> found;
  const uid_t user = ::getuid();
  const pid_t self = ::getpid();
  std::error_code error;
  // If the walk fails, it ends there, and the processes found up to then are returned.
  for (fs::directory_iterator entry(kProc, error), end; !error && entry != end; entry.increment(error)) {
    const auto pid = pid_of(entry->path().filename().string());
    // The calling process is left out, so a signal to the list can't end it.
    if (!pid || *pid == self) continue;
    // Opened first: what is read below then belongs to the process the handle holds, or the handle
    // refers to a process that has ended and no signal gets through.
    Process process{*pid, base::OwnedFd(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0))), {}, {}};
    struct stat info {};
    // A process that ended during the walk fails one of these tests and is passed over, as is one
    // of another user.
    if (!process.handle || ::stat(entry->path().c_str(), &info) != 0 || info.st_uid != user) continue;
    std::error_code unreadable;
    // An unreadable link leaves exe empty and the process still goes to wanted, which can judge it
    // by argv0.
    process.exe = fs::read_symlink(entry->path() / "exe", unreadable);
    if (const auto cmdline = base::read_file(entry->path() / "cmdline"))
      process.argv0 = cmdline->substr(0, cmdline->find('\0'));
    if (wanted(process)) found.push_back(std::move(process));
  }
  return found;
}

void signal_all(const std::vector<Process>& processes, int signal) {
  for (const Process& process : processes) ::syscall(SYS_pidfd_send_signal, process.handle.get(), signal, nullptr, 0);
}

}  // namespace tls::detail
