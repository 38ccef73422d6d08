// The sparks step of a cinematic frame: fills and uploads the uniforms of
// both sparks systems.
#include <algorithm>

#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

// Writes the whole struct from offset 0, so floats kept from earlier frames are sent again too.
void upload(const gpu::Queue& queue, const classic::MorphParticles& system) {
  detail::made(queue.write_buffer(system.uniform, 0, std::as_bytes(std::span(&system.uniform_copy, 1))),
               "travel sparks");
}

}  // namespace

SparksDrawn sparks_frame(SceneVisuals& visuals, std::optional<SecondSparks>& second, const prep::CineScene& scene,
                  const SparksInputs& in, const gpu::Queue& queue) {
  const SparksFrame frame{static_cast<float>(in.width), static_cast<float>(in.height), in.music.time_s,
                          in.music.beat,                 in.music.kick,               in.music.energy};
  // Worked out once and shared by both systems. It is empty without a previous view-projection,
  // without tracking or without a marked row.
  const std::optional<FaceBlock> face = face_block(in.previous_vp, scene.sparks_face, in.rows, scene.sparks_vector);
  SparksDrawn drawn;
  if (visuals.travel_sparks) {
    classic::MorphParticles& first = *visuals.travel_sparks;
    // The palette is refreshed in the CPU copy even when no travel is under way. It reaches the
    // GPU only with the upload below, once progress is above 0.
    const std::size_t count = sparks_palette(scene.palette, first.uniform_copy);
    if (in.travel && in.travel->progress > 0.0f) {
      fill_first_sparks(first.uniform_copy, frame, *in.travel, count, face);
      upload(queue, first);
      drawn.first = true;
    }
  }
  // A disabled or zero-strength system is neither filled nor uploaded, and its flag in the result
  // stays as SparksDrawn sets it.
  if (second && second->enabled && second->strength > 0.0f) {
    fill_second_sparks(second->system.uniform_copy, frame, *second, face);
    upload(queue, second->system);
    ++second->uploads;
    drawn.second = true;
  }
  return drawn;
}

}  // namespace render::cine
