#pragma once
// The one shared camera control state: the set-up record behind a lock, saved
// after every change; the live camera's status; what the set-up page views and
// the scene editor previews; the gift power's clip; three flags; and the two
// revision counters through which the camera pool and the compose loop notice
// changes without ever waiting on this object.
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

#include "player/setup/settings.hpp"
#include "player/setup/status.hpp"
#include "player/sources/sources.hpp"

namespace player::setup {

// The clip a gift power plays on the camera, and its effect pack.
struct PowerClip {
  std::string clip;
  bool behind = false;
  std::shared_ptr<const void> pack;  // the power's effect pack, opaque here
};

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

  Settings settings() const;
  bool output() const;
  Mode mode() const;
  bool blur() const;
  bool power_focus() const;
  look::Look look() const;  // sanitized
  follow::Follow follow() const;  // clamped
  bool wanted() const;  // output on and mode camera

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

  // Runs `change` on the record under the settings lock, after migrating the
  // source list when `touches_sources`; then applies the live source when the
  // change says so, moves the counters and saves. The command handlers change
  // the record through this. `change` returns false to leave everything as it was.
  struct Bumps {
    bool rev = false;
    bool look_rev = false;
    bool apply_live = false;
    bool save = true;  // false: the change stays in memory until the next save
  };
  std::expected<bool, std::string> change(bool touches_sources, Bumps bumps,
                                          const std::function<bool(Settings&)>& change);

  CameraStatus status() const;
  void set_status(const CameraStatus& status);
  void on_status(std::function<void(const CameraStatus&)> callback);

  std::optional<std::string> viewing() const;
  void set_viewing(const std::optional<std::string>& id);
  std::vector<std::string> editor_sources() const;
  void set_editor_sources(std::vector<std::string> ids);  // also moves `rev`

  std::optional<std::pair<bool, std::shared_ptr<const void>>> power_clip(const std::string& clip) const;
  void set_power_clip(std::optional<PowerClip> clip);

  // Re-reads one key of setup.json after it was changed on disk: "mode",
  // "output", "blur.on" or "later". False for any other key or without a path.
  std::expected<bool, std::string> reload_key(const std::string& key);

  std::uint64_t rev() const { return rev_.load(); }
  std::uint64_t look_rev() const { return look_rev_.load(); }
  // Marks a camera device list change for the camera pool.
  void devices_changed() { ++rev_; }

  std::atomic<bool> preview_shown{false};
  std::atomic<bool> bar_shown{false};
  std::atomic<bool> sink_open{false};

 private:
  // Saves while the settings lock is held; ok without a path.
  std::expected<void, std::string> save_locked() const;
  template <typename T, typename Fn>
  std::expected<T, ChangeError> on_target(const std::optional<std::string>& id, Bumps bumps, Fn&& fn);

  const std::optional<std::filesystem::path> path_;
  mutable std::mutex settings_lock_;
  Settings settings_;
  std::atomic<std::uint64_t> rev_{0};
  std::atomic<std::uint64_t> look_rev_{0};

  mutable std::mutex status_lock_;
  CameraStatus status_;
  std::mutex callback_lock_;
  std::function<void(const CameraStatus&)> status_callback_;

  mutable std::mutex viewing_lock_;
  std::optional<std::string> viewing_;
  mutable std::mutex editor_lock_;
  std::vector<std::string> editor_sources_;
  mutable std::mutex power_clip_lock_;
  std::optional<PowerClip> power_clip_;
};

}  // namespace player::setup
