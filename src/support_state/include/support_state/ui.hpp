#pragma once
// Where the streamer is in the studio, as the front end reports it, for the
// support report.
#include <mutex>
#include <string>
#include <string_view>

namespace support_state {

struct Ui {
  std::string page = "create";
  std::string activity = "idle";
  bool chat_open = false;

  bool operator==(const Ui&) const = default;
};

// The fixed names, exactly: a page outside "create", "library", "remote",
// "setup", "events", "soundfx", "sound", "account", "monitor" becomes
// "create"; an activity other than "creating" or "live" becomes "idle".
Ui reduce_ui(std::string_view page, std::string_view activity, bool chat_open);

// The front end's last report, behind its own lock: written by the page's
// command, read by the report loop and the fixes' facts. One studio keeps one
// in the app's state, which outlives the tasks that read it; each test makes
// its own.
class UiState {
 public:
  // Stores `ui` as the current state and gives the chat flag it replaced.
  bool store(Ui ui);
  // A copy of the current state.
  Ui now() const;

 private:
  mutable std::mutex mutex_;
  Ui ui_;
};

}  // namespace support_state
