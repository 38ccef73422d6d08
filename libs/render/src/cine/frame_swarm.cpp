/*
 * Runs the eye swarm of a frame and turns its rows into instances and draws. frame_swarm fills the
 * SwarmRows, append_swarm_instances writes the instance base into them, and swarm_draws reads
 * both, so the three run in that order on the same rows. Inactive rows add no instances and give
 * no draws.
 */
#include "render/detail/cine/frame_swarm.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "render/detail/cine/prep/face_view.hpp"

namespace render::cine {
namespace {

// The first model draw of part `part` of item `item`.
std::optional<std::size_t> draw_of(std::span<const prep::ModelDraw> draws, std::uint64_t item, std::uint64_t part) {
  const auto at =
      std::ranges::find_if(draws, [&](const prep::ModelDraw& d) { return d.item == item && d.part == part; });
  if (at == draws.end()) return std::nullopt;
  return static_cast<std::size_t>(at - draws.begin());
}

}  // namespace

std::optional<swarm::SwarmContext> frame_swarm(swarm::SwarmRows& out, bool crop, const prep::CineScene& scene,
                                               const std::optional<swarm::EyesMoment>& moment,
                                               std::span<const float> cues, const core::features::MusicFrame& music,
                                               float aspect, std::vector<ElemU>& rows) {
  std::optional<swarm::SwarmContext> context = prep::prep_face_view(scene, music, aspect);
  // The swarm reads only whether the crop exists; its buffers stay with the scene's visuals.
  swarm::SwarmState state{.crop = crop ? std::optional<swarm::SwarmCrop>(swarm::SwarmCrop{}) : std::nullopt,
                          .rows = {}};
  swarm::swarm_frame(state, context, moment, cues, {music.time_s, music.tempo_bpm, music.beat}, rows);
  out = state.rows;
  return context;
}

void append_swarm_instances(swarm::SwarmRows& rows, std::span<const models::Part> parts,
                            std::vector<world::GInst>& out) {
  // Also leaves instance_base as it was, which is why swarm_draws tests the same flag before it
  // reads the base.
  if (!rows.active) return;
  // Taken before the first push, so it is the index of the first swarm instance. The instances
  // then lie part by part, `pairs` to a part.
  rows.instance_base = base::saturate_cast<std::uint32_t>(out.size());
  for (const models::Part& part : parts) {
    const auto& c = part.material.base_color;
    for (std::uint32_t k = 0; k < rows.pairs; ++k) {
      out.push_back({{1, 0, 0, 0},
                     {0, 1, 0, 0},
                     {0, 0, 1, 0},
                     {0, 0, 0, 1},
                     {c[0], c[1], c[2], c[3]},
                     {static_cast<float>(rows.first_copy_row + k), part.material.metallic, part.material.roughness,
                      0.0f}});
    }
  }
}

std::optional<SwarmDraws> swarm_draws(const swarm::SwarmRows& rows, std::span<const models::eyes_swarm::CropRange> ranges,
                                      std::size_t parts, std::span<const prep::ModelDraw> draws) {
  if (!rows.active) return std::nullopt;
  SwarmDraws out;
  const std::uint32_t m = rows.pairs;
  for (std::size_t j = 0; j < ranges.size() && j < parts; ++j) {
    // A part with nothing left to draw is skipped, but its instances were appended all the same.
    // The first instance therefore counts by j, not by the draws pushed so far: with base 100 and
    // 3 pairs, part 2 starts at 106 even if part 1 was skipped.
    if (ranges[j].index_count == 0) continue;
    const auto first = base::saturate_cast<std::uint32_t>(rows.instance_base + j * std::uint64_t{m});
    out.parts.push_back({draw_of(draws, rows.model, j), {ranges[j].index_count, m, ranges[j].first_index, 0, first}});
  }
  out.eyes_group = draw_of(draws, rows.model, 0);
  out.first_eye_row = rows.first_eye_row;
  out.eye_instances = 2 * m;
  return out;
}

}  // namespace render::cine
