// Runway kit material rows.
#include "render/detail/cine/prep/runway_row.hpp"

#include <algorithm>

#include "render/detail/cine/prep/helpers.hpp"

namespace render::cine::prep {
namespace {

// The gains of the runway's react record, in the order of the drive.
enum Drive : std::size_t { KickLine = 1, HighsSparkle = 4, SnareFins = 5 };

}  // namespace

// Peaks halfway through a transform: a weight of 0.5 gives 2.4 * 0.25 = 0.6, and 0 or 1 gives 0.
// The lower bound also holds weights outside 0 to 1 at 0.
float relight_share(float w) { return std::min(std::max(2.4f * w * (1.0f - w), 0.0f), 0.6f); }

void write_runway_material_row(ElemU& row, const CineScene& scene, std::size_t index,
                               const core::features::MusicFrame& music) {
  const ModelItem& item = scene.model_items[index];
  // On this and the following early returns the row stays as it was. The index itself must already
  // be valid.
  if (!item.runway_piece() || !scene.runway || !scene.runway_drive) return;
  const core::runway::Runway& runway = *scene.runway;
  if (item.source_index >= runway.pieces.size()) return;
  const core::runway::Piece& piece = runway.pieces[item.source_index];
  const auto found = runway.materials.find(piece.mat);
  if (found == runway.materials.end()) return;
  const core::runway::Mat& mat = found->second;
  const RunwayDrive& drive = *scene.runway_drive;
  const float w = runway.transform.weight(scene.scene_seed, music.beat);
  // The fallback of 1 keeps the division by radius below defined.
  const float radius = item.scale > 0.0f ? item.scale : 1.0f;
  const auto piece_index = static_cast<float>(item.source_index);

  row.j = {std::max(mat.base[0], 0.0f), std::max(mat.base[1], 0.0f), std::max(mat.base[2], 0.0f),
           std::clamp(mat.roughness, 0.04f, 1.0f)};
  row.k = {std::clamp(mat.metallic, 0.0f, 1.0f), std::max(mat.grooves, 0.0f), std::clamp(mat.normal, 0.0f, 2.0f),
           0.0f};
  // A palette reference wins over the fixed emissive colour, so such a piece follows the palette
  // blend.
  const Vec3 emissive = mat.emissive_palette ? resolve_colour(scene, *mat.emissive_palette)
                                             : Vec3{mat.emissive[0], mat.emissive[1], mat.emissive[2]};
  const float strength = std::max(mat.intensity, 0.0f);
  row.l = {emissive.x * strength, emissive.y * strength, emissive.z * strength, 1.0f + std::max(mat.rim, 0.0f)};
  // Patterns are stored from 1 upward, so pattern 0 differs from an empty field.
  row.r = {static_cast<float>(mat.strip.pattern) + 1.0f, std::max(mat.strip.speed, 0.0f),
           std::clamp(mat.strip.length, 0.01f, 1.0f), std::max(mat.strip.segments, 1.0f)};
  // The multiple of the piece index gives each piece its own offset.
  row.s = {std::clamp(mat.strip.beat, 0.0f, 1.0f), piece_index * 0.618f, relight_share(w), radius};
  row.t = {std::clamp(mat.wear, 0.0f, 1.0f), 0.0f, 0.0f, 0.0f};
  // The distance is divided by the radius, which puts it in the piece's own units. The moments
  // gain arrives uncapped, hence the min.
  row.dh = piece.deconstruct ? Vec4{std::min(drive.moments, 1.0f), std::max(runway.deconstruct.distance, 0.0f) / radius,
                                    runway.deconstruct.spin, std::clamp(runway.deconstruct.sweep, 0.0f, 1.0f)}
                             : Vec4{};
  row.dk = {drive.react_drive[KickLine], drive.react_drive[HighsSparkle], drive.react_drive[SnareFins], drive.prism};
  const std::vector<std::size_t>& colours = runway.grid.colors;
  // An empty colour list must be ruled out first, or the modulo below would divide by zero.
  if (drive.grid > 0.0f && !colours.empty()) {
    // Pieces cycle through the colours: with three of them, piece 4 takes entry 1.
    const Vec3 grid = resolve_colour(scene, colours[item.source_index % colours.size()]);
    row.dy = {grid.x, grid.y, grid.z, std::max(runway.grid.cells, 0.05f) * radius};
    // The low band drives the second value from a quarter of the meter in silence to all of it at
    // 1.
    row.dt = {drive.grid * std::max(runway.grid.intensity, 0.0f),
              std::max(runway.grid.meter, 0.5f) * (0.25f + 0.75f * drive.low),
              std::clamp(runway.grid.width, 0.005f, 0.3f), 1.0f};
  } else {
    // Clearing both fields removes grid values the row may already hold.
    row.dy = {};
    row.dt = {};
  }
}

}  // namespace render::cine::prep
