/*
 * Switches the live source, records which source is being viewed and packs source tiles into
 * bytes. A switch changes the settings first; only when that has succeeded do the sources event
 * and then the on-air name go out, so neither reports a refused switch.
 */
#include "player/setup/live_commands.hpp"

#include <algorithm>

#include "player/setup/settings_file.hpp"
#include "player/setup/sources.hpp"

namespace player::setup {
namespace {

constexpr std::size_t kLongestViewedId = 64;
constexpr std::string_view kScenePrefix = "scene:";

// Writes the lowest byte first: 258 in four bytes becomes 2, 1, 0, 0.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// What the show link is told is on air: the scene's name for a scene source,
// else the source's name, else "camera".
std::string on_air_name(const CameraCtl& ctl, const LiveLinks& links, const std::string& id) {
  std::optional<std::string> name;
  if (id.starts_with(kScenePrefix)) {
    // "scene:abc" is looked up as "abc". A name stored on the scene's source is not used, so a
    // scene the links cannot name is reported as "camera".
    name = links.scene_name(std::string_view(id).substr(kScenePrefix.size()));
  } else {
    const Settings settings = ctl.settings();
    const auto source = std::find_if(settings.sources.begin(), settings.sources.end(),
                                     [&](const sources::Source& s) { return s.id == id; });
    if (source != settings.sources.end()) name = source->name;
  }
  return name && !name->empty() ? *name : std::string("camera");
}

}  // namespace

std::expected<sources::LiveSwitch, api::ApiError> switch_live(CameraCtl& ctl, const Emit& emit,
                                                              const LiveLinks& links, const std::string& id) {
  std::optional<sources::SourceError> refused;
  std::optional<sources::LiveSwitch> live;
  auto changed = ctl.change(true, {.rev = true, .look_rev = true, .apply_live = true}, [&](Settings& settings) {
    auto result = sources::set_live(settings, id);
    if (!result) refused = result.error();
    else live = std::move(*result);
    return result.has_value();
  });
  if (refused) return std::unexpected(source_err(*refused));
  if (!changed) return std::unexpected(local(changed.error()));
  notify_sources(emit);
  links.send_scene(on_air_name(ctl, links, id));
  return *live;
}

json::Value to_value(const sources::LiveSwitch& live) {
  json::Object object;
  object.set("live", live.live);
  object.set("requested", live.requested);
  return json::Value(std::move(object));
}

void source_viewing(CameraCtl& ctl, const std::optional<std::string>& id) {
  // An id over 64 bytes is not cut but treated like a missing one, and null is passed on.
  ctl.set_viewing(id && id->size() <= kLongestViewedId ? id : std::nullopt);
}

// Layout: sequence number in 8 bytes, tile count in 4, then for each tile a length byte, the id
// and the pixels. Pixels have no length of their own, so a reader must know their size beforehand.
// Missing tiles give an empty body, while an empty list still gives the 12 header bytes.
std::vector<std::uint8_t> thumbs_body(const std::optional<Tiles>& tiles) {
  std::vector<std::uint8_t> body;
  if (!tiles) return body;
  const auto& [seq, list] = *tiles;
  // Header of 8 + 4 bytes. The sum has to follow the layout written below; a tile "s1" adds 1 + 2
  // bytes and its pixels.
  std::size_t size = 12;
  for (const auto& [id, pixels] : list) size += 1 + std::min<std::size_t>(id.size(), 255) + pixels.size();
  body.reserve(size);
  put_le(body, seq, 8);
  put_le(body, list.size(), 4);
  for (const auto& [id, pixels] : list) {
    // Source ids are at most 70 bytes; a longer one is cut so the length byte stays true.
    const std::size_t length = std::min<std::size_t>(id.size(), 255);
    body.push_back(static_cast<std::uint8_t>(length));
    body.insert(body.end(), id.begin(), id.begin() + static_cast<std::ptrdiff_t>(length));
    body.insert(body.end(), pixels.begin(), pixels.end());
  }
  return body;
}

}  // namespace player::setup
