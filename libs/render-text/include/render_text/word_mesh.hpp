#pragma once
// The records the text mesh worker hands to the render thread: a word's key,
// its extruded triangles, its letters and its surface samples.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text.hpp"

namespace render_text::mesh {

struct WordKey {
  std::string text;    // the shown text
  std::string family;  // lower-cased (full Unicode mapping)
  std::uint16_t weight = 0;
  std::uint16_t depth_milli = 0;
  std::uint16_t bevel_milli = 0;
  std::uint32_t particles = 0;
  bool operator==(const WordKey&) const = default;
};

inline constexpr std::uint32_t kMaxParticles = 1'048'576;
WordKey word_key(const core::text::Text& record);

struct WordKeyHash {
  std::size_t operator()(const WordKey& key) const;
};

// pos.w the letter index; normal.w the part kind; centroid.w the triangle's random value.
struct TVertex {
  std::array<float, 4> pos{};
  std::array<float, 4> normal{};
  std::array<float, 4> centroid{};
};
static_assert(sizeof(TVertex) == 48);

// Part kinds, stored in `normal` w.
inline constexpr int kFrontFace = 0, kFrontBevel = 1, kSideWall = 2, kBackBevel = 3, kBackFace = 4;

struct GlyphInfo {
  float half_x = 0, half_y = 0;
  float centre_x = 0, centre_y = 0, centre_z = 0;
};
static_assert(sizeof(GlyphInfo) == 20);

using Sample = std::array<float, 4>;  // x, y, z, letter index
static_assert(sizeof(Sample) == 16);

struct WordMesh {
  WordKey key;
  std::vector<TVertex> vertices;
  std::vector<Sample> samples;
  std::vector<GlyphInfo> letters;
  float width = 0.1f;
  float cap = 0.7f;
  float depth = 0;
};
using SharedWordMesh = std::shared_ptr<const WordMesh>;

std::uint64_t word_mesh_bytes(const WordMesh& mesh);

// One SplitMix64 step, and the seeded hash H(x, tag) built on it.
std::uint64_t splitmix64(std::uint64_t& state);
std::uint64_t seeded_hash(std::uint64_t x, std::uint64_t tag);
// A uniform value in [0, 1) from the top 24 bits.
inline float unit_value(std::uint64_t bits) { return static_cast<float>(bits >> 40) * 0x1p-24f; }

}  // namespace render_text::mesh
