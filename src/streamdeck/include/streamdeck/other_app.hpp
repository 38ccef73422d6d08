#pragma once
// The keypad vendor's own app, which holds the keypads while it runs: found
// among this user's processes and asked to quit. Only the current user's
// processes are looked at or signalled, by process id; no program is run.
// Stateless; any thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace streamdeck::other_app {

struct Process {
  std::uint32_t pid;
  std::string name;  // the kernel's command name (at most 15 bytes)

  friend bool operator==(const Process&, const Process&) = default;
};

// The live processes whose real user id is ours, from /proc; empty when
// /proc cannot be read.
std::vector<Process> processes();

// The ids of the vendor app's processes among `processes`, in their order.
std::vector<std::uint32_t> elgato_pids(std::span<const Process> processes);

// Whether the vendor app runs.
bool running();

inline constexpr char kWouldNotCloseText[] = "The other app would not close.";
inline constexpr std::chrono::seconds kCloseDeadline{3};
inline constexpr std::chrono::milliseconds kCloseCheck{100};

// Sends the vendor app's processes SIGTERM and waits until they are gone,
// checking every `kCloseCheck`; `kWouldNotCloseText` when some are still
// there `deadline` after the signals. Blocks up to about the deadline and a
// check.
std::expected<void, std::string> close(std::chrono::milliseconds deadline = kCloseDeadline);

}  // namespace streamdeck::other_app
