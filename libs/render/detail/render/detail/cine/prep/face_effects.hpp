#pragma once
// The face models of a prepared scene and the face effects running on them:
// which items are face models, the effects a face look's director runs at a
// beat, and the first face model whose effects run, which leads the wire
// level and the camera trick of every face in the scene.
#include <cstddef>
#include <optional>

#include "core/face_moments.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

// The item's face look when it is a face model (not a mesh field), else null.
const core::scene::FaceLook* face_model_look(const ModelItem& item);
// The eyes look of face model `item`: the item's own, else its face look's; null without one.
const core::eyes::EyesLook* eyes_look_of(const ModelItem& item);

// The effects the face look's director runs at `beat`, under the scene's
// seed, forced entries and effect parameter (its damping).
std::optional<core::face_fx::FxActive> face_effects_at(const CineScene& scene, const core::scene::FaceLook& face,
                                                       float beat);

// The effects of the first face model, in list order, whose effects run.
struct LeadingFace {
  std::size_t item = 0;
  core::face_fx::FxActive active;
};
std::optional<LeadingFace> leading_face(const CineScene& scene, float beat);

}  // namespace render::cine::prep
