#pragma once
// Going live and the set-up page's view: switching the live source, telling
// which source the page looks at, and the byte form of the tile strips.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player/setup/commands.hpp"

namespace player::setup {

// What a live switch tells its neighbours. Each member stands in with a no-op
// until its module is part of the build.
struct LiveLinks {
  // The name of a scene being shown; nothing when it is not loaded.
  std::function<std::optional<std::string>(std::string_view scene_id)> scene_name =
      [](std::string_view) { return std::optional<std::string>{}; };
  // Tells the show link what is on air.
  std::function<void(const std::string& name)> send_scene = [](const std::string&) {};
};

// Makes the source live, saves, sends "setup://sources" and tells the show
// link the name of what is now on air.
std::expected<sources::LiveSwitch, api::ApiError> switch_live(CameraCtl& ctl, const Emit& emit,
                                                              const LiveLinks& links, const std::string& id);
// {"live": …, "requested": …}
json::Value to_value(const sources::LiveSwitch& live);

// An id longer than 64 bytes counts as none.
void source_viewing(CameraCtl& ctl, const std::optional<std::string>& id);

// A tile strip: its sequence number and (source id, pixels) per tile.
using Tiles = std::pair<std::uint64_t, std::vector<std::pair<std::string, std::vector<std::uint8_t>>>>;
// The sequence number (8 bytes), the count (4), then per tile the id's length
// (1 byte), the id and the pixels, all little-endian; empty for nothing.
std::vector<std::uint8_t> thumbs_body(const std::optional<Tiles>& tiles);

}  // namespace player::setup
