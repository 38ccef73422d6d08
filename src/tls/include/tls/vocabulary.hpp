#pragma once
// The set-up flow's shared words: phases, actions, steps and their statuses,
// camera checks, microphone choices, start failures and the host's other
// answers. The JSON words are the front end's.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "json/record.hpp"
#include "tls/edit_steps.hpp"

namespace tls::flow {

enum class Phase : std::uint8_t {
  Detect,      // find out what state LIVE Zovuzo is in
  Missing,     // not installed; waiting for the user to get it
  Installing,  // the download page was opened; waiting for the install
  FirstRun,    // installed but never started (no settings file yet)
  Old,         // older than 1.40; waiting for an update
  Updating,    // an update is running
  Live,        // the user is streaming; waiting for the stream to end
  Apply,       // close LIVE Zovuzo, edit its settings, open it again
  Check,       // watching whether LIVE Zovuzo reads the virtual camera
  Tests,       // the user runs the set-up tests
  Confirm,     // asking the user whether everything works
  Pick,        // the user picks what does not work
  Fix,         // the fix check of the set-up fix command is running
  Reported,    // the problem was reported to support
  Failed,      // the flow could not go on; the reason is in the phase line
  Done,        // the flow is over
};

// The front end's nine answers, read from "yes" or {"yes": null}.
enum class Answer : std::uint8_t { Get, OpenPage, OpenApp, Retry, Yes, No, Next, Skip, Leave };

// Sent by the set-up fix command when its fix check starts.
struct Fixing {
  friend bool operator==(Fixing, Fixing) = default;
};
// Sent by the set-up fix command when its fix check ends.
struct Fixed {
  bool ok = false;        // the thing the user picked works now
  bool reported = false;  // the diagnostic reached support
  friend bool operator==(Fixed, Fixed) = default;
};

using Action = std::variant<Answer, Fixing, Fixed>;

enum class Step : std::uint8_t {
  Detect, Install, Update, Live, Find, Close, Force, Backup, Camera, Mic, Open, Confirm, Check,
  TestAi, TestGift, TestBattle, FixCamera, FixAi, FixGift, FixBattle, FixSound,
};

enum class Status : std::uint8_t { Active, Done, Skipped, Failed };

// One camera check.
struct Seen {
  std::uint32_t readers = 0;         // programs reading the virtual camera
  std::uint64_t framesDelta = 0;     // frames delivered to them during the check
  std::optional<bool> onScreen;
  friend bool operator==(const Seen&, const Seen&) = default;

  bool working() const { return readers != 0 && framesDelta != 0; }
};

// Which microphone LIVE Zovuzo should use; only a device (`Mic`, its id and
// name) goes to the settings edit.
struct NoMicrophone {};
struct NotPluggedIn {};  // the chosen one is missing
struct UserPicks {};     // the user picks it inside LIVE Zovuzo
using MicPick = std::variant<NoMicrophone, NotPluggedIn, UserPicks, Mic>;

// Why starting LIVE Zovuzo failed.
enum class LaunchError : std::uint8_t {
  Declined,  // the user did not allow it
  Failed,    // it could not be started
  NoAnswer,  // no answer in time
};

// Whether an installer or updater of LIVE Zovuzo is running.
enum class Busy : std::uint8_t { Idle = 0, Installer = 1, Updater = 2 };

// LIVE Zovuzo as installed.
struct Installed {
  std::string version;  // may be empty
  std::filesystem::path bundle;
  friend bool operator==(const Installed&, const Installed&) = default;
};

}  // namespace tls::flow

template <>
inline constexpr auto json::shape<tls::flow::Phase> = json::enumeration<tls::flow::Phase>(
    "detect", "missing", "installing", "first_run", "old", "updating", "live", "apply", "check", "tests", "confirm",
    "pick", "fix", "reported", "failed", "done");

template <>
inline constexpr auto json::shape<tls::flow::Answer> = json::enumeration<tls::flow::Answer>(
    "get", "open_page", "open_app", "retry", "yes", "no", "next", "skip", "leave");

template <>
inline constexpr auto json::shape<tls::flow::Step> = json::enumeration<tls::flow::Step>(
    "detect", "install", "update", "live", "find", "close", "force", "backup", "camera", "mic", "open", "confirm",
    "check", "test_ai", "test_gift", "test_battle", "fix_camera", "fix_ai", "fix_gift", "fix_battle", "fix_sound");

template <>
inline constexpr auto json::shape<tls::flow::Status> =
    json::enumeration<tls::flow::Status>("active", "done", "skipped", "failed");

template <>
inline constexpr auto json::shape<tls::flow::Seen> =
    json::record("Seen", json::field("readers", &tls::flow::Seen::readers),
                 json::field("framesDelta", &tls::flow::Seen::framesDelta),
                 json::field("onScreen", &tls::flow::Seen::onScreen).null_when_none());
