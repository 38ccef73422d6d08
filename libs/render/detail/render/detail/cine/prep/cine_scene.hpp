#pragma once
// The prepared cinematic scene: what the element builder makes of a scene
// when it is set, what the visuals driver sets for each frame, and the
// memories the preparation keeps between frames. One record for every step
// that reads it; each member has one writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/camera.hpp"
#include "core/color.hpp"
#include "core/floor.hpp"
#include "core/flyers.hpp"
#include "core/fog.hpp"
#include "core/fx_channels.hpp"
#include "core/fx_forced.hpp"
#include "core/light.hpp"
#include "core/post.hpp"
#include "core/react.hpp"
#include "core/runway.hpp"
#include "core/sky.hpp"
#include "core/world.hpp"
#include "core/world_director.hpp"
#include "core/world_roster.hpp"
#include "render/detail/anim/skin_slot.hpp"
#include "render/detail/cine/drive/world_override.hpp"
#include "render/detail/cine/elements/attractor_points.hpp"
#include "render/detail/cine/elements/flyers_rig.hpp"
#include "render/detail/cine/elements/particle_system.hpp"
#include "render/detail/cine/elements/pose_roles.hpp"
#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/cine/elements/world_instances.hpp"
#include "render/detail/cine/prep/laser_auto.hpp"
#include "render/detail/cine/prep/memories.hpp"
#include "render/detail/cine/prep/model_item.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/cine/prep/pose_block.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/classic/rig_glow.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/gear/rig.hpp"
#include "render/detail/wire/inst.hpp"

