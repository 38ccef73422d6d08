#pragma once
// The player's page commands as plain functions of the player and what the
// application gives them; the command table only names them.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "library/library.hpp"
#include "player_engine/clips/clip_path.hpp"
#include "player_engine/player.hpp"

namespace player_engine {

// `player_play`: the clip on the camera; a failure is also "player://error".
std::expected<void, api::ApiError> player_play(const DataDir& data_dir, Player& player, const std::string& path,
                                               bool looping);

// `player_stop`.
std::expected<void, api::ApiError> player_stop(Player& player);

// `player_state`: the state as its JSON object.
json::Value player_state(const Player& player);

// `player_preview`: the latest small JPEG preview as base64 text; nothing before the first.
std::optional<std::string> player_preview(const Player& player);

// `player_sound`: where the front end's sound of play `plays` is, `ms` in.
// Never launches the pipeline and never fails; a refused report is lost.
void player_sound(Player& player, std::uint64_t plays, std::uint64_t ms);

// `camera_shot`: a JPEG still of the camera as base64 text; "shot_failed"
// when the compose loop gives no picture within `timeout`.
std::expected<std::string, api::ApiError> camera_shot(Player& player,
                                                      std::chrono::milliseconds timeout = std::chrono::seconds(3));

// `clip_play_ready`: plays the library's clip `id` and gives its path. A clip
// not in the cache needs a signed-in user (the token store is read on
// `blocking`) and is downloaded through the studio's per-id fetch lock; a
// failure is also "player://error".
boost::asio::awaitable<std::expected<std::string, api::ApiError>> clip_play_ready(
    DataDir data_dir, boost::asio::any_io_executor blocking, Player& player, library::Zovuzo& studio, std::string id,
    bool looping);

// `clip_preview_play`: previews a clip of the clips folder off air;
// "preview_failed" with the reason.
std::expected<void, api::ApiError> clip_preview_play(const DataDir& data_dir, Player& player,
                                                     const std::string& path);

// `clip_preview_stop`.
void clip_preview_stop(Player& player);

// `clip_preview_frame`: the wire form of a picture newer than `after`; empty when there is none.
std::vector<std::uint8_t> clip_preview_frame(const Player& player, std::uint64_t after);

}  // namespace player_engine
