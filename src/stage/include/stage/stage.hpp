#pragma once
// The stage service as start-up, the window layer and teardown use it. Its
// settings document ("stage.json"), backgrounds, world packages and battles
// are later work: here it holds no stored rules, no saved display, a monitor
// flag that is off, and the stage output that drives the renderer program.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nowplaying/watcher.hpp"
#include "stage_output/output.hpp"
#include "stagerules/stagerules.hpp"

namespace shell {
class App;
}

namespace stage {

// "stage-assets" inside the application data folder: the folder the renderer reads.
std::filesystem::path assets_folder(const std::filesystem::path& data_dir);

struct Snapshot {
  std::optional<std::string> display;  // the saved display of the stage output
};

class Stage {
 public:
  // Never fails: every file problem falls back to a default.
  static std::shared_ptr<Stage> open(const std::filesystem::path& data_dir);

  std::vector<stagerules::Rule> stage_rules() const;
  Snapshot snapshot() const;
  bool monitor() const;  // whether the stage output should be on

  void set_now_playing(const nowplaying::Track& track);
  bool wants_now_playing() const;
  // Keeps `callback` (replacing an earlier one) and calls it at once with the
  // Stage's current wish.
  void on_now_playing_wanted(std::function<void(bool)> callback);

  stage_output::Output& output() { return output_; }

 private:
  explicit Stage(std::filesystem::path assets) : output_(std::move(assets)) {}

  mutable std::mutex mutex_;
  std::function<void(bool)> now_playing_wanted_;  // guarded by mutex_
  stage_output::Output output_;
};

// Emits "stage://settings" with the current stage settings; the settings
// document is not in this build, so there is nothing to emit.
void announce(shell::App& app);

// Starts the stage output when the saved settings ask for it; the stage
// settings are not in this build, so the output is never restored at start.
void restore_output(shell::App& app, bool display_missing);

// Matches a stage-rules event against the stage rules on the main thread; the
// rule engine is not in this build, so the event is dropped.
void stage_link_event(shell::App& app, stagerules::Event event);

}  // namespace stage