namespace render::cine::prep {

using frame::math::Vec3;

// The colours of the active face world, used for references 64 to 67 while on.
struct WorldPaletteState {
  bool on = false;
  std::array<Vec3, 4> colours{};
};

// One tunnel element as its ring rows read it.
struct TunnelItem {
  std::vector<core::scene::React> react;
  std::size_t colour = 1;
  float glow = 0.0f;
  float wobble = 0.0f;
  float radius = 0.0f;
  float spacing = 0.0f;
  float speed = 0.0f;
  float twist = 0.0f;
  std::uint32_t sides = 6;
  std::uint32_t ring_count = 0;
  std::uint32_t first_slot = 0;  // in the shared ring instance buffer
};

// A palette rotation with the seed value it is keyed from.
struct PaletteSchedule {
  core::fx_channels::Palettes palettes;
  std::uint64_t seed = 0;
};

// The active face world as the focus and the palette read it.
struct FaceWorldFocus {
  bool on = false;
  float weight = 0.0f;  // fill weight
  float aperture = 0.0f;
  float focus = 0.0f;
};

// The wire face of one model item.
struct WireHead {
  std::size_t model = 0;  // model item index
  std::array<float, 3> nose{};
  float height = 0.0f;
};

// The current effect plan as the model rows read it: per channel its glitch
// and shatter amounts, per model item whether a channel is assigned to it.
struct ChannelAmounts {
  float glitch = 0.0f;
  float shatter = 0.0f;
};
struct ChannelAssignment {
  bool on = false;
  std::uint32_t channel = 0;
};
inline constexpr std::size_t kEffectChannels = 48;
struct EffectChannels {
  std::array<ChannelAmounts, kEffectChannels> channels{};
  std::vector<ChannelAssignment> items;  // by model item index
};

// The head of a face model, by model item index, that the focus follows.
struct FaceAnchor {
  std::array<float, 3> centre{};
  float size = 0.0f;
};

// Face slots: which slot each model item is bound to, and each slot's state.
inline constexpr std::size_t kFaceSlots = 48;
struct FaceSlotBinding {
  bool bound = false;
  std::uint32_t slot = 0;
};
struct FaceSlot {
  float fade = 0.0f;      // cross-fade share
  float collapse = 0.0f;  // collapse progress
};

// The roots of a face model's laser beams, picked when the scene is built,
// with the anchor they are measured from and the scale of the face.
struct LaserRoots {
  std::size_t model = 0;  // model item index
  std::vector<prep::laser_auto::Cand> roots;
  prep::laser_auto::Anchor anchor;
  float scale = 1.0f;
};

// A shot the director forces: its number is `serial` from `switch_beat`
// on, and differs before it, so the cut shows as one.
struct ForcedShot {
  core::scene::Shot shot;
  float switch_beat = 0.0f;
  std::uint32_t serial = 0;
};

// The camera kick of the frame: a push toward the target, a squeeze of the
// view (a dolly zoom) and a roll. All 0 while idle; the drive sets it.
struct CameraKick {
  float push = 0.0f;
  float squeeze = 0.0f;  // 0..1
  float roll = 0.0f;     // radians
  friend bool operator==(const CameraKick&, const CameraKick&) = default;
};

// A face model with eyes found by this frame's model pass: its item and the
// row of its model; its two eye rows follow the flyers rows.
struct EyePair {
  std::size_t item = 0;
  std::size_t model_row = 0;
};

// Where a light stands and what it aims at, as the pose step moves them.
struct LightAim {
  std::array<float, 3> position{};
  std::array<float, 3> target{};
};

// A model item's skin look maps, inside the assets folder.
struct SkinMaps {
  std::optional<std::filesystem::path> normal;
  std::optional<std::filesystem::path> ao;
  friend bool operator==(const SkinMaps&, const SkinMaps&) = default;
};

struct CineScene {
  // Set when the scene is built.
  std::uint64_t scene_seed = 0;
  std::vector<core::visuals::World> worlds;
  std::vector<ModelItem> model_items;
  std::vector<ModelDraw> model_draws;
  std::uint64_t instance_total = 0;  // instance slots the model draws take
  std::vector<elements::flyers::FlyersRig> flyers_rigs;
  std::vector<TunnelItem> tunnel_items;
  std::vector<WireHead> wire_heads;
  std::optional<core::scene::Camera> camera_rig;
  std::optional<core::runway::Runway> runway;  // its drive record, pieces, transformer and materials
  std::uint64_t runway_palette_seed = 0;
  // The first world-logic element's enabled palette rotation, with its seed.
  std::optional<PaletteSchedule> world_palettes;
  std::vector<RunwayInstance> runway_instances;
  std::optional<core::visuals::Sky> sky;
  core::scene::Post post;
  std::optional<core::visuals::FogVolume> fog_volume;
  std::optional<core::visuals::Floor> floor;
  std::vector<core::visuals::Light> lights;  // the light table, set with `set_lights`
  std::vector<std::size_t> light_order;      // at most 12, ascending
  std::optional<classic::RigGlow> rig_glow;
  std::optional<core::world_director::WorldDirector> world_director;
  std::vector<std::uint8_t> draw_classes;  // one per geometry draw entry
  std::vector<LaserRoots> laser_roots;
  std::vector<gear::GearRig> gear_rigs;  // each worn by the face model of its scene element
  std::optional<float> deform_cap;       // the most of a face model's model-off share
  std::vector<FaceSlotBinding> face_slot_bindings;  // by model item index
  std::array<FaceSlot, kFaceSlots> face_slots{};
  std::vector<anim::SkinSlot> skin_slots;  // the face slots that may show a skinned character
  std::uint8_t slot_mode = 0;  // 2: slot effects off
  std::optional<float> floor_height;
  std::vector<std::optional<std::uint32_t>> runway_slots;  // per scene element: its piece of the runway
  std::vector<core::scene::LinearRgb> scene_colours;
  core::world_director::Roster world_roster;  // with `world_director`
  std::uint64_t world_director_seed = 0;
  std::vector<elements::Particles> particle_systems;
  std::vector<elements::PoolPoint> point_pool;  // never empty once built
  std::vector<world::GInst> world_instances;  // worlds, tunnel rings, then the floor plane
  // Whether the instance buffer holds them: they never change once built, so
  // they go up with the scene's first frame and again only into a new buffer.
  bool world_instances_sent = false;
  std::vector<elements::DrawRange> draw_ranges;
  std::optional<std::string> light_warning;
  std::vector<LightAim> light_aims;         // per light of the table
  std::array<float, 4> first_model_pose{};  // the first model's yaw (degrees), then its position
  std::vector<float> model_yaws;            // per model item, degrees
  std::vector<elements::pose::ModelRow> model_rows;
  std::vector<std::uint8_t> pose_roles;  // per scene element
  std::vector<elements::pose::PieceWord> piece_words;
  std::size_t model_piece_words = 0;  // the words of models come first, then the flyers'
  std::vector<std::uint8_t> piece_word_roles;
  std::vector<LightBinding> light_bindings;  // per light of the table
  std::vector<wire::WireInst> wire_list;  // cage primitives, laser roots, then bursts
  std::array<std::uint32_t, 2> wire_ranges{};  // the ends of the cage and laser-root runs
  std::vector<std::size_t> eye_faces;          // model items whose face shows its eyes
  float inner_radius = 0.0f;                   // the largest of the caged faces lit inside
  bool wire_depth = true;                      // cleared by a caged face without depth test
  std::vector<SkinMaps> skin_maps;             // per model item
  std::vector<elements::ElementsRig> element_rigs;
  bool sparks_face = false;               // the sparks and the swap morph follow the tracked face
  std::array<float, 4> sparks_vector{};   // the last four floats of the tracked face's block

