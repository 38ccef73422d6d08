// The rows of one cinematic frame in their fixed order.
#include "render/detail/cine/prep/cine_prep.hpp"

#include "render/detail/cine/prep/eye_rows.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/face_rows.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/cine/prep/rows.hpp"
#include "render/detail/cine/prep/runway_row.hpp"

namespace render::cine::prep {

// The order of the rows is a contract with the index functions below, so a new kind of row must be
// added to their sums as well.
void prep_cine_scene(CineScene& scene, const core::features::MusicFrame& music, std::vector<ElemU>& rows) {
  rows.clear();
  scene.eye_pairs.clear();
  // Cleared first, so a scene without a runway does not keep the previous frame's drive.
  scene.runway_drive.reset();
  if (scene.runway)
    scene.runway_drive =
        runway_drive_values(*scene.runway, scene.scene_seed, music, scene.forced, scene.runway_drive_input);
  for (const auto& world : scene.worlds) write_world_row(rows.emplace_back(), scene, world, music);
  const FaceFrame faces = face_frame(scene, music);
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    // The reference holds only until the next emplace_back, which may move the rows. The writers
    // below all work on this one row, so their order matters.
    ElemU& row = rows.emplace_back();
    write_plain_model_row(row, scene, scene.model_items[i], music);
    if (face_model_look(scene.model_items[i])) write_face_model_row(row, scene, i, music, faces);
    write_item_looks(row, scene, i, music);
    write_runway_material_row(row, scene, i, music);
  }
  for (std::size_t i = 0; i < scene.tunnel_items.size(); ++i) write_tunnel_row(rows.emplace_back(), scene, i, music);
  write_floor_row(rows.emplace_back());
  for (std::size_t i = 0; i < scene.flyers_rigs.size(); ++i) write_flyers_row(rows.emplace_back());
  write_eye_rows(rows, scene, music);
}

std::size_t model_row_index(const CineScene& scene, std::size_t item) { return scene.worlds.size() + item; }

// The 1 is the floor row, and each pair takes two rows. With 1 world, 3 models, 2 tunnels and 1
// flyers rig, pair 0 starts at row 8 and pair 1 at row 10.
std::size_t first_eye_row(const CineScene& scene, std::size_t pair) {
  return scene.worlds.size() + scene.model_items.size() + scene.tunnel_items.size() + 1 + scene.flyers_rigs.size() +
         2 * pair;
}

std::size_t flyers_row_index(const CineScene& scene, std::size_t rig) {
  return scene.worlds.size() + scene.model_items.size() + scene.tunnel_items.size() + 1 + rig;
}

}  // namespace render::cine::prep
