#pragma once
// Keeping the camera source list valid and making the live source take effect.
// Plain functions over the set-up record: callers hold the camera control's
// settings lock, then save and announce.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/setup/settings.hpp"

namespace player::setup::sources {

inline constexpr std::size_t kMaxSources = 16;
inline constexpr std::size_t kMaxCameraId = 8;
inline constexpr std::size_t kMaxSceneId = 70;
inline constexpr std::size_t kMaxNameChars = 40;

enum class SourceError { Unknown, Full, LastSource };

std::string_view message(SourceError error);
// The command error code: "unknown_source", "too_many_sources", "last_source".
std::string_view code(SourceError error);

// The reply of a live switch: {"live":…,"requested":…}.
struct LiveSwitch {
  std::string live;
  std::string requested;
  bool operator==(const LiveSwitch&) const = default;
};

// Repairs the list: at least one source, at most 16, valid unique ids, and a
// "live" that names a source.
void migrate(setup::Settings& settings);

std::expected<std::string, SourceError> add(std::vector<Source>& sources, const std::optional<std::string>& camera,
                                            const std::optional<std::string>& camera_name);
std::expected<std::string, SourceError> add_scene(setup::Settings& settings, std::string_view scene_id,
                                                  std::string_view name);
std::expected<void, SourceError> forget(setup::Settings& settings, std::string_view id);
std::expected<LiveSwitch, SourceError> set_live(setup::Settings& settings, std::string_view id);

// Copies the live source's camera, camera name, look and follow to the top level.
void apply_live(setup::Settings& settings);

// The live source: the first whose id is "live", else the first source.
const Source* live_source(const setup::Settings& settings);
Source* live_source(setup::Settings& settings);

// The 1 to 4 camera devices to keep running, the live one first.
std::vector<std::optional<std::string>> warm_set(const setup::Settings& settings,
                                                 const std::optional<std::string>& viewing);

// The name as stored: controls dropped, 40 characters, white space trimmed;
// nothing when empty.
std::optional<std::string> clean_name(std::string_view text);

}  // namespace player::setup::sources
