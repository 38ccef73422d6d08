#pragma once
// Settings owners that record what the fix runs asked of them.
#include <mutex>
#include <string>
#include <vector>

#include "help_app/fixes.hpp"

namespace help_app::testing {

struct FakeOwners final : Owners {
  bool mixer_registered = true;
  bool mixer_reloads = true;
  bool player_registered = true;
  std::expected<bool, std::string> key_reload = true;
  bool layer = false;

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex);
    return seen;
  }

  std::optional<bool> reload_mixer() override {
    note("reload mixer");
    if (!mixer_registered) return std::nullopt;
    return mixer_reloads;
  }
  std::optional<std::expected<bool, std::string>> reload_key(const std::string& key) override {
    note("reload " + key);
    if (!player_registered) return std::nullopt;
    return key_reload;
  }
  bool layer_mode() override { return layer; }
  void stop_clip() override { note("stop clip"); }
  void camera_changed() override { note("setup://camera"); }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex);
    seen.push_back(std::move(call));
  }
  std::mutex mutex;
  std::vector<std::string> seen;
};

}  // namespace help_app::testing
