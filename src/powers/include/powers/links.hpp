#pragma once
// What the power board needs of the rest of the studio: the stored list in the
// stage document, the pages' events, the wall clock, the "powers" show switch,
// the clip cache, gift clips, room-effects packs, and the player with its
// camera control. The studio's set-up connects its own; tests connect fakes.
//
// The base class answers as a board with nothing around it: no stage service,
// no player, no clips folder, events going nowhere, the switch on.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "base/clock.hpp"
#include "json/value.hpp"
#include "player/setup/camera_setup.hpp"

namespace powers {

// A loaded room-effects pack as the powers see it: its length, whether it
// needs the person cut out, and the pack itself for the camera.
struct FxPack {
  std::uint64_t ms = 0;
  bool mask = false;
  std::shared_ptr<const player::roomfx::Pack> pack;
};

// Why no pack came back: none when the name or the folder does not resolve
// (nothing to report), else the loading error's text.
using FxMiss = std::optional<std::string>;

class Links {
 public:
  // The powers' times are `clock`'s wall time.
  explicit Links(std::shared_ptr<base::Clock> clock = base::system_clock()) : clock_(std::move(clock)) {}
  virtual ~Links() = default;

  // The stage document.
  virtual bool has_stage() const { return false; }
  // Its "powers" when that is an array.
  virtual std::optional<json::Array> stored_powers() const { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> powers_offered() const { return std::nullopt; }
  virtual std::expected<void, std::string> store_powers(json::Array) { return std::unexpected("no stage"); }
  virtual std::expected<void, std::string> store_powers_offered(json::Array, const std::vector<std::string>&) {
    return std::unexpected("no stage");
  }
  virtual void touch() {}
  // The stage's sync with the web service; its failures are its own.
  virtual boost::asio::awaitable<void> refresh();

  // Sends an event with a JSON payload to every window.
  virtual void emit(std::string_view, std::string_view) {}
  // Milliseconds since 1970, 0 before.
  std::uint64_t now_ms() const;
  // The "powers" show switch, loaded from its file on first use.
  virtual bool automatic_on() { return true; }

  virtual std::expected<std::filesystem::path, api::ApiError> clips_dir() const {
    return std::unexpected(api::ApiError::local("cache", "Could not save the video on this computer."));
  }
  // The gift clip that stands in for a power of this name, when cached.
  virtual std::optional<std::string> gift_clip(const std::string&, const std::filesystem::path&) {
    return std::nullopt;
  }
  virtual std::expected<FxPack, FxMiss> load_fx(std::string_view) { return std::unexpected(std::nullopt); }

  // The player and its camera control.
  virtual bool has_player() const { return false; }
  virtual void set_power_clip(std::optional<player::setup::PowerClip>) {}
  // Queues the clip without waiting; a refusal is already reported to the pages.
  virtual std::expected<void, api::ApiError> play(const std::string&, bool) {
    return std::unexpected(api::ApiError::local("play_failed", "player stopped"));
  }
  virtual std::expected<void, api::ApiError> stop_clip() { return {}; }

 private:
  std::shared_ptr<base::Clock> clock_;
};

}  // namespace powers
