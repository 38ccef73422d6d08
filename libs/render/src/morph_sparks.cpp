/*
 * Packs the frame's size, music and morph state into a uniform and queues it for the GPU.
 * fill_morph_sparks decides whether there is anything to show, then lets morph_uniform update the
 * copy held with the particles and writes that whole copy out. The copy lasts between calls, so
 * slots that are not set keep their earlier values.
 */
#include "render/morph_sparks.hpp"

#include <algorithm>
#include <bit>

#include "creation.hpp"
#include "render/subjects.hpp"

namespace render::visuals {
namespace {

using Floats = std::array<float, sizeof(IntroU) / sizeof(float)>;

// Both offsets count floats, not bytes: 40 is byte 160 and 752 is byte 3008. They must move with
// the layout of IntroU.
constexpr std::size_t kFaceAt = 40;
constexpr std::size_t kAnchorAt = 752;

}  // namespace

void morph_uniform(IntroU& uniform, const subjects::MorphState& morph, std::uint32_t width, std::uint32_t height,
                   const core::features::MusicFrame& music, const std::optional<FaceBlock>& face) {
  Floats u = std::bit_cast<Floats>(uniform);
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  // The reciprocals are taken of at least 1, so a zero width gives 1 and not infinity.
  const std::array<float, 8> head{w, h, 1.0f / std::max(w, 1.0f), 1.0f / std::max(h, 1.0f), music.time_s, music.beat,
                                  std::clamp(music.kick, 0.0f, 1.0f), std::clamp(music.energy, 0.0f, 1.0f)};
  std::ranges::copy(head, u.begin());
  u[12] = morph.weights[0];
  u[13] = morph.weights[1];
  u[14] = 1.0f;
  u[15] = 3.0f;
  if (face) {
    u[18] = 1.0f;
    FaceBlock own = *face;
    // The last four floats of the block are replaced by the head frame. This is done on a copy, so
    // the anchor taken from face below keeps its own ending.
    std::ranges::copy(morph.head_frame, own.end() - 4);
    std::ranges::copy(own, u.begin() + kFaceAt);
  }
  // A valid anchor wins, then this frame's face. With neither, the anchor slots stay as they were.
  const std::optional<FaceBlock> start = morph.anchor_valid ? std::optional(morph.anchor) : face;
  if (start) std::ranges::copy(*start, u.begin() + kAnchorAt);
  uniform = std::bit_cast<IntroU>(u);
}

bool fill_morph_sparks(subjects::MorphState& morph, const gpu::Queue& queue, std::uint32_t width,
                       std::uint32_t height, const core::features::MusicFrame& music,
                       const std::optional<FaceBlock>& face) {
  // The negated comparison also turns away a NaN weight. On false nothing is written, neither to
  // the copy nor to the buffer.
  if (!morph.particles || !morph.morph_on || !(morph.weights[1] > 0.0f)) return false;
  MorphParticles& particles = *morph.particles;
  morph_uniform(particles.uniform_copy, morph, width, height, music, face);
  detail::made(queue.write_buffer(particles.uniform, 0, std::as_bytes(std::span(&particles.uniform_copy, 1))),
               "travel sparks");
  return true;
}

}  // namespace render::visuals
