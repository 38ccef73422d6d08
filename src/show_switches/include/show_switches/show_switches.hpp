#pragma once
// The show switches: four process-wide on/off switches with which the
// streamer turns whole kinds of automatic show activity off (alerts, videos,
// powers, the automatic director), kept in "show/switches.json". Every switch
// is on until the file, read once on first use, says otherwise.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace shell {
class App;
}

namespace show_switches {

enum class Switch : std::uint8_t { Alerts, Videos, Powers, Director };

// The file's content; an absent key is on.
struct Switches {
  bool alerts = true;
  bool videos = true;
  bool powers = true;
  bool director = true;
  friend bool operator==(const Switches&, const Switches&) = default;
};

// What the pages are shown: the switches and three facts about the show.
struct SwitchState {
  bool alerts = true;
  bool videos = true;
  bool powers = true;
  bool director = true;
  bool director_ready = true;
  bool director_running = false;  // the show output holds a running show
  bool practice = false;          // the practice run is running
};

// What the switches ask of the show; the studio's set-up connects the real
// show, tests a fake.
struct Show {
  std::function<bool()> director_running = [] { return false; };
  // Starts (true) or stops (false) the practice run, or only asks (none);
  // whether it runs afterwards.
  std::function<bool(std::optional<bool>)> practice = [](std::optional<bool>) { return false; };
  // Brings the show output in line with the director switch.
  std::function<void()> sync = [] {};
};

// The four atomic switches. Readers never wait for a lock; a change takes one
// lock around reading, saving and storing, so that the file and the switches
// always agree.
class Flags {
 public:
  // Reads `file` on the first call only; concurrent first callers wait for
  // the one load. A missing or unreadable file leaves every switch on.
  void load_once(const std::function<std::optional<std::filesystem::path>()>& file);
  bool on(Switch which) const;
  Switches values() const;
  // Saves the switches with one of them changed, then stores them; on a save
  // failure nothing changes and the file error's text comes back. Without a
  // file the change holds for this run only.
  std::expected<void, std::string> set(Switch which, bool on, const std::optional<std::filesystem::path>& file);

 private:
  void store(const Switches& values);

  std::once_flag loaded_;
  std::mutex change_mutex_;
  std::atomic<bool> alerts_{true};
  std::atomic<bool> videos_{true};
  std::atomic<bool> powers_{true};
  std::atomic<bool> director_{true};
};

SwitchState state(Flags& flags, const Show& show);
// Sets one switch by its name, or the practice run ("practice", never saved);
// "no switch {name}" or "not saved: {error}" on failure.
std::expected<SwitchState, std::string> set(Flags& flags, const Show& show,
                                            const std::optional<std::filesystem::path>& file, std::string_view name,
                                            bool on);

// The app's switches, made on the first call and kept with the app's state.
std::shared_ptr<Flags> switches_of(shell::App& app);
// "show/switches.json" in the application data folder.
std::optional<std::filesystem::path> path(shell::App& app);
// Keeps the show the app's switches ask, with the app's state; the last call
// wins. Until then the switches ask a show that never runs.
void connect(shell::App& app, Show show);
// One switch, loading the file first when no one has yet.
bool on(shell::App& app, Switch which);
SwitchState state(shell::App& app);
// As `set`, then "show://switches" with the new state to every window.
std::expected<SwitchState, std::string> switch_set(shell::App& app, std::string_view name, bool on);

}  // namespace show_switches

template <>
inline constexpr auto json::shape<show_switches::Switches> =
    json::record("Switches", json::field("alerts", &show_switches::Switches::alerts),
                 json::field("videos", &show_switches::Switches::videos),
                 json::field("powers", &show_switches::Switches::powers),
                 json::field("director", &show_switches::Switches::director))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<show_switches::SwitchState> =
    json::record("SwitchState", json::field("alerts", &show_switches::SwitchState::alerts),
                 json::field("videos", &show_switches::SwitchState::videos),
                 json::field("powers", &show_switches::SwitchState::powers),
                 json::field("director", &show_switches::SwitchState::director),
                 json::field("director_ready", &show_switches::SwitchState::director_ready),
                 json::field("director_running", &show_switches::SwitchState::director_running),
                 json::field("practice", &show_switches::SwitchState::practice));
