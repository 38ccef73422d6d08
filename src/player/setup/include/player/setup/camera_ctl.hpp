#pragma once
// The one camera control state. The set-up record, the live camera's status,
// what the set-up page views and the scene editor previews, the gift power's
// clip and the two change counters form one immutable `CameraSetup`
// snapshot: every change copies it, changes the copy, saves the record after a
// settings change and publishes the copy. The compose loop and the camera pool
// read the snapshot and notice changes by its counters, never waiting on a
// writer. Three live flags written by the player sit beside it.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/setup/camera_setup.hpp"
#include "player/setup/settings.hpp"
#include "player/setup/status.hpp"
#include "player/setup/sources.hpp"

namespace player::setup {

// One source as a key shows it.
struct DeckSource {
  std::string id;
  std::string label;
  bool live = false;
  bool operator==(const DeckSource&) const = default;
};

// A failed change: the source was unknown or full, or setup.json could not be written.
struct ChangeError {
  std::optional<sources::SourceError> source;  // set for source errors
  std::string text;
};

class CameraCtl {
 public:
  explicit CameraCtl(std::optional<std::filesystem::path> path);
  CameraCtl(const CameraCtl&) = delete;
  CameraCtl& operator=(const CameraCtl&) = delete;

  const std::optional<std::filesystem::path>& path() const { return path_; }

  // The current snapshot; never null, and never changed once published.
  std::shared_ptr<const CameraSetup> setup() const { return setup_.load(); }
  // Publishes a changed copy of the snapshot, as every change below does; the
  // counters move only as `change` moves them. For state kept outside
  // setup.json, and for tests that fill the snapshot directly. Nothing is saved.
  void update(const std::function<void(CameraSetup&)>& change);

  Settings settings() const { return setup()->settings; }
  bool output() const { return setup()->settings.output; }
  Mode mode() const { return setup()->settings.mode; }
  bool blur() const { return setup()->settings.blur.on; }
  bool power_focus() const { return setup()->settings.power_focus; }
  look::Look look() const { return setup()->look(); }
  vision::follow::Follow follow() const { return setup()->follow(); }
  bool wanted() const { return setup()->wanted(); }

  std::expected<void, std::string> set_output(bool on);
  std::expected<void, std::string> set_mode(Mode mode);
  std::expected<void, std::string> set_blur(bool on);
  std::expected<void, std::string> set_power_focus(bool on);

  std::expected<void, ChangeError> select_for(const std::optional<std::string>& id,
                                              const std::optional<std::string>& camera,
                                              const std::optional<std::string>& camera_name);
  std::expected<bool, ChangeError> toggle_green_for(const std::optional<std::string>& id);
  std::expected<bool, ChangeError> toggle_follow_for(const std::optional<std::string>& id);
  // (follow on, green key on) of the target source; nothing for an unknown id.
  std::optional<std::pair<bool, bool>> switches_for(const std::optional<std::string>& id) const;
  std::expected<std::string, ChangeError> add_scene(const std::string& scene_id, const std::string& name);
  std::vector<DeckSource> deck_sources() const;

  // Runs `change` on a copy of the record, after migrating the source list
  // when `touches_sources`; then applies the live source when the change says
  // so, moves the counters, saves and publishes the copy. The command handlers
  // change the record through this. `change` returns false to leave everything
  // as it was.
  struct Bumps {
    bool rev = false;
    bool look_rev = false;
    bool apply_live = false;
    bool save = true;  // false: the change stays in memory until the next save
  };
  std::expected<bool, std::string> change(bool touches_sources, Bumps bumps,
                                          const std::function<bool(Settings&)>& change);

  CameraStatus status() const { return setup()->status; }
  // Tells the callback of a status that differs from the one before.
  void set_status(const CameraStatus& status);
  void on_status(std::function<void(const CameraStatus&)> callback);

  std::optional<std::string> viewing() const { return setup()->viewing; }
  void set_viewing(const std::optional<std::string>& id);  // a new one moves `rev`
  std::vector<std::string> editor_sources() const { return setup()->editor_sources; }
  void set_editor_sources(std::vector<std::string> ids);  // also moves `rev`

  void set_power_clip(std::optional<PowerClip> clip);

  // Runs `edit` under the writers' lock, for another writer of setup.json
  // that reads, changes and writes the file itself: no change of the record
  // saves in between. `edit` must not call back into this control.
  void edit_file(const std::function<void()>& edit);

  // Re-reads one key of setup.json after it was changed on disk: "mode",
  // "output", "blur.on" or "later". False for any other key or without a path.
  std::expected<bool, std::string> reload_key(const std::string& key);

  std::uint64_t rev() const { return setup()->rev; }
  std::uint64_t look_rev() const { return setup()->look_rev; }
  // Marks a camera device list change for the camera pool.
  void devices_changed();

  // Live flags of the player, read and written without the writers' lock.
  std::atomic<bool> preview_shown{false};  // the set-up page's preview is visible
  std::atomic<bool> bar_shown{false};      // the camera bar shows frames
  std::atomic<bool> sink_open{false};      // a camera sink is open

 private:
  template <typename T, typename Fn>
  std::expected<T, ChangeError> on_target(const std::optional<std::string>& id, Bumps bumps, Fn&& fn);

  const std::optional<std::filesystem::path> path_;
  // Serialises the writers: each copies the snapshot, changes and publishes it.
  std::mutex write_lock_;
  std::atomic<std::shared_ptr<const CameraSetup>> setup_;

  std::mutex callback_lock_;
  std::function<void(const CameraStatus&)> status_callback_;
};

}  // namespace player::setup
