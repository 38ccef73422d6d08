#pragma once
// The stage dancers: up to four characters that a scene named "... dancers"
// brings on as clouds of glowing points. `Dancers` is the GPU side: the
// characters' points, skinned and splatted by `cs_dancers` into the same
// light accumulators as the cinematic particles, with the bone rows each
// pose updates. `StageDance` is the dance side: the pack, one body and one
// dancer per character and their places, posed from the music every frame.
// Both live on the render thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "character/dance/library.hpp"
#include "character/dance/plan.hpp"
#include "character/dance/play.hpp"
#include "character/format.hpp"
#include "character/math.hpp"
#include "character/skin.hpp"
#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"

namespace render::cine::dancers {

// One place on the stage, y up; yaw in radians about the vertical axis.
struct DancerSlot {
  std::string_view name;
  float x = 0, y = 0, z = 0, yaw = 0;
};
inline constexpr std::array<DancerSlot, 3> kDancerSlots{{
    {"dancer-f1", -1.7f, 0.0f, 0.1f, 0.25f},
    {"dancer-m1", 0.0f, 0.0f, -0.5f, 0.0f},
    {"dancer-f2", 1.7f, 0.0f, 0.1f, -0.25f},
}};
inline constexpr std::string_view kDancePack = "dance/dance-app.gkdl";

// Whether a scene of this name brings the dancers: it ends in "dancers".
bool brings_dancers(std::string_view scene_name);

// The first ancestor of `folder` (made absolute, itself first) that holds
// "assets/characters/heroes", joined with "assets/characters". With a `top`
// (the renderer's assets folder) the search goes no higher than it, and a
// folder outside it is searched alone, so nothing above the studio's data is
// read; without one it may go up to the file system's root.
std::optional<std::filesystem::path> find_assets(const std::filesystem::path& folder,
                                                 const std::filesystem::path& top = {});

// "heroes/{name}.gkch" under `assets` for each slot, in table order.
std::vector<std::filesystem::path> hero_paths(const std::filesystem::path& assets);

inline constexpr std::size_t kMaxDancers = 4;
inline constexpr std::size_t kDancerBones = 64;  // the bone rows hold this many bones a character
inline constexpr std::size_t kBoneRows = kMaxDancers * kDancerBones * 3;

using Vec4 = std::array<float, 4>;
using character::math::Mat4;

// One point of a character as the program reads it.
struct DancerPt {
  std::array<float, 3> pos{};  // model space
  float gain = 0;              // negative: an iris point
  std::uint32_t nrm = 0;       // octahedral u, v, then the region code
  std::uint32_t joints = 0;    // four indices, one a byte, each below the bone count
  std::uint32_t weights = 0;   // four unorm8 weights
  std::uint32_t slot = 0;
};
static_assert(offsetof(DancerPt, gain) == 12 && offsetof(DancerPt, nrm) == 16 && offsetof(DancerPt, joints) == 20 &&
              offsetof(DancerPt, weights) == 24 && offsetof(DancerPt, slot) == 28 && sizeof(DancerPt) == 32);

// The parameters of one frame ("dancer params").
struct DancerU {
  Vec4 lead{}, accent{}, key{};
  Vec4 on{};    // per slot: 1 once posed
  Vec4 area{};  // per slot: m² one point stands for
  Vec4 misc{};  // stride, point count, brightness, 0
};
static_assert(offsetof(DancerU, accent) == 16 && offsetof(DancerU, key) == 32 && offsetof(DancerU, on) == 48 &&
              offsetof(DancerU, area) == 64 && offsetof(DancerU, misc) == 80 && sizeof(DancerU) == 96);

// The direction toward the key light, (-0.9, 1.4, 1.1) normalised.
inline constexpr Vec4 kKeyLight{-0.451129258f, 0.701756597f, 0.551380217f, 0.0f};

// One character of the cast.
struct CastSlot {
  character::skin::Skeleton skeleton;
  std::vector<Mat4> inverse_bind;
  std::uint32_t first = 0;  // its first point
  std::uint32_t count = 0;
  float area = 0;           // per point
};

// The points and slots of a cast, before anything goes to the GPU.
struct Cast {
  std::vector<DancerPt> points;
  std::vector<CastSlot> slots;
};
// Fails with the cast's size or a character's bone count past the limits.
std::expected<Cast, std::string> build_cast(std::span<const character::format::CharacterModel> characters);

// Every slot's bones at the identity, three rows a bone.
std::vector<Vec4> identity_rows();

// The two groups every particle program of the cinematic pass binds first.
struct ParticleLayouts {
  const gpu::BindGroupLayout* frame = nullptr;      // "cine frame"
  const gpu::BindGroupLayout* particles = nullptr;  // "cine particles"
};
ParticleLayouts particle_layouts(const CinePipelines& set);

// Workgroups (x, y) for `points` points taken every `stride`-th, 256 a group.
std::array<std::uint32_t, 2> dancer_workgroups(std::uint32_t points, std::uint32_t stride);

struct Dancers {
  std::vector<std::filesystem::path> heroes;  // the files, in slot order (none when built from records)
  std::vector<CastSlot> slots;
  std::vector<Vec4> rows = identity_rows();  // "dancer bones" as last posed
  std::vector<Mat4> current = std::vector<Mat4>(kMaxDancers * kDancerBones);
  DancerU staging;
  std::array<std::uint8_t, kMaxDancers> posed{};
  std::uint32_t stride = 1;
  std::uint32_t point_count = 0;
  float brightness = 1.0f;

