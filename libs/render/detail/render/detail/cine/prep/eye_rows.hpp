#pragma once
// The two eye rows of each face model with modelled eyes: where each eyeball
// sits, where it looks, its lids, pupil, iris and sclera values, as the eye
// program reads them.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/eyes.hpp"
#include "core/face_look.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/prep/eye_gaze.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// The centre of the eyeball behind an eye's iris point, in model units.
Vec3 eyeball_centre(const core::eyes::EyesLook& eyes, const core::eyes::EyeFit& fit);

// The rotation turning an eye's +z toward `yaw` and `pitch` (radians).
Mat4 gaze_rotation(float yaw, float pitch);

// One face with eyes as its eye rows read it: the looks, the model's
// normalisation, its row index and its row.
struct EyeFace {
  const core::scene::FaceLook& face;
  const core::eyes::EyesLook& eyes;
  Vec3 centre;
  float scale = 1.0f;
  std::size_t model_row = 0;
  const ElemU& row;
};

// What the frame gives every pair: the show time, the head's own turn
// (yaw and pitch, degrees) and the camera's eye when there is one.
struct EyeMoment {
  float time = 0.0f;
  Angles head{};
  std::optional<Vec3> camera;
};

// The left and then the right eye row of one face, its head moving along `head`.
std::array<ElemU, 2> eye_pair_rows(const EyeFace& face, const HeadPath& head, const EyeMoment& moment);

// Appends the eye rows of the frame's eye pairs, in their order.
void write_eye_rows(std::vector<ElemU>& rows, const CineScene& scene, const core::features::MusicFrame& music);

}  // namespace render::cine::prep
