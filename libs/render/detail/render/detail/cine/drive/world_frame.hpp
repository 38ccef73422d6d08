#pragma once
// The world director's step of each frame: which world elements show and
// how far they have faded in, the model-off channel during breaks and
// travel, the frame's four world colours, and the background grid's glide
// between the face and the backdrop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bggrid.hpp"
#include "core/fx_forced.hpp"
#include "core/music_frame.hpp"
#include "core/world_director.hpp"
#include "core/world_palette.hpp"
#include "core/world_roster.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::drive {

using frame::math::Vec3;
using WorldColours = std::array<Vec3, 4>;

// A palette request of the forced-channel state: kind 0 back to the
// rotation, 1 a pinned set, 2 none.
struct PaletteRequest {
  std::uint8_t kind = 2;
  std::uint64_t set = 0;
  float start = 0.0f;
  friend bool operator==(const PaletteRequest&, const PaletteRequest&) = default;
};
PaletteRequest palette_request(const core::fx_channels::Forced& forced);

// The last request seen, with the colours it fades from and its first beat.
struct PaletteMemory {
  PaletteRequest request;
  prep::WorldPaletteState origin;
  float start_beat = 0.0f;
};

// An outside-colour block with the colours it was first shown with.
struct RecentBlock {
  core::face_worlds::PaletteBlock block;
  core::face_worlds::WorldColors colours{};
};

struct DirectorFrame {
  std::optional<core::world_director::WorldDirector> director;
  std::uint64_t seed = 0;
  core::world_director::Roster roster;
  std::vector<std::vector<std::size_t>> set_members;  // per backdrop set, its element indices
  std::vector<float> set_shares;                      // per scene element
  std::vector<std::size_t> world_elements;            // per world, in world order: its scene element
  float break_level = 0.0f;
  std::uint8_t model_off = 2;  // the last state forced; 2 before the first frame
  std::optional<PaletteMemory> memory;
  std::vector<RecentBlock> recent;  // at most two
  prep::WorldPaletteState block;    // the frame's world colours
  // Given by the drive for the frame.
  std::optional<core::face_worlds::WorldColors> outside;  // this frame's outside colours, when it carries them
  std::optional<prep::PaletteSchedule> plan;              // the effect channels' palette plan
};

// Colour k is string k mod n parsed, white for a bad string or no strings.
WorldColours world_colours_from(const std::vector<std::string>& colours);

// In face-world mode (a backdrop director) breaks switch the models off and
// the world colours follow every frame; otherwise the models give way to
// the worlds and to the flights between them and the face.
bool face_world_mode(const core::world_director::WorldDirector& director);

// `worlds` holds one state per world, in world order (a world's roster slot).
// Without a director the frame only settles the command chain: under the
// director it was last settled under, else down to its last command.
void world_director_frame(DirectorFrame& frame, core::fx_channels::Forced& forced, std::vector<WorldState>& worlds,
                          float beat);
void world_palette_frame(DirectorFrame& frame, const PaletteRequest& request, float beat);

// The row world `world` (in world order) takes this frame: its own state, but
// while the director shows a backdrop set that holds the world's element and
// not the world itself, the set's share at the world's own look. Without a
// director, `kUndirected`.
WorldState world_row(const DirectorFrame& frame, std::span<const WorldState> worlds, std::size_t world);

// How far each scene element is shown: the share of its backdrop set for a
// set member, 1 for every other element; empty without a director.
std::vector<float> element_shows(const DirectorFrame& frame);

// The lens of the director's breaks: in face-world mode the camera moves to
// the break's aperture and focus as far as the break level goes.
prep::FaceWorldFocus break_focus(const DirectorFrame& frame);

// The background grid's glide state.
struct BgGridState {
  std::optional<core::bggrid::BgGrid> grid;
  std::uint64_t seed = 0;
  float face_level = 1.0f;
  std::uint8_t placement = 255;  // 0 face, 1 backdrop, 2 both, 3 or more automatic
  core::bggrid::GridSwap swap;
  float last_beat = 0.0f;
  bool started = false;
  std::array<float, 2> shares{};  // face share, backdrop level
};

// The face share and backdrop level at the frame's beat.
std::array<float, 2> grid_swap_frame(BgGridState& state, const core::features::MusicFrame& music);

}  // namespace render::cine::drive
