/*
 * Turns a list of parts and the element settings into an ElementsRig. build_elements_rig visits
 * the parts in order, takes a centre for each one, measures the extent around it, and from these
 * derives the groups, link numbers, link count and size. The results go into parallel vectors, so
 * index p means the same part in each of them. Lengths given in model units are divided by the
 * frame size on the way in.
 */
#include "render/detail/cine/elements/rig.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/splitmix.hpp"
#include "render/detail/cine/elements/math.hpp"

namespace render::cine::elements {
namespace {

constexpr std::uint64_t kRigSalt = 0xE1E3E1E3;
// Ids of different parts stay apart only while a split part has at most 64 sub-meshes. Sub-mesh 5
// of part 2 gets 133.
constexpr std::uint64_t kGroupStride = 64;  // group ids of part p are p x 64 + sub-mesh index

Point mean_position(const RigPart& part) {
  Point sum{};
  for (const SubMesh& mesh : part.sub_meshes)
    for (std::size_t k = 0; k < 3; ++k) sum[k] += mesh.position[k];
  // Returns the origin for an empty part and keeps the division below from being 0 / 0.
  if (part.sub_meshes.empty()) return sum;
  for (float& v : sum) v /= static_cast<float>(part.sub_meshes.size());
  return sum;
}

float distance(const Point& a, const Point& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Measures to the sub-mesh positions, not to their outlines, so a single sub-mesh sitting on the
// centre has extent 0.
float extent_of(const RigPart& part, const Point& centre) {
  float extent = 0.0f;
  for (const SubMesh& mesh : part.sub_meshes) extent = std::fmax(extent, distance(mesh.position, centre));
  return extent;
}

Point scaled(const Point& p, const ModelFrame& frame, float s) {
  return {(p[0] - frame.centre[0]) / s, (p[1] - frame.centre[1]) / s, (p[2] - frame.centre[2]) / s};
}

// The largest link number plus 1 (held at the u32 limit, so it never reads
// as 0 links), or 1 without link numbers.
std::uint32_t link_count(const std::vector<std::uint32_t>& numbers) {
  if (numbers.empty()) return 1;
  const std::uint32_t largest = *std::ranges::max_element(numbers);
  return largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
}

}  // namespace

// Reads the digits after the last "link_": "arm_link_12b" gives 12. A missing marker, missing
// digits and a number too large for 32 bits all give 0, the same as a real link 0.
std::uint32_t parse_link_number(std::string_view name) {
  constexpr std::string_view kLink = "link_";
  const std::size_t at = name.rfind(kLink);
  if (at == std::string_view::npos) return 0;
  const std::string_view rest = name.substr(at + kLink.size());
  // The search returns npos when the rest is all digits, and the minimum turns that into the full
  // length.
  const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, number);
  return error == std::errc{} ? number : 0;
}

std::vector<std::uint32_t> link_numbers_of(const RigPart& part) {
  std::vector<std::uint32_t> numbers;
  if (part.kind != Kind::Chain) return numbers;
  for (const SubMesh& mesh : part.sub_meshes) numbers.push_back(parse_link_number(mesh.name));
  return numbers;
}

// Attached and chain parts get no groups. Other parts get either one group per sub-mesh or one
// group holding them all.
std::vector<Group> part_groups(const RigPart& part, std::size_t index, const Point& centre, float extent) {
  if (part.kind == Kind::Attached || part.kind == Kind::Chain) return {};
  const std::uint64_t base = index * kGroupStride;
  const auto& meshes = part.sub_meshes;
  // Splitting needs at least two sub-meshes, some spread between them, and every one movable; a
  // single fixed sub-mesh keeps the part whole.
  const bool apart = meshes.size() >= 2 && extent > 0.5f && std::ranges::all_of(meshes, &SubMesh::movable);
  std::vector<Group> groups;
  if (apart) {
    for (std::uint32_t k = 0; k < meshes.size(); ++k)
      groups.push_back({{k}, base + k, meshes[k].position, meshes[k].axis.value_or(Point{0, 0, 1})});
    return groups;
  }
  Group whole{{}, base, centre, {0, 0, 1}};
  for (std::uint32_t k = 0; k < meshes.size(); ++k) whole.sub_meshes.push_back(k);
  // The whole group takes the first axis found among its sub-meshes and stays on z if none has
  // one.
  const auto with_axis = std::ranges::find_if(meshes, [](const SubMesh& m) { return m.axis.has_value(); });
  if (with_axis != meshes.end()) whole.axis = *with_axis->axis;
  groups.push_back(std::move(whole));
  return groups;
}

core::gear::Gear rig_gear(const core::elements::Elements& settings) {
  // Starting from the default gear gives a value to the fields that the settings do not cover.
  core::gear::Gear gear = core::gear::default_gear();
  gear.assemble_beats = settings.assemble_beats;
  gear.snap = settings.snap;
  gear.flight = settings.flight;
  gear.overshoot = settings.overshoot;
  gear.spin = settings.spin;
  gear.hover = settings.hover;
  gear.hover_rate = settings.hover_rate;
  gear.emissive = settings.emissive;
  gear.disco = settings.disco;
  gear.behaviours = settings.behaviours;
  gear.lasers = 0.0f;
  return gear;
}

ElementsRig build_elements_rig(std::optional<std::size_t> owner, const core::elements::Elements& settings,
                               std::vector<RigPart> parts, std::uint64_t base_seed, const ModelFrame& frame) {
  // The floor keeps a flat or empty model from causing a division by zero in the pivot, size and
  // hover values.
  const float s = std::fmax(frame.size, kSmallestSize);
  ElementsRig rig;
  rig.settings = settings;
  rig.gear = rig_gear(settings);
  rig.owner = owner;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const RigPart& part = parts[p];
    // Only the pivot is rescaled here. The mean is used as it is, so sub-mesh positions have to be
    // in the scaled space already.
    const Point centre = part.pivot ? scaled(*part.pivot, frame, s) : mean_position(part);
    rig.groups.push_back(part_groups(part, p, centre, extent_of(part, centre)));
    rig.centres.push_back(centre);
    rig.link_numbers.push_back(link_numbers_of(part));
    rig.links.push_back(link_count(rig.link_numbers.back()));
    rig.part_sizes.push_back(part.size ? *part.size / s : 0.0f);
  }
  // The move has to wait until the loop is done, because part refers into this vector.
  rig.parts = std::move(parts);
  rig.hover = settings.hover / s;
  rig.seed = core::keyed_hash(base_seed ^ kRigSalt, settings.seed);
  return rig;
}

}  // namespace render::cine::elements
