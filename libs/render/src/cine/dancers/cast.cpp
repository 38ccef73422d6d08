// The dancers' points: every point of every character becomes one record the
// skinning splat reads, its light evened out where the model is sampled
// densely and set by the region of the body it belongs to.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "render/detail/cine/dancers/dancers.hpp"

namespace render::cine::dancers {
namespace {

using character::format::CharacterModel;
using character::math::Vec3;

constexpr float kCell = 0.04f;                 // edge of a density cell, m
// Comes to 0.0016 square metres; build_cast divides it by the median cell count.
constexpr float kCellFace = kCell * kCell;     // the surface one cell's point stands for
constexpr float kLightest = 0.08f;             // the dimmest a crowded point gets

// floor(v / cell) as a 32-bit integer: NaN is 0, the rest saturates.
std::int32_t cell_of(float v) {
  const float c = std::floor(v / kCell);
  if (std::isnan(c)) return 0;
  // The limits are tested before the cast, because converting a float outside the integer's range
  // is undefined. As a float, 2147483647 rounds up to 2^31, so `>=` catches the first value that
  // does not fit.
  if (c >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (c <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(c);
}

// The weight of each point: the median cell count over the count of its cell.
struct Density {
  // One entry per position, in the same order.
  std::vector<float> weights;
  float median = 1;
};

// Two passes over a hash grid: the first counts the points in each cell, the second weighs each
// point by how crowded its cell is. With a median of 4, a point in a cell of 8 gets 0.5, one in a
// cell of 2 is held at 1, and one in a cell of 100 is raised from 0.04 to kLightest.
Density density(const std::vector<Vec3>& positions) {
  struct Cell {
    std::int32_t x, y, z;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      // Going through the unsigned 32-bit type keeps a negative coordinate from sign-extending
      // over the other half of the key.
      const auto u = [](std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)); };
      return (u(c.x) << 32 | u(c.y)) ^ (u(c.z) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Cell, std::uint32_t, CellHash> counts;
  std::vector<Cell> cells;
  cells.reserve(positions.size());
  for (const Vec3& p : positions) {
    cells.push_back({cell_of(p.x), cell_of(p.y), cell_of(p.z)});
    ++counts[cells.back()];
  }
  std::vector<std::uint32_t> sorted;
  sorted.reserve(counts.size());
  for (const auto& [cell, count] : counts) sorted.push_back(count);
  std::ranges::sort(sorted);
  Density out;
  // The median is taken over occupied cells, not over points, and is the upper one for an even
  // number of cells: counts 1, 2, 4, 8 give 4. Without positions it is 1, so callers can divide by
  // it.
  out.median = sorted.empty() ? 1.0f : static_cast<float>(std::max(sorted[sorted.size() / 2], 1u));
  out.weights.reserve(positions.size());
  for (const Cell& cell : cells) {
    out.weights.push_back(std::clamp(out.median / static_cast<float>(counts[cell]), kLightest, 1.0f));
  }
  return out;
}

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Unpacks 5 bits of red from the top, 6 of green and 5 of blue, each scaled to 0..1 before it is
// made linear.
std::array<float, 3> colour_of(std::uint16_t word) {
  return {srgb_to_linear(static_cast<float>(word >> 11 & 31) / 31.0f),
          srgb_to_linear(static_cast<float>(word >> 5 & 63) / 63.0f),
          srgb_to_linear(static_cast<float>(word & 31) / 31.0f)};
}

// The gain factor of a body region for a point of linear colour `c`.
float region_gain(std::uint8_t region, const std::array<float, 3>& c) {
  const float luma = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
  // Rises with the square root of the luma from 0.8 for black to 1.18 for white, so dark points of
  // the regions scaled by `v` are dimmed only a little.
  const float v = std::min(0.8f + 0.38f * std::sqrt(std::max(luma, 0.0f)), 1.18f);
  switch (region) {
    case 0: return 0.9f * v;
    case 1: return 1.15f;
    case 2: return 1.9f;
    case 3: return 1.1f;
    case 4: return 0.35f;
    case 5: return 0.0f;
    case 6: return 0.5f * v;
    case 7: return 1.0f;
    case 8: return 0.25f;
    case 9: return 0.8f * v;
    case 10: return 0.75f * v;
    // Region bytes above 10 are accepted and get the same gain as region 9.
    default: return 0.8f * v;
  }
}

// The first byte lands in the lowest bits: {1, 2, 0, 0} becomes 0x0201.
std::uint32_t packed(const std::array<std::uint8_t, 4>& bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Appends the character's points; gives the median cell count.
float append_points(const CharacterModel& model, std::uint32_t slot, std::vector<DancerPt>& out) {
  const Density dense = density(model.positions);
  // Needs at least one bone, or the subtraction would wrap around; build_cast checks this before
  // it calls.
  const auto last_bone = static_cast<std::uint8_t>(std::min<std::size_t>(model.bones.size() - 1, 255));
  // Only the positions must be complete. Each other array may be shorter, and a point past its end
  // gets a default: grey colour, full shade, region 0, a normal along z, and its whole weight on
  // joint 0.
  for (std::size_t i = 0; i < model.positions.size(); ++i) {
    const bool attributes = i < model.attr_word.size();
    const std::array<float, 3> colour = attributes ? colour_of(model.attr_word[i]) : std::array{0.5f, 0.5f, 0.5f};
    // Maps the byte 0..255 to a shade of 0.6..1.
    const float shade = i < model.attr_byte_b.size() ? static_cast<float>(model.attr_byte_b[i]) / 255.0f * 0.4f + 0.6f
                                                      : 1.0f;
    const std::uint8_t region = i < model.attr_byte_a.size() ? model.attr_byte_a[i] : 0;
    float gain = shade * region_gain(region, colour) * dense.weights[i];
    // The sign marks region 3. Its factor, the shade and the density weight are all above zero, so
    // the marked gain is strictly negative and its size is still the gain.
    if (region == 3) gain = -gain;
    const auto [u, v] = character::format::oct_encode(i < model.normals.size() ? model.normals[i] : Vec3{0, 0, 1});
    std::array<std::uint8_t, 4> joints = i < model.joints.size() ? model.joints[i] : std::array<std::uint8_t, 4>{};
    // A joint index past the skeleton is moved to the last bone, which keeps it inside the bones
    // this character has.
    for (std::uint8_t& j : joints) j = std::min(j, last_bone);
    const std::array<std::uint8_t, 4> weights =
        i < model.weights.size() ? model.weights[i] : std::array<std::uint8_t, 4>{255, 0, 0, 0};
    const Vec3 p = model.positions[i];
    // The third word holds the encoded normal in its low 16 bits and the region in bits 16 to 23.
    out.push_back({{p.x, p.y, p.z},
                   gain,
                   std::uint32_t{u} | std::uint32_t{v} << 8 | std::uint32_t{region} << 16,
                   packed(joints),
                   packed(weights),
                   slot});
  }
  return dense.median;
}

}  // namespace

// Puts the points of all characters into one array, back to back in input order. Slot `c` belongs
// to character `c` and names its stretch by `first` and `count`. One character with an unsupported
// bone count fails the whole cast.
std::expected<Cast, std::string> build_cast(std::span<const CharacterModel> characters) {
  if (characters.size() > kMaxDancers) {
    return std::unexpected(fmt::format("dancers: {} characters, at most {}", characters.size(), kMaxDancers));
  }
  Cast cast;
  std::size_t total = 0;
  for (const CharacterModel& model : characters) total += model.positions.size();
  cast.points.reserve(total);
  for (std::size_t c = 0; c < characters.size(); ++c) {
    const CharacterModel& model = characters[c];
    if (model.bones.empty() || model.bones.size() > kDancerBones) {
      return std::unexpected(fmt::format("dancers: character {} has {} bones, 1..={} supported", c,
                                         model.bones.size(), kDancerBones));
    }
    // Taken before the append, as the size of the array at this moment is where the character's
    // points begin.
    const auto first = static_cast<std::uint32_t>(cast.points.size());
    const float median = append_points(model, static_cast<std::uint32_t>(c), cast.points);
    CastSlot slot;
    slot.skeleton = character::skin::Skeleton(model.bones);
    slot.inverse_bind = slot.skeleton.inverse_bind;
    slot.first = first;
    slot.count = static_cast<std::uint32_t>(cast.points.size()) - first;
    // The surface one point stands for: with a median of 4 points per cell it is 0.0016 / 4 =
    // 0.0004 square metres.
    slot.area = kCellFace / median;
    cast.slots.push_back(std::move(slot));
  }
  return cast;
}

}  // namespace render::cine::dancers
