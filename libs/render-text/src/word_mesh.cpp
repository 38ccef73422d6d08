/*
 * Reduces a text record to the key that identifies its mesh, and supplies the hashing, size
 * accounting and repeatable random numbers used around it. Nothing here keeps state; splitmix64
 * instead advances a state owned by its caller.
 */
#include "render_text/word_mesh.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/text.hpp"

namespace render_text::mesh {
namespace {

// Clamped to 0..limit, in thousandths, truncated; negative and NaN give 0.
std::uint16_t milli(float value, float limit) {
  // Written as a negation because NaN fails every comparison and so leaves here, before the cast.
  if (!(value > 0)) return 0;
  return static_cast<std::uint16_t>(std::min(value, limit) * 1000.0f);
}

}  // namespace

WordKey word_key(const core::text::Text& record) {
  return WordKey{record.shown(),
                 base::lowercase_unicode(record.font.family),
                 record.font.weight,
                 milli(record.depth, 2.0f),
                 milli(record.bevel, 0.1f),
                 std::min(record.particles, kMaxParticles)};
}

std::size_t WordKeyHash::operator()(const WordKey& key) const {
  std::size_t h = std::hash<std::string>{}(key.text);
  auto mix = [&](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(key.family));
  mix(key.weight);
  mix(key.depth_milli);
  mix(key.bevel_milli);
  mix(key.particles);
  return h;
}

std::uint64_t word_mesh_bytes(const WordMesh& mesh) {
  // The constant 64 gives even an empty mesh a cost against the cache budget.
  return 48 * mesh.vertices.size() + 16 * mesh.samples.size() + 20 * mesh.letters.size() + 64;
}

std::uint64_t splitmix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t seeded_hash(std::uint64_t x, std::uint64_t tag) {
  std::uint64_t state = std::rotl(x, 32) ^ tag;
  return splitmix64(state);
}

}  // namespace render_text::mesh
