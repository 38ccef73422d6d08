#pragma once
// The power keys: Control+Shift+1 to Control+Shift+8 fire the first eight
// powers of the active list, whichever window has the focus.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "shell/shortcuts.hpp"

namespace shell {
class App;
}

namespace powers::board {
class State;
}

namespace powers::keys {

inline constexpr int kSlots = 8;

// The eight shortcuts, slot 0 first.
std::vector<shell::Shortcut> shortcuts();

// The slot a key press fires: exactly Control and Shift with a digit 1 to 8.
std::optional<int> slot_of(const shell::Shortcut& pressed);

// Fires the power at a 0-based position of the active list (reloaded first)
// by hand. A position past the end does nothing; a refusal is logged as
// "power key {key number}: {code}".
void press(board::State& state, int slot);
void press(shell::App& app, int slot);

// Takes a job to run elsewhere; the error when it cannot be queued.
using Queue = std::function<std::expected<void, std::string>(std::function<void()> job)>;

// Queues jobs on an executor (the studio's blocking pool, which the studio
// owns and stops).
Queue queue_on(boost::asio::any_io_executor executor);

// The shortcut handler: a power key press is queued as a job that fires its
// slot, so the thread delivering key events never waits for a power. A press
// that cannot be queued is logged as "power key {key number}: {error}" and
// fires nothing.
shell::GlobalShortcuts::Handler handler(Queue queue, std::function<void(int slot)> fire);

}  // namespace powers::keys
