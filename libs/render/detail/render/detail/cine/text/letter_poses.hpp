#pragma once
// The per-letter animation of the 3-D text: every frame the cue's clock, the
// music and the word's letter boxes become one pose per letter (a transform
// in word em space and the values the text shader reads from the letter's
// row) and three word-wide values. Pure: the same cue, clock and music give
// the same poses.
#include <cstdint>
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "core/text.hpp"
#include "render/detail/frame/math.hpp"
#include "render_text/word_mesh.hpp"

namespace render::cine::text {

struct LetterPose {
  frame::math::Mat4 matrix = frame::math::kIdentity;
  float solid = 1.0f;      // share of the surface the dissolve keeps
  float shatter = 0.0f;    // how far the triangles fly apart
  float glow = 0.0f;       // accent emission
  float form = 1.0f;       // particles: 1 on the letter, 0 in the cloud
  float particles = 0.0f;  // brightness share of the letter's particles
  float light_up = 0.0f;   // melody flash
  float melt = 0.0f;       // slump and drip
};

// A cue with the seed of its letters' randomness and of its surface noise.
struct SeededCue {
  core::text::TextCue cue;
  std::uint64_t seed = 0;
};

enum class DissolveField : std::uint8_t { Noise, Reveal, Erase };
enum class CloudMode : std::uint8_t { World, Drip };

struct WordPose {
  DissolveField field = DissolveField::Noise;
  CloudMode cloud = CloudMode::World;
  float visibility = 1.0f;
};

// Random value number `k` of letter `letter` under `seed`, in [0, 1).
float letter_random(std::uint64_t seed, std::uint32_t letter, std::uint32_t k);

// Clears `out` and appends one pose per letter.
WordPose letter_poses(std::vector<LetterPose>& out, const SeededCue& cue, const core::text::CueClock& clock,
                      const core::features::MusicFrame& music, std::span<const render_text::mesh::GlyphInfo> letters,
                      float word_width);

}  // namespace render::cine::text