  gpu::Buffer points, bones, params;
  gpu::BindGroupLayout layout;
  gpu::BindGroup group;
  gpu::PipelineLayout pipeline_layout;
  gpu::ComputePipeline pipeline;

  // Reads and parses every file first; the first failure is "{path}: {reason}".
  static std::expected<Dancers, std::string> load(const gpu::Device& device, ParticleLayouts particles,
                                                  std::span<const std::filesystem::path> heroes);
  static std::expected<Dancers, std::string> create(const gpu::Device& device, ParticleLayouts particles,
                                                    std::span<const character::format::CharacterModel> characters);

  // Poses slot `slot` (one model-space matrix a bone) at `placement`; a slot
  // past the cast is ignored.
  void set_pose(std::size_t slot, std::span<const Mat4> pose, const Mat4& placement);
  bool any_posed() const;
};

// The parameters of this frame: the lead and accent colours, the key light,
// the slots' flags and areas, stride, point count and brightness.
DancerU dancer_params(const Dancers& dancers, std::array<float, 3> lead, std::array<float, 3> accent);

// Keeps the parameters as the staging copy and writes them with the bone rows.
std::expected<void, std::string> upload_dancers(Dancers& dancers, const gpu::Queue& queue,
                                                std::array<float, 3> lead, std::array<float, 3> accent);

// The "dancers" compute pass; nothing without points or a posed slot.
void dispatch_dancers(const Dancers& dancers, gpu::CommandEncoder& encoder, const gpu::BindGroup& frame_group,
                      const gpu::BindGroup& particles_group);

using Place = std::array<float, 4>;  // x, y, z, yaw

// The rigid placement of a dancer: its translation times its turn about +Y.
Mat4 placement_matrix(const Place& place);

// The music of one bar as the planner reads it, from the frame's tempo and energy.
character::dance::plan::BarIn bar_word(float tempo_bpm, float energy);

struct StageDance {
  character::dance::Library library;
  std::vector<character::dance::play::Body> bodies;
  std::vector<character::dance::play::Dancer> dancers;
  std::vector<Mat4> pose = std::vector<Mat4>(kDancerBones);
  std::vector<Place> places;
  std::vector<character::dance::plan::BarIn> history;  // one word a bar reached

  // Fails with "{path}: {reason}" for an unreadable or malformed pack, with
  // the bone counts when the pack and a character differ, or with a body's error.
  static std::expected<StageDance, std::string> load(const std::filesystem::path& pack, const Dancers& cast,
                                                     std::span<const Place> places);
  // Plans and poses every dancer for this frame's music.
  void drive(Dancers& cast, const core::features::MusicFrame& music);

  static std::uint32_t seed(std::size_t dancer);
};

}  // namespace render::cine::dancers
