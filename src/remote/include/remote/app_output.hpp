#pragma once
// Remote play as the rest of the studio meets it: the listener's output over
// the player, the camera set-up and the stage; the player's state hook that
// tells the service when a remote clip ended or failed; and the page's and
// Stream Deck's requests to play or stop a library clip on the layer and to
// get the layer page's address.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "library/downloads.hpp"
#include "player_engine/player.hpp"
#include "player_engine/state.hpp"
#include "remote/output.hpp"
#include "remote/remote.hpp"
#include "remote_records/records.hpp"

namespace shell {
class App;
}

namespace remote {

class AppOutput : public Output {
 public:
  explicit AppOutput(shell::App& app) : app_(app) {}

  // "player not ready" before the player is managed; the player's refusals
  // are their user messages.
  std::expected<void, std::string> play(const std::string& path) override;
  std::expected<void, std::string> stop() override;
  std::optional<OnAir> now_playing() override;
  bool layer() override;
  void layer_on_air(std::optional<std::string> path) override;
  void stage_changed(std::uint64_t rev) override;

 private:
  shell::App& app_;
};

// The clip the player plays, none while it plays nothing (a path it still
// holds included).
std::optional<std::string> playing_path(const player_engine::PlayerState& state);

// The layer's "player://state": {"playing", "path" (or null), "layer": true}.
std::string layer_state(const std::optional<std::string>& path);

// How a remote clip ended, to be reported to the service.
struct Ended {
  Playing playing;
  std::string reason;  // "ended" or "error"
  std::optional<std::string> detail;
};

// The player's new state against the remote clip in the slot: marks it
// started once the player plays it in a play after the hand-over, and takes
// it out with its report when the player failed or, after it started, plays
// something else or nothing.
std::optional<Ended> ended_by(PlayingSlot& playing, const player_engine::PlayerState& state);

// The player's state hook, before the player's own handling: a remote clip
// that ended or failed is reported from a task of its own.
void on_player_state(shell::App& app, const player_engine::PlayerState& state);

// The job id of a library clip file: a stem of 1 to 64 ASCII letters,
// digits, "-" or "_" with the extension "mp4". The folder is not looked at.
std::optional<std::string> clip_job_id(std::string_view path);

// Whether the url is the layer page's address: https, the maker's site host,
// "/overlay/studio-source?t=" and 1 to 512 token characters.
bool layer_url_ok(std::string_view url);

// Asks the service to play the library clip of `path` on the layer (the clip
// preview of `player`, when there is one, stops first); the service sends
// the play back down the remote channel.
boost::asio::awaitable<std::expected<void, api::ApiError>> layer_play(library::Reach reach, player_engine::Player* player,
                                                                     std::string path);
boost::asio::awaitable<std::expected<void, api::ApiError>> layer_play(shell::App& app, std::string path);
// Asks the service to stop the layer; nothing local stops here.
boost::asio::awaitable<std::expected<void, api::ApiError>> layer_stop(library::Reach reach);
boost::asio::awaitable<std::expected<void, api::ApiError>> layer_stop(shell::App& app);
// The layer page's link, its address checked.
boost::asio::awaitable<std::expected<remote_records::LayerLink, api::ApiError>> setup_layer_link(library::Reach reach);
boost::asio::awaitable<std::expected<remote_records::LayerLink, api::ApiError>> setup_layer_link(shell::App& app);

}  // namespace remote
