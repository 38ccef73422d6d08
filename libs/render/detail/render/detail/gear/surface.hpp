#pragma once
// The surface keys a model's author writes into the extras of a material, a
// mesh or a node (and that per-part entries and scene overrides carry): what
// a part's surface does on the stage. A reading holds each key set or unset;
// readings merge in order and resolve into the surface a part is drawn with.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "render/detail/warn_once.hpp"

namespace core::gear {
struct Gear;
}  // namespace core::gear

namespace render::gear {
struct PartMeta;
}  // namespace render::gear

namespace render::gear {

// Codes are the enumerators' values.
enum class Behaviour : std::uint8_t { None, Disco, PaletteCycle, BandPulse, Flicker, Scan, Dissolve };
enum class SurfaceBand : std::uint8_t { Bass, Mid, High, Kick };
enum class Mix : std::uint8_t { A, B, Unset };

struct SurfaceReading {
  std::optional<Behaviour> behaviour;
  bool from_gear_kind = false;  // the behaviour came from "gear_kind"; travels with it
  std::optional<SurfaceBand> band;
  std::optional<float> rate;
  std::optional<std::int32_t> group;  // emissive group 0..3
  std::optional<bool> tiles;
  std::optional<std::string> snippet;  // material snippet name
  std::optional<Mix> mix;              // A or B
  std::optional<bool> shards;
  std::optional<std::vector<std::uint64_t>> colors;  // palette indices
  friend bool operator==(const SurfaceReading&, const SurfaceReading&) = default;
};

struct Surface {
  Behaviour behaviour = Behaviour::None;
  std::optional<SurfaceBand> band;
  float rate = 1.0f;
  std::optional<std::int32_t> group;
  bool tiles = false;
  std::optional<std::string> snippet;
  bool from_gear_kind = false;
  Mix mix = Mix::Unset;
  bool shards = false;
  std::vector<std::uint64_t> colors;
  friend bool operator==(const Surface&, const Surface&) = default;
};

// Reads the surface keys of `extras`; a refused value is warned of in
// `once_log` as "{label}: …" and leaves its key unset (an unknown behaviour
// sets `None`). Anything but an object reads as nothing set.
SurfaceReading read_sv_node_extras(const json::Value& extras, std::string_view label, const OnceLog& once_log);

// The same from raw extras text; none, or text that is not JSON, reads as
// nothing set without a message.
SurfaceReading surface_from_extras(const std::optional<std::string>& extras, std::string_view label,
                                   const OnceLog& once_log);

// Every key holds the value of the last reading that sets it.
SurfaceReading merge_surfaces(std::span<const SurfaceReading> readings);

Surface resolve_surface(const SurfaceReading& reading);

// The override a look's `behaviours` gives a part: the entry under its mesh
// name, else under its material name (an empty name never matches), read
// under "override {key}" into `once_log` and laid over `own`; none when no
// entry applies.
std::optional<SurfaceReading> apply_scene_overrides(const SurfaceReading& own,
                                                    const std::map<std::string, json::Value>& behaviours,
                                                    std::string_view mesh_name, std::string_view material_name,
                                                    const OnceLog& once_log);

// The settings a part is drawn with under `look`: its own, or its reading
// with the look's override laid over it. Frames ask for them again and again,
// so this tells nothing: the build reports the override's refusals once
// (`report_scene_overrides`).
Surface resolve_part_settings(const gear::PartMeta& meta, const core::gear::Gear& look);

// Warns in `once_log` of the values that `look`'s override for the part refuses.
void report_scene_overrides(const gear::PartMeta& meta, const core::gear::Gear& look, const OnceLog& once_log);

// 1 to 48 bytes: a lower-case letter, then lower-case letters, digits or "_".
bool is_snippet_name(std::string_view name);

}  // namespace render::gear
