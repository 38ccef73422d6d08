// Reading the scene document and the scene services that follow reading:
// its colours, its frame path and its check.
#include "core/scene.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/text.hpp"
#include "core/face_worlds.hpp"
#include "core/world_logic.hpp"
#include "json/read.hpp"

namespace core::scene {
namespace {

// Stands in for a palette entry that does not parse as a color, so colors() can still return one
// value per entry.
constexpr LinearRgb kWhite{1.0f, 1.0f, 1.0f};

// The check of the element's own kind, its message unwrapped: the
// character's motion file, the records with a check of their own (text, vfx,
// orbit, background grid, world director) and the world logics; the other
// kinds pass.
std::expected<void, std::string> check_kind(const Element& element) {
  // The branch is chosen at compile time from the record's type. A record with its own validate()
  // member is taken before one with a worlds::validate overload, and a kind with neither compiles
  // to a plain pass, so a kind that gains either check is picked up here without an edit.
  return std::visit(
      [](const auto& record) -> std::expected<void, std::string> {
        using T = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<T, visuals::Character>) {
          // The two flags must agree: a motion file with another drive is refused, and so is the
          // mocap drive without a file.
          if (record.mocap.has_value() != (record.drive == visuals::Drive::Mocap))
            return std::unexpected("mocap names the motion file exactly when drive is mocap");
          return {};
        } else if constexpr (requires { record.validate(); }) {
          return record.validate();
        } else if constexpr (requires { worlds::validate(record); }) {
          return worlds::validate(record);
        } else {
          return {};
        }
      },
      element);
}

// How many samples the element's "count" asks the renderer to make; 0 for
// the kinds without one (the orbit and the flyers have bounds of their own).
std::uint64_t counted_samples(const Element& element) {
  // The kinds are listed by name because a count member alone is not enough to tell them apart:
  // the orbit has one too, and its limit is checked in its own validate(). A new kind that samples
  // by count has to be added to this list, or validate() adds 0 for it.
  return std::visit(
      [](const auto& record) -> std::uint64_t {
        using T = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<T, Field> || std::is_same_v<T, Particles> || std::is_same_v<T, visuals::Emitter> ||
                      std::is_same_v<T, visuals::MeshParticles> || std::is_same_v<T, visuals::Character>) {
          return record.count;
        } else {
          return 0;
        }
      },
      element);
}

// The index serves only to name the element in the message. Palette references are tested before
// the kind's own rules, so an element with both problems reports the color. With a palette of 3,
// references 0 to 2 pass, and a larger one passes only if face_worlds counts it as a world slot.
std::expected<void, std::string> check_element(const Element& element, std::size_t index, std::size_t palette_size) {
  for (const std::size_t ref : palette_refs(element))
    if (ref >= palette_size && !face_worlds::is_world_slot(ref))
      return std::unexpected(element_problem(index, fmt::format("color {} is outside the palette", ref)));
  if (auto checked = check_kind(element); !checked) return std::unexpected(element_problem(index, checked.error()));
  return {};
}

// Unlike an element, the sky gets no exception for world slots: both of its colors must lie inside
// the palette. The environment is optional and is checked only when present.
std::expected<void, std::string> check_sky(const visuals::Sky& sky, std::size_t palette_size) {
  for (const std::size_t ref : {sky.color, sky.color2})
    if (ref >= palette_size) return std::unexpected(fmt::format("sky: color {} is outside the palette", ref));
  if (!sky.environment) return {};
  const visuals::Environment& env = *sky.environment;
  constexpr std::string_view kHdr = ".hdr";
  // The length test has to come first: for a name shorter than the suffix the subtraction would
  // wrap and substr would throw. For "a.HDR" the last 4 of 5 characters are compared without
  // regard to case, so it passes.
  if (env.hdri.size() < kHdr.size() ||
      !base::equal_ignoring_ascii_case(std::string_view(env.hdri).substr(env.hdri.size() - kHdr.size()), kHdr))
    return std::unexpected(fmt::format("sky.environment: hdri {} must be a .hdr file", quoted(env.hdri)));
  // Written as a negated condition so that NaN is refused along with infinities and negative
  // intensity; the rotation may be any finite angle, negative ones included.
  if (!(std::isfinite(env.intensity) && env.intensity >= 0.0f && std::isfinite(env.rotation_deg)))
    return std::unexpected("sky.environment: intensity must be finite and >= 0, rotation_deg finite");
  return {};
}

}  // namespace

// The result has the same length and order as the palette, so an element's color index works on
// both. A bad entry becomes white instead of being dropped, which would shift the indices after
// it.
std::vector<LinearRgb> Scene::colors() const {
  std::vector<LinearRgb> linear;
  linear.reserve(palette.size());
  for (const std::string& entry : palette) linear.push_back(parse_hex(entry).value_or(kWhite));
  return linear;
}

// One element outside the listed kinds is enough to make the scene cinematic, as is a sky or the
// explicit pipeline setting. With no elements, all_of is true and only the other two conditions
// count. A kind added to Element counts as cinematic unless it is listed here.
bool Scene::cinematic() const {
  const auto classic_kind = [](const Element& element) {
    return std::holds_alternative<Model>(element) || std::holds_alternative<Field>(element) ||
           std::holds_alternative<Tunnel>(element) || std::holds_alternative<Particles>(element) ||
           std::holds_alternative<ClipLayer>(element) || std::holds_alternative<world_director::WorldDirector>(element);
  };
  return post.pipeline == Pipeline::Cinematic || sky.has_value() ||
         !std::all_of(elements.begin(), elements.end(), classic_kind);
}

// Stops at the first problem, in the order palette, elements, sky, so the caller gets one message
// even when several things are wrong.
std::expected<void, std::string> Scene::validate() const {
  if (palette.size() < 2) return std::unexpected("palette needs a background color and at least one element color");
  for (const std::string& entry : palette)
    if (auto rgb = parse_hex(entry); !rgb) return std::unexpected(std::move(rgb.error()));
  std::uint64_t samples = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (auto checked = check_element(elements[i], i, palette.size()); !checked) return checked;
    // Checked before anything is allocated for the counts.
    const std::uint64_t count = counted_samples(elements[i]);
    // The limit applies to the running total, not to one element. The element named in the message
    // is the one that crosses the limit, which need not be the one with the largest count.
    samples += count;
    if (samples > kMaxSceneSamples)
      return std::unexpected(
          element_problem(i, fmt::format("count {} takes the scene past {} samples", count, kMaxSceneSamples)));
  }
  if (sky) return check_sky(*sky, palette.size());
  return {};
}

std::expected<Scene, json::Error> read_scene(std::string_view text) {
  return json::read<Scene>(text, json::kSceneTextRoad);
}

// For a document that is already a value tree; the text settings passed by read_scene have no part
// here.
std::expected<Scene, json::Error> read_scene_tree(const json::Value& tree) { return json::read<Scene>(tree); }

}  // namespace core::scene
