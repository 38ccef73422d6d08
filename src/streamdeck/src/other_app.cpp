#include "streamdeck/other_app.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "base/files.hpp"
#include "base/owned_fd.hpp"

namespace streamdeck::other_app {
namespace {

namespace fs = std::filesystem;

bool ascii_iequal(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool is_vendor_app(std::string_view name) { return name == "Stream Deck" || ascii_iequal(name, "streamdeck.exe"); }

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The value after "<key>:" in a /proc status text, blanks trimmed at the start.
std::optional<std::string_view> status_field(std::string_view status, std::string_view key) {
  for (std::size_t at = 0; at < status.size();) {
    std::size_t end = status.find('\n', at);
    if (end == std::string_view::npos) end = status.size();
    std::string_view line = status.substr(at, end - at);
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      line.remove_prefix(key.size() + 1);
      while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
      return line;
    }
    at = end + 1;
  }
  return std::nullopt;
}

// The process `pid` when it is alive and its real user id is ours.
std::optional<Process> own_process(std::uint32_t pid) {
  const fs::path dir = fs::path("/proc") / std::to_string(pid);
  const auto status = base::read_file(dir / "status");
  if (!status) return std::nullopt;
  const auto uid = status_field(*status, "Uid");
  if (!uid) return std::nullopt;
  const auto real = parse_u32(uid->substr(0, uid->find_first_of("\t ")));
  if (!real || *real != ::getuid()) return std::nullopt;
  // A process that has ended but not been reaped is gone already.
  const auto state = status_field(*status, "State");
  if (!state || state->starts_with('Z') || state->starts_with('X')) return std::nullopt;
  auto name = base::read_file(dir / "comm");
  if (!name) return std::nullopt;
  if (name->ends_with('\n')) name->pop_back();
  return Process{pid, std::move(*name)};
}

// SIGTERM through a descriptor of the process, sent only when that process
// is still the vendor app of this user: a process id reused meanwhile is
// never signalled. Failures are ignored; the checks that follow decide.
void terminate(std::uint32_t pid) {
  // Through syscall(): glibc 2.36's <sys/pidfd.h> cannot be used from C++.
  const base::OwnedFd fd(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u)));
  if (!fd) return;
  // While the descriptor is open the id cannot be reused, so /proc/<pid> is
  // the process it refers to.
  if (const auto process = own_process(pid); process && is_vendor_app(process->name))
    ::syscall(SYS_pidfd_send_signal, fd.get(), SIGTERM, nullptr, 0u);
}

}  // namespace

std::vector<Process> processes() {
  std::vector<Process> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto pid = parse_u32(entry.path().filename().native());
    if (!pid) continue;
    if (auto process = own_process(*pid)) found.push_back(std::move(*process));
  }
  std::ranges::sort(found, {}, &Process::pid);
  return found;
}

std::vector<std::uint32_t> elgato_pids(std::span<const Process> processes) {
  std::vector<std::uint32_t> pids;
  for (const Process& process : processes)
    if (is_vendor_app(process.name)) pids.push_back(process.pid);
  return pids;
}

bool running() { return !elgato_pids(processes()).empty(); }

std::expected<void, std::string> close(std::chrono::milliseconds deadline) {
  for (const std::uint32_t pid : elgato_pids(processes())) terminate(pid);
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    if (elgato_pids(processes()).empty()) return {};
    if (std::chrono::steady_clock::now() >= until) return std::unexpected(std::string(kWouldNotCloseText));
    std::this_thread::sleep_for(kCloseCheck);
  }
}

}  // namespace streamdeck::other_app