  // Set for each frame before the rows are prepared.
  std::vector<core::scene::LinearRgb> palette;  // resolved for the moment
  WorldPaletteState world_palette;
  std::optional<EffectChannels> effect_channels;  // none while no effect plan runs
  core::fx_channels::Forced forced;               // the director's forced entries
  float runway_drive_input = 0.0f;
  float face_fx_gain = 1.0f;
  float face_fx_parameter = 0.0f;
  float face_dim = 0.0f;
  float glow_dim = 0.0f;
  std::vector<FaceAnchor> face_anchors;  // by model item index
  float light_level = 1.0f;  // every light's multiplier: 1 lights at full, the resting face's gate lowers it
  float flash_boost = 0.0f;
  float wire_glow_blur = 0.0f;
  std::uint32_t emitter_count = 0;
  FaceWorldFocus face_world_focus;
  float world_travel = 0.0f;  // the world director's travel distance this frame
  std::optional<ForcedShot> forced_shot;
  CameraKick camera_kick;
  float accessory_fade = 1.0f;        // 1: no fade
  std::vector<float> show_values;     // one per scene element
  core::flyers::Override flyers_verb;
  std::vector<core::scene::LinearRgb> flyers_colours;  // used instead of the palette when not empty
  bool travel = false;
  drive::WorldOverride world_override;  // the world passes' cut of the frame

  // Written by the preparation of each frame.
  std::optional<RunwayDrive> runway_drive;
  std::vector<EyePair> eye_pairs;

  // Kept from frame to frame.
  BurstState bursts;
  BeamMemory beam_memory;
  std::vector<LightEnvelope> light_envelopes;  // one per light of the table
  FocusMemory focus_memory;
  std::optional<PoseBlock> pose_block;         // the last block `set_pose` applied
  std::optional<PoseCamera> pose_camera_base;  // the camera's own values, taken at the first pose

  // Applies the stage pose: places the model items and the lights and picks
  // the active lights. A block equal to the last one changes nothing.
  void set_pose(const PoseBlock& block);

  // Sets the light table with a fresh envelope for each light.
  void set_lights(std::vector<core::visuals::Light> table) {
    lights = std::move(table);
    light_envelopes.assign(lights.size(), LightEnvelope{});
  }
};

}  // namespace render::cine::prep
