#pragma once
// Where the streamer is in the studio, as the front end reports it, for the
// support report. One process-wide value behind its own lock.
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

// Stores `ui` as the current state and gives the chat flag it replaced.
bool store_ui(Ui ui);

// A copy of the current state.
Ui ui_now();

}  // namespace support_state
