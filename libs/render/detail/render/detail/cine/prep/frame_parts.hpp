#pragma once
// The parts of the frame uniform, each filled by its own step.
#include <cstdint>
#include <optional>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/camera_matrices.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// The camera of the frame as the later steps read it.
struct FrameCamera {
  Vec3 eye;
  Vec3 target;
  Vec3 fwd;
  float fov = 60.0f;  // vertical, degrees, after the lens
  float aspect = 1.0f;
  std::uint32_t shot = 0;
};

// The Halton (2, 3) jitter of frame `n` (frames of 1/60 s), cycling over 16.
std::array<float, 2> halton_jitter(float n);

// The matrices, `eye`, `res`, `jit`, `au`, `au2`, `cam` and `fwd.xyz`.
FrameCamera write_camera(FrameU& frame, const CineScene& scene, const core::features::MusicFrame& music,
                         std::uint32_t width, std::uint32_t height, const std::optional<Mat4>& previous, bool taa);

// The sky kind and intensity of the runway's sky list at a palette moment:
// one entry whole, or a dip through black from one to the next.
std::array<float, 2> runway_sky(const core::runway::Runway& runway, std::uint64_t scene_seed,
                                std::uint64_t palette_seed, float beat);

// `bg`, `sky`, `sky1`, `sky2`, `env` to `env2`, `fog`, `fog2`, `fogc`,
// `fogv`, `fogv2`, `flr` to `flr3`, `pa`, `pb`, `pe`, `pd` and `fwd.w`.
void write_looks(FrameU& frame, const CineScene& scene, const core::features::MusicFrame& music, bool taa);

// `pc`: motion blur, the aperture and the focus distance (following the
// face through `focus_memory` when the rig tracks it), the history flag.
void write_focus(FrameU& frame, CineScene& scene, const core::features::MusicFrame& music, const FrameCamera& camera,
                 bool has_previous);

// The light slots in `light_order`, the shadow owner's matrix, `cnt.x`.
// Updates the light envelopes.
void write_lights(FrameU& frame, CineScene& scene, const core::features::MusicFrame& music, const FrameCamera& camera);

}  // namespace render::cine::prep
