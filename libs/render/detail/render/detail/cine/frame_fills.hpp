#pragma once
// The inner-light, travel-sparks and background-grid fills of a cinematic
// frame: CPU-side records the frame uploads and draws.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/color.hpp"
#include "core/music_frame.hpp"
#include "core/world_override.hpp"
#include "render/detail/cine/drive/world_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/scene_visuals.hpp"
#include "render/detail/classic/morph_particles.hpp"

namespace render::cine {

// The inner light's uniform, group 2 binding 0 of the inner-light programs.
struct InnerU {
  Vec4 c{};    // light position in model units; w the face model's row
  Vec4 col{};  // rgb x level x intensity; w the burst
  Vec4 p{};    // decay per shaft sample, samples, reach, falloff
  Vec4 q{};    // streaks, core glow, dust gain, dust size (pixels)
  Vec4 r{};    // dust shell inner and outer radius, dust count, beat clock
  Vec4 s{};    // internal width, height; open mask width, height
  Vec4 t{};    // x: shaft blend toward this frame
};
static_assert(sizeof(InnerU) == kInnerLightBytes && offsetof(InnerU, col) == 16 && offsetof(InnerU, p) == 32 &&
              offsetof(InnerU, r) == 64 && offsetof(InnerU, t) == 96);

// The index of the face model's row: the first with a.x 8 and a.y 1.
std::optional<std::size_t> face_row(std::span<const ElemU> rows);

// What the inner light reads of the frame besides the scene.
struct InnerInputs {
  float leak = 1.0f;     // the drive's leak and dust levels
  float dust = 1.0f;
  float quality = 1.0f;  // 0.25..1
  std::uint32_t width = 0, height = 0;  // the internal size
};

// The inner light of the frame: its uniform (colour zero without a face
// row: off for the frame), dust count and gain.
struct InnerLightFrame {
  InnerU record;
  std::uint32_t dust = 0;
  float dust_gain = 0.0f;
  bool on() const { return record.col[0] > 0.0f || record.col[1] > 0.0f || record.col[2] > 0.0f; }
};

// Steps the inner light one frame and writes the burst opening into the
// face row of `rows`; none when the light has no settings or no intensity.
std::optional<InnerLightFrame> inner_light_frame(InnerLightState& light, std::span<ElemU> rows,
                                                 const prep::CineScene& scene,
                                                 const core::features::MusicFrame& music, const InnerInputs& in);

// The background grid's element row appended to `rows` (its index), when
// the grid draws: a grid, a face row and a backdrop level above 0.001.
std::optional<std::uint32_t> bg_grid_row(const drive::BgGridState& grid, std::vector<ElemU>& rows);

// ---- Travel sparks ----
inline constexpr std::size_t kSparkFloats = sizeof(classic::IntroU) / 4;
inline constexpr std::size_t kSparkPalette = 608;  // first float of the palette
inline constexpr std::size_t kSparkFace = 40;      // first float of the face block
inline constexpr std::size_t kSparkOverride = 752;  // the second system's override block
inline constexpr std::size_t kFaceBlockFloats = 52;
using FaceBlock = std::array<float, kFaceBlockFloats>;

// The palette of the first system: the vivid colours in order (at most 32),
// else the first 32, from float 608 on as (r, g, b, 0); returns the count.
std::size_t sparks_palette(std::span<const core::scene::LinearRgb> palette, classic::IntroU& u);

// The frame values both systems write.
struct SparksFrame {
  float width = 0.0f, height = 0.0f;
  float time = 0.0f, beat = 0.0f;
  float kick = 0.0f, energy = 0.0f;
};

// The face block: the previous unjittered view-projection, the row's matrix,
// its f, g, i and n, and the scene's sparks vector.
FaceBlock face_block(const Mat4& previous_vp, const ElemU& row, const Vec4& sparks_vector);
// The tracked face's block: of the first row whose `f.w` is above 0.5; none
// without a previous camera, while the scene does not track the face
// (`tracking`) or when no row is such a face.
std::optional<FaceBlock> face_block(const std::optional<Mat4>& previous_vp, bool tracking,
                                    std::span<const ElemU> rows, const Vec4& sparks_vector);

// The first system's floats for a flight under way; floats not named keep their values.
void fill_first_sparks(classic::IntroU& u, const SparksFrame& frame, const core::world_director::TravelState& travel,
                       std::size_t palette_count, const std::optional<FaceBlock>& face);

// The renderer's own sparks beside the travel sparks: the subject swap's
// morph particles, flying from the old head to the new one.
struct SecondSparks {
  classic::MorphParticles system;
  bool enabled = false;   // on from the swap's bar line to its end
  float value = 0.0f;     // the particles' travel weight
  float strength = 0.0f;  // their visibility weight
  // The previous camera and the tracked face at the crossing, which the
  // sparks start from while it is set; else they start from the face.
  bool override_on = false;
  FaceBlock override_block{};
  Vec4 vector{0, 0, 0, 1};  // the new head's centre and one over its scale, ending the face block
  Vec4 start_frame{0, 0, 0, 1};  // the centre and scale the morph's start points are normalised by
  std::uint64_t uploads = 0;
};
// The block the morph's start points are posed by: `block` with floats 32 to
// 35 (read as the start points' normalisation, after the camera and the
// face's matrix) taking a point normalised by `start_frame` into the face's
// model by the face's own centre and one over its scale (floats 48 to 51);
// unchanged without both scales.
FaceBlock start_block(FaceBlock block, const Vec4& start_frame);
void fill_second_sparks(classic::IntroU& u, const SparksFrame& frame, const SecondSparks& second,
                        const std::optional<FaceBlock>& face);

// The sparks of a frame: the palette of the travel sparks, then their
// uniform while a flight is under way, and the renderer's own sparks while
// they are on, each uploaded whole. `rows` are the element rows the face
// block is taken from, `previous_vp` the last frame's unjittered camera.
// Returns which systems were filled and uploaded: those draw this frame.
struct SparksInputs {
  const std::optional<core::world_director::TravelState>& travel;  // none without a world director
  std::span<const ElemU> rows;
  const std::optional<Mat4>& previous_vp;
  const core::features::MusicFrame& music;
  std::uint32_t width = 0, height = 0;
};
struct SparksDrawn {
  bool first = false, second = false;
};
SparksDrawn sparks_frame(SceneVisuals& visuals, std::optional<SecondSparks>& second, const prep::CineScene& scene,
                  const SparksInputs& in, const gpu::Queue& queue);

}  // namespace render::cine
