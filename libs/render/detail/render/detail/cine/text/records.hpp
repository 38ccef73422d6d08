#pragma once
// The records the text layer writes for the "Generated 3D text" shader, in
// the byte layout its group 2 declares, and the processor rules that fill
// them: the word's uniform, one letter row, and the colour of a palette index.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/color.hpp"
#include "core/scene.hpp"
#include "core/text.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/text/letter_poses.hpp"
#include "render_text/word_mesh.hpp"

namespace render::cine::text {

// Binding 0 of group 2.
struct TextU {
  Vec4 place{};  // width share, height, distance, maximum height share
  Vec4 word{};   // width, cap height, depth (em), letters
  Vec4 col{};    // main colour, material
  Vec4 col2{};   // accent colour, noise seed
  Vec4 mode{};   // dissolve field, cloud mode, visibility, samples
  Vec4 part{};   // particle size, particle brightness, 0, 0
};
static_assert(sizeof(TextU) == 96 && offsetof(TextU, col2) == 48 && offsetof(TextU, part) == 80);

// One letter row of the "text data" buffer.
struct GlyphU {
  Mat4 m;          // word em space to posed word em space
  Vec4 a{};        // solid, shatter, glow, form
  Vec4 b{};        // particles, light-up, melt, 0
  Vec4 pivot{};    // centre, half height
};
static_assert(sizeof(GlyphU) == 112 && offsetof(GlyphU, a) == 64 && offsetof(GlyphU, pivot) == 96);

inline constexpr std::size_t kGlyphRows = 64;
inline constexpr std::uint64_t kRowsBytes = kGlyphRows * sizeof(GlyphU);  // the samples follow
static_assert(kRowsBytes == 7168);

// The row of a letter in `pose`; the record's glow is added to the pose's,
// which already holds it, so it counts twice.
GlyphU glyph_row(const LetterPose& pose, const render_text::mesh::GlyphInfo& letter, float record_glow);

// The uniform of a frame: placement from the record, the word's size from
// the mesh, the two resolved colours, the seed's noise offset, the word-wide
// pose values and the number of samples.
TextU text_uniform(const core::text::Text& record, const render_text::mesh::WordMesh& mesh,
                   const core::scene::LinearRgb& main, const core::scene::LinearRgb& accent, std::uint64_t seed,
                   const WordPose& word);

// The colour of palette index `index`: from the caller's "#rrggbb" texts when
// it gives a non-empty list, else from the scene's colours, else white; a
// text that does not read or an index past the end is white too.
core::scene::LinearRgb resolve_text_colour(std::optional<std::span<const std::string>> palette,
                                           const core::scene::Scene* scene, std::size_t index);

}  // namespace render::cine::text
