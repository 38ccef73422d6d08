/*
 * Answers the Host calls from public fields that a test assigns, so the test decides what its
 * caller sees. The setters ignore their arguments and all end in set(), which counts the call and
 * hands back the one configured answer. Settings edits take the real path through FileLocks.
 */
#pragma once
// A host whose facts and setter answers the test sets, over a temporary
// application data folder.
#include <filesystem>
#include <string>
#include <vector>

#include "help_fix/host.hpp"

namespace help_fix::testing {

struct FakeHost final : Host {
  std::filesystem::path folder;
  bool folder_known = true;
  std::optional<std::filesystem::path> log;
  std::expected<std::vector<std::string>, std::string> cameras = std::vector<std::string>{"Desk Cam"};
  AudioFacts devices;
  SetterAnswer setter = std::unexpected(std::string("unsupported"));
  int setter_calls = 0;
  AppFacts facts;
  TlsFacts live;
  FileLocks locks;

  AppFacts app() override { return facts; }
  TlsFacts tls() override { return live; }
  std::expected<AudioFacts, std::string> audio() override { return devices; }
  std::string camera_state() override { return "installed_off"; }
  std::optional<std::filesystem::path> log_file() override { return log; }
  std::expected<std::vector<std::string>, std::string> camera_names() override { return cameras; }
  SetterAnswer tls_mic_set(const std::string&) override { return set(); }
  SetterAnswer tls_camera_set() override { return set(); }
  SetterAnswer audio_volume_set(const AudioVolumeSet&) override { return set(); }
  SetterAnswer audio_default_set(const AudioDefaultSet&) override { return set(); }
  SetterAnswer consent_set(Privacy) override { return set(); }
  std::expected<std::filesystem::path, std::string> settings_folder() override {
    // Stands for a machine with no data folder; an empty path would instead point at the working
    // directory.
    if (!folder_known) return std::unexpected(std::string("no data folder"));
    return folder;
  }
  void edit_file(settings::SettingsFile file, const std::function<void()>& edit) override { locks.edit(file, edit); }

 private:
  // Counts before answering, so a refused setter counts too, and an unchanged count shows that the
  // arguments were rejected earlier.
  SetterAnswer set() {
    ++setter_calls;
    return setter;
  }
};

}  // namespace help_fix::testing
