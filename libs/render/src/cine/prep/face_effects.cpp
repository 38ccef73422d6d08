// Face models and their running effects.
#include "render/detail/cine/prep/face_effects.hpp"

namespace render::cine::prep {

const core::scene::FaceLook* face_model_look(const ModelItem& item) {
  // A mesh field never counts as a face, even if it carries a face look.
  return item.draw_kind == DrawKind::MeshField ? nullptr : item.face();
}

const core::eyes::EyesLook* eyes_look_of(const ModelItem& item) {
  // Eyes set on the item win over those of its face. The pointer refers into the item, so it is
  // good only while the item stays in place.
  if (item.eyes) return &*item.eyes;
  const core::scene::FaceLook* face = face_model_look(item);
  return face && face->eyes ? &*face->eyes : nullptr;
}

std::optional<core::face_fx::FxActive> face_effects_at(const CineScene& scene, const core::scene::FaceLook& face,
                                                       float beat) {
  return core::face_fx::active_with(face.fx_director, scene.scene_seed, scene.forced, beat, face.holes.min_gap_beats,
                                    scene.face_fx_parameter);
}

std::optional<LeadingFace> leading_face(const CineScene& scene, float beat) {
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    const core::scene::FaceLook* face = face_model_look(scene.model_items[i]);
    if (!face) continue;
    // The first face in item order with running effects leads; faces with none at this beat are
    // passed over.
    if (auto active = face_effects_at(scene, *face, beat)) return LeadingFace{i, std::move(*active)};
  }
  return std::nullopt;
}

}  // namespace render::cine::prep
