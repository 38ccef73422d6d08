#pragma once
// What the fix executor needs of the running system: the facts the read
// operations report, the platform setters of the change operations, and where
// the studio's settings files are and how to write one beside its owner.
// One call at a time per executor; every call may block.
#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "help_fix/args.hpp"
#include "help_fix/facts.hpp"
#include "help_fix/settings.hpp"
#include "json/value.hpp"

namespace help_fix {

// A setter's answer: an error code; nothing (nothing changed); or the
// previous state, which an undo would need.
using SetterAnswer = std::expected<std::optional<json::Value>, std::string>;

class Host {
 public:
  virtual ~Host() = default;

  virtual AppFacts app() = 0;
  virtual TlsFacts tls() = 0;
  virtual std::expected<AudioFacts, std::string> audio() = 0;
  // "on" or "installed_off".
  virtual std::string camera_state() = 0;
  // The current diagnostic log file, none when no log is open.
  virtual std::optional<std::filesystem::path> log_file() = 0;
  // The names of the webcams the studio can use, or why they cannot be listed.
  virtual std::expected<std::vector<std::string>, std::string> camera_names() = 0;

  virtual SetterAnswer tls_mic_set(const std::string& id) = 0;
  virtual SetterAnswer tls_camera_set() = 0;
  virtual SetterAnswer audio_volume_set(const AudioVolumeSet& change) = 0;
  virtual SetterAnswer audio_default_set(const AudioDefaultSet& change) = 0;
  virtual SetterAnswer consent_set(Privacy what) = 0;

  // The application data folder, or why it cannot be had.
  virtual std::expected<std::filesystem::path, std::string> settings_folder() = 0;
  // Runs `edit`, which reads, changes and writes `file`, so that the file's
  // owner never saves in between. Without an owner: under `FileLocks`.
  virtual void edit_file(settings::SettingsFile file, const std::function<void()>& edit) = 0;
};

// One lock per settings file, for writers while its owner is not running.
// One studio keeps one in the app's state, shared by every session's host.
class FileLocks {
 public:
  void edit(settings::SettingsFile file, const std::function<void()>& edit);

 private:
  std::array<std::mutex, 3> locks_;
};

}  // namespace help_fix
