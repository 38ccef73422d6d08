/*
 * Stands in for Links in tests, with public fields that steer the answers and others that record
 * the calls. switch_on, gift, player, play_refused and store_fails decide what the overrides
 * return; events, touches, power_clips, plays and clip_stops show what the code did. As built, it
 * has a stage and a willing player, but no stored list, clips folder, gift clip or effects pack.
 */
#pragma once
// The studio around the power board, as plain data a test sets and reads: the
// stage document's lists, the events sent, the wall clock (held), the "powers"
// switch, the clips folder, the player and the camera's power clip.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "powers/links.hpp"
#include "test_support/held_clock.hpp"

namespace powers::testing {

struct Event {
  std::string name;
  std::string payload;
};

// Held at 1000 s after 1970 until a test moves it.
inline std::shared_ptr<test_support::HeldClock> held_at_1000_s() {
  // With this start now_ms gives 1000000, and it stays there while a test runs, so start and end
  // times can be compared exactly.
  return std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::wait_for_test,
                                                   test_support::HeldClock::Instant{},
                                                   std::chrono::system_clock::time_point{std::chrono::seconds(1000)});
}

class FakeLinks : public Links {
 public:
  // held is copied into the base first and moved into clock second. Both point to one clock, so
  // moving clock also moves now_ms.
  explicit FakeLinks(std::shared_ptr<test_support::HeldClock> held = held_at_1000_s())
      : Links(held), clock(std::move(held)) {}

  // The wall clock.
  std::shared_ptr<test_support::HeldClock> clock;
  // The stage document.
  bool stage = true;
  // None means that no list was ever stored and the defaults apply; an empty array is a stored
  // list without powers.
  std::optional<json::Array> stored;
  std::optional<std::vector<std::string>> offered;
  // Makes both store calls fail and leaves stored and offered as they were.
  bool store_fails = false;
  int touches = 0;
  // Called from refresh, so a test can change the fields at the moment when the studio would bring
  // in newer data.
  std::function<void(FakeLinks&)> on_refresh = [](FakeLinks&) {};

  std::vector<Event> events;
  bool switch_on = true;

  // While unset, clips_dir gives the base class's answer, which the tests see as the error
  // "cache".
  std::optional<std::filesystem::path> clips;
  std::optional<std::string> gift;  // the gift clip for every power name
  // std::less<> lets load_fx search with a string_view without building a string.
  std::map<std::string, FxPack, std::less<>> packs;

  bool player = true;
  bool play_refused = false;
  // An empty entry records that the clip was cleared, so both the setting and the clearing can be
  // checked.
  std::vector<std::optional<player::setup::PowerClip>> power_clips;  // every set, in order
  std::vector<std::pair<std::string, bool>> plays;                   // path, needs camera
  int clip_stops = 0;

  bool has_stage() const override { return stage; }
  // Without a stage the list is hidden, even when stored still holds one.
  std::optional<json::Array> stored_powers() const override { return stage ? stored : std::nullopt; }
  std::optional<std::vector<std::string>> powers_offered() const override { return offered; }
  std::expected<void, std::string> store_powers(json::Array powers) override {
    if (store_fails) return std::unexpected("disk full");
    stored = std::move(powers);
    return {};
  }
  std::expected<void, std::string> store_powers_offered(json::Array powers,
                                                        const std::vector<std::string>& ids) override {
    if (store_fails) return std::unexpected("disk full");
    stored = std::move(powers);
    offered = ids;
    return {};
  }
  void touch() override { ++touches; }
  boost::asio::awaitable<void> refresh() override {
    on_refresh(*this);
    co_return;
  }
  void emit(std::string_view event, std::string_view payload) override {
    // Copied, because the views need not outlive the call.
    events.push_back({std::string(event), std::string(payload)});
  }
  bool automatic_on() override { return switch_on; }
  std::expected<std::filesystem::path, api::ApiError> clips_dir() const override {
    if (!clips) return Links::clips_dir();
    return *clips;
  }
  std::optional<std::string> gift_clip(const std::string&, const std::filesystem::path&) override { return gift; }
  std::expected<FxPack, FxMiss> load_fx(std::string_view name) override {
    const auto found = packs.find(name);
    // The miss carries a message, so powers::load_fx logs it.
    if (found == packs.end()) return std::unexpected(std::string("no pack.json"));
    return found->second;
  }
  bool has_player() const override { return player; }
  void set_power_clip(std::optional<player::setup::PowerClip> clip) override { power_clips.push_back(std::move(clip)); }
  std::expected<void, api::ApiError> play(const std::string& path, bool needs_camera) override {
    // Recorded before the refusal, so plays also holds the attempts that were turned down.
    plays.emplace_back(path, needs_camera);
    if (play_refused) return std::unexpected(api::ApiError::local("play_failed", "player busy, try again"));
    return {};
  }
  std::expected<void, api::ApiError> stop_clip() override {
    ++clip_stops;
    return {};
  }

  // The payloads of one event, in order.
  std::vector<std::string> sent(std::string_view name) const {
    std::vector<std::string> payloads;
    for (const Event& event : events)
      if (event.name == name) payloads.push_back(event.payload);
    return payloads;
  }
};

}  // namespace powers::testing
