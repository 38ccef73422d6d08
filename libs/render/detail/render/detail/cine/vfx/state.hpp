#pragma once
// The face-scene effects of a renderer: one item per effect element, one
// orbit run per orbit element and the flipbook atlases (books) they sample,
// rebuilt whenever a scene is set. Atlases are kept across scene switches by
// their source paths, modification time and grid, so a scene whose
// flipbooks did not change is set again without decoding. Render thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/orbit.hpp"
#include "core/scene.hpp"
#include "core/vfx.hpp"
#include "gpu/objects.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/vfx/records.hpp"
#include "render/detail/file_bytes.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::cine::vfx {

inline constexpr std::uint64_t kFrameBytes = sizeof(VFrame);      // "vfx frame"
inline constexpr std::uint64_t kInstanceBytes = sizeof(VfxInst);  // one instance
inline constexpr std::uint64_t kInstanceRoom = 256;               // instances "vfx instances" holds at first
inline constexpr std::uint64_t kSceneAtlasCap = 192ull << 20;

// What a book was built for; paths compare component by component.
struct BookKey {
  std::filesystem::path src;
  std::optional<std::filesystem::path> density;
  std::optional<std::filesystem::path> motion;
  FileTime modified;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  std::optional<std::uint32_t> frames;
  friend bool operator==(const BookKey&, const BookKey&) = default;
};

// One flipbook atlas.
struct Book {
  BookKey key;
  std::vector<std::array<float, 3>> emission;  // per frame
  GpuImage atlas;                               // sRGB, full mip chain
  std::uint64_t bytes = 0;                      // all levels
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  std::uint32_t frame_count = 1;
  bool motion = false;
  std::optional<gpu::BindGroup> atlas_group;  // made by the effect passes
};

// What the frame driver advances for an effect; zero at build.
struct RunState {
  std::uint32_t fired = 0;
  float fired_at = 0.0f;
  float last_level = 0.0f;
  float running = 0.0f;
  float react = 0.0f;  // the smoothed react level
  float phase = 0.0f;  // in [0, 4096)
  friend bool operator==(const RunState&, const RunState&) = default;
};

struct Item {
  core::vfx::Vfx record;
  bool has_book = false;
  std::uint32_t book = 0;  // into the state's books
  std::size_t element = 0;
  RunState run;
};

struct OrbitRun {
  core::vfx::Orbit record;
  std::size_t element = 0;
  std::uint64_t seed = 0;
  std::array<float, 4> run{};
  std::array<float, 3> levels{};  // smoothed glitch, hue and flow levels
  std::array<float, 2> phases{};  // tumble and flow phases, in [0, 4096)
};

// What an effect shows the frame's readers outside the effects: its name,
// where it is and the light it gives.
struct Reaction {
  std::string name;
  std::array<float, 3> position{};
  std::array<float, 3> colour{};
};

// A run of instances sharing an atlas.
struct VfxDraw {
  bool has_book = false;
  std::uint32_t book = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct VfxState {
  std::vector<Item> items;
  std::vector<OrbitRun> orbit_runs;
  std::vector<Book> books;
  std::vector<VfxInst> instances;  // filled each frame
  std::vector<VfxDraw> draws;      // filled each frame
  std::vector<std::uint32_t> scratch;
  std::vector<std::string> recued;  // effects whose cue changed, taken by the frame driver
  // The frame driver's state between frames.
  std::uint32_t frame_counter = 0;
  std::array<float, 4> tint{1.0f, 1.0f, 1.0f, 0.0f};
  std::array<float, 2> level{0.0f, 1.0f};
  GpuImage dummy_atlas;       // 1 x 1 transparent, sRGB
  gpu::Buffer frame;          // "vfx frame"
  GrowBuffer instance_buffer;  // "vfx instances": grows with the instance table
  std::unordered_map<std::string, std::uint32_t> cue_by_name;
  std::optional<gpu::BindGroup> dummy_group;
  // Per HDR image k, the "vfx frame" group sampling it; dropped with the
  // frame targets and whenever the instance buffer is made again.
  std::array<std::optional<gpu::BindGroup>, 4> frame_groups;
  VFrame frame_uniform{};
  float gain = 1.0f;
  // The effect step's state between frames and what it counted this frame.
  std::vector<std::string> pending;  // trigger names for the next frame
  std::vector<Reaction> reactions;   // rebuilt every frame
  std::optional<float> previous_time;
  float previous_beat = 0.0f;
  float high = 0.0f;  // smoothed
  float kick = 0.0f;  // smoothed, squared
  std::uint32_t lights_added = 0;
  std::uint32_t lights_dropped = 0;

  static std::expected<VfxState, std::string> create(const gpu::Device& device, const gpu::Queue& queue);
};

// The seed of an orbit without its own: one SplitMix64 step of the scene
// seed and the element index.
std::uint64_t orbit_seed(const core::vfx::Orbit& orbit, std::uint64_t scene_seed, std::size_t element);

// Builds the scene's effects into `state`, creating it the first time the
// scene has an effect or orbit element. The new items, orbit runs, books
// and cue changes are committed together, and only when the whole build
// succeeds: on failure the state keeps the previous scene's. `limit` is the
// largest texture side the device takes.
std::expected<void, std::string> build_scene_effects(std::optional<VfxState>& state, const gpu::Device& device,
                                                     const gpu::Queue& queue, const core::scene::Scene& scene,
                                                     const std::filesystem::path& dir, std::uint32_t limit);

}  // namespace render::cine::vfx
