/*
 * Packs poses, mesh measures and colours into the rows and the uniform that the text shaders read.
 * The position of each number within its vector is the contract with those shaders, so reordering
 * one means changing the other. Colour lookup falls back to white.
 */
#include "render/detail/cine/text/records.hpp"

#include <algorithm>

namespace render::cine::text {
namespace {

constexpr core::scene::LinearRgb kWhite{1, 1, 1};
constexpr float kDistance = 3.0f;        // em plane in front of the camera, world units
constexpr float kMaxHeightShare = 0.42f;  // short words stop growing here
constexpr float kParticleSize = 0.006f;   // world units

}  // namespace

GlyphU glyph_row(const LetterPose& pose, const render_text::mesh::GlyphInfo& letter, float record_glow) {
  GlyphU row;
  row.m = pose.matrix;
  row.a = {pose.solid, pose.shatter, pose.glow + record_glow, pose.form};
  // TextLayer::update reads the first component to decide whether particles run at all.
  row.b = {pose.particles, pose.light_up, pose.melt, 0};
  row.pivot = {letter.centre_x, letter.centre_y, letter.centre_z, letter.half_y};
  return row;
}

TextU text_uniform(const core::text::Text& record, const render_text::mesh::WordMesh& mesh,
                   const core::scene::LinearRgb& main, const core::scene::LinearRgb& accent, std::uint64_t seed,
                   const WordPose& word) {
  TextU u;
  u.place = {std::clamp(record.size, 0.05f, 1.0f), std::clamp(record.height, -1.0f, 1.0f), kDistance,
             kMaxHeightShare};
  u.word = {mesh.width, mesh.cap, mesh.depth, static_cast<float>(mesh.letters.size())};
  u.col = {main[0], main[1], main[2], static_cast<float>(record.material)};
  // Only the low ten bits of the seed are used, which keeps the number small enough for a float:
  // seed 1025 gives 1 and so 0.37, and the largest value is 378.51.
  u.col2 = {accent[0], accent[1], accent[2], static_cast<float>(seed & 1023) * 0.37f};
  u.mode = {static_cast<float>(word.field), static_cast<float>(word.cloud), word.visibility,
            static_cast<float>(mesh.samples.size())};
  u.part = {kParticleSize, 1.0f, 0, 0};
  return u;
}

core::scene::LinearRgb resolve_text_colour(std::optional<std::span<const std::string>> palette,
                                           const core::scene::Scene* scene, std::size_t index) {
  // A palette with entries decides alone: an index past its end or a string that does not parse
  // gives white, even if the scene has a colour there. An empty palette counts as none.
  if (palette && !palette->empty()) {
    if (index >= palette->size()) return kWhite;
    return core::scene::parse_hex((*palette)[index]).value_or(kWhite);
  }
  if (scene) {
    const auto colours = scene->colors();
    return index < colours.size() ? colours[index] : kWhite;
  }
  return kWhite;
}

}  // namespace render::cine::text
