#pragma once
// The power keys: Control+Shift+1 to Control+Shift+8 fire the powers assigned
// to key slots 0 to 7, whichever window has the focus.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/shortcuts.hpp"

namespace shell {
class App;
}

namespace powers::keys {

inline constexpr int kSlots = 8;

// The eight shortcuts, slot 0 first.
std::vector<shell::Shortcut> shortcuts();

// The slot a key press fires: exactly Control and Shift with a digit 1 to 8.
std::optional<int> slot_of(const shell::Shortcut& pressed);

// Fires the power assigned to a key slot. The keys' firing is not in this
// build yet, so nothing fires.
void press(shell::App& app, int slot);

// Runs each accepted press on a short-lived thread of its own, so the main
// thread never waits for a power. The threads are joined as they finish and
// when the presser goes.
class Presser {
 public:
  using Fire = std::function<void(int slot)>;
  explicit Presser(Fire fire) : fire_(std::move(fire)) {}
  ~Presser();
  Presser(const Presser&) = delete;
  Presser& operator=(const Presser&) = delete;

  // Starts the press thread for a key; ignores keys that are no power key.
  void on_key(const shell::Shortcut& pressed);

 private:
  struct Press {
    std::thread thread;
    std::shared_ptr<bool> done;  // guarded by mutex_
  };
  void join_finished();

  Fire fire_;
  std::mutex mutex_;
  std::vector<Press> presses_;
};

}  // namespace powers::keys
