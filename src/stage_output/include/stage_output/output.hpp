#pragma once
// The stage renderer as a child process of the studio: started per output
// cycle, fed settings, battle and now-playing lines, restarted once when it
// ends unexpectedly, and stopped with a quit line and a one-second grace.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "shell/async_lock.hpp"

namespace stage_output {

inline constexpr std::string_view kCouldNotStart = "Monitor output could not start.";
inline constexpr std::string_view kStopped = "Monitor output stopped. Start it again.";

// What the front end sees of the output.
struct OutputState {
  bool running = false;
  bool starting = false;
  std::optional<std::uint8_t> download;  // percent, 0 to 99
  std::string message;

  // {"running":…,"starting":…,"download":…|null,"message":…}
  std::string to_json() const;
  bool operator==(const OutputState&) const = default;
};

// The renderer program and its arguments.
struct Launch {
  std::string program;
  std::vector<std::string> args;
};

struct Shared;

class Output {
 public:
  explicit Output(std::filesystem::path assets_folder);
  ~Output();  // stops the renderer and joins every thread the output started
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  const std::filesystem::path& assets_folder() const { return assets_folder_; }
  // Held while a catalogue loop or world is fetched and installed, and while
  // a library clip is placed among the loops: one at a time.
  shell::AsyncLock& download_lock() { return download_lock_; }

  // Installs the change callback once; later calls are ignored. It runs with
  // the state lock released and must not call launch or stop.
  void on_change(std::function<void()> callback);

  // Opens a cycle unless one is open; its number.
  std::optional<std::uint64_t> begin();
  void launch(std::uint64_t cycle, Launch launch, std::string settings);
  void fail(std::uint64_t cycle, std::string_view text);

  void settings(const std::string& text);
  bool needs(const std::string& text) const;
  void settings_failed(const std::string& text, std::string_view message);
  void battle(std::string line);
  // The battle line the next renderer starts with.
  std::optional<std::string> last_battle() const;
  void now_playing(std::string line);
  void progress(std::uint64_t done, std::uint64_t total);

  OutputState state() const;
  bool active() const;

  bool follow_begin();
  bool follow_end();

  void stop();
  void reset();

 private:
  std::filesystem::path assets_folder_;
  shell::AsyncLock download_lock_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace stage_output

template <>
inline constexpr auto json::shape<stage_output::OutputState> = json::record(
    "OutputState", json::field("running", &stage_output::OutputState::running),
    json::field("starting", &stage_output::OutputState::starting),
    json::field("download", &stage_output::OutputState::download).null_when_none(),
    json::field("message", &stage_output::OutputState::message));
