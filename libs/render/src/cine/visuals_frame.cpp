// One cinematic frame of one view: the steps in their fixed order, then the
// passes `plan_passes` lists, each recorded by its pass table entry.
#include "render/detail/cine/visuals_frame.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "render/detail/cine/elements/frame_instances.hpp"
#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/cine/frame_record.hpp"
#include "render/detail/cine/frame_steps.hpp"
#include "render/detail/cine/frame_swarm.hpp"
#include "render/detail/cine/pass_table.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/frame_uniform.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/tunnel_rings.hpp"
#include "render/detail/cine/skinning.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/vfx/frame.hpp"
#include "render/detail/cine/vfx/passes.hpp"
#include "render/detail/cine/worlds/pass_frame.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/gear/rig.hpp"
#include "render/frame_timing.hpp"

namespace render::cine {
namespace {

using detail::made;

template <typename T>
std::span<const std::byte> bytes_of(std::span<const T> rows) {
  return std::as_bytes(rows);
}

// Writes `bytes` at `offset`, growing the buffer first; returns whether it was recreated.
bool upload(GrowBuffer& buffer, const gpu::Device& device, const gpu::Queue& queue, std::uint64_t offset,
            std::span<const std::byte> bytes) {
  const bool grown = made(ensure_buffer_capacity(buffer, device, offset + bytes.size()));
  if (!bytes.empty()) made(queue.write_buffer(buffer.buffer, offset, bytes), buffer.label);
  return grown;
}

// The image each pass leaves current, as the plan says, so that later passes read it.
void follow_current(FrameRecord& f, const PlannedPass& pass) {
  switch (pass.id) {
    case PassId::Taa: f.current = 2 + (f.conditions.history & 1u); break;
    case PassId::Dof:
    case PassId::MotionBlur:
    case PassId::InnerDust: f.current = pass.colour.front().index; break;
    default: break;
  }
}

// The face-scene drive's frame, with the world passes' cuts and the stage
// pose, the inner light's burst ramp and the effects' trigger list. The lines
// it writes (the director echo and refused commands) go to the log.
void drive_face_step(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music,
                     std::span<const std::string> colours, Clock::time_point now) {
  drive::InnerDrive inner;
  if (InnerLightState* light = state.visuals.inner ? &*state.visuals.inner : nullptr; light && light->settings) {
    inner = {&light->ramp, light->settings->intensity, light->settings->burst_ramp};
  }
  const std::vector<std::string> colour_list(colours.begin(), colours.end());
  std::vector<worlds::WorldCutPass> worlds = world_cut_passes(state.worlds);
  std::vector<drive::CutPass*> passes;
  for (cine::worlds::WorldCutPass& world : worlds) passes.push_back(&world);
  std::ostringstream lines;
  std::optional<vfx::VfxState>& effects = state.visuals.vfx;
  const bool fires = effects && (!effects->items.empty() || !effects->orbit_runs.empty());
  drive::drive_face_scene(state.drive, scene,
                          drive::DriveFrame{.music = music,
                                            .dt = state.step_seconds,
                                            .now = now,
                                            .pose = state.pose,
                                            .passes = passes,
                                            .colours = colours.empty() ? nullptr : &colour_list,
                                            .inner = inner,
                                            .triggers = fires ? &effects->pending : nullptr,
                                            .err = lines});
  // The subject the director's script asks for, as it stands after this frame's lines.
  state.swap.request = subjects::director_request(scene.forced);
  std::istringstream written(std::move(lines).str());
  std::string line;
  while (std::getline(written, line)) base::log_info(line);
}

// The glow of the caged faces for this frame: the gate of the glow passes
// in the state, the blur radius for the frame uniform.
void wire_glow_step(CineState& state, prep::CineScene& scene, std::uint32_t internal_height) {
  std::vector<float> glows;
  for (const prep::WireHead& head : scene.wire_heads) {
    if (head.model >= scene.model_items.size()) continue;
    if (const core::scene::FaceLook* face = scene.model_items[head.model].face())
      glows.push_back(std::max(face->wire_glow, 0.0f) * scene.face_fx_gain);
  }
  const WireGlow glow = wire_glow_of(glows, internal_height);
  state.wire_glow = glow.strength;
  scene.wire_glow_blur = glow.radius;
}

bool casts_shadow(const prep::CineScene& scene) {
  return std::ranges::any_of(scene.light_order, [&](std::size_t i) {
    return i < scene.lights.size() && scene.lights[i].shadow;
  });
}

void build_models(FrameRecord& f, std::span<const std::optional<models::MeshGpu>> models) {
  for (const auto& mesh : models) {
    CineModel model;
    if (mesh) {
      model.vertices = &mesh->vertices;
      model.indices = &mesh->indices;
      // A fractured model's pieces move with the deformers; without them it draws on the shared rest data.
      if (mesh->fracture) model.second = &mesh->fracture;
      for (const models::Part& part : mesh->parts) {
        model.sub_meshes.push_back({part.first_index, part.index_count, part.base_vertex});
      }
    }
    f.models.push_back(std::move(model));
  }
  // Each part draws the rows the element instances wrote for it this frame.
  const std::vector<elements::ItemRows>& rows = f.state.model_item_rows;
  for (const prep::ModelDraw& draw : f.scene.model_draws) {
    const elements::ItemRows at = draw.item < rows.size() ? rows[draw.item] : elements::ItemRows{};
    f.items.push_back({draw.mesh, draw.part, at.first + static_cast<std::uint32_t>(draw.part) * at.instances,
                       at.instances});
  }
  // The gear, facial element and flyer pieces after them, in the model program too.
  for (const elements::PieceRows& piece : f.state.piece_rows)
    f.items.push_back({piece.mesh, piece.sub_mesh, piece.first, piece.count});
}

// The face maps of a draw's model item (skin normal, then cavity) as its
// material's texture names, with the textures the scene loaded for them.
MaterialTextureNames face_maps(const prep::CineScene& scene, std::size_t item,
                               const std::unordered_map<std::string, CachedTexture>& loaded,
                               std::map<std::string, GpuImage, std::less<>>& textures) {
  if (item >= scene.skin_maps.size()) return {};
  const auto name = [&](const std::optional<std::filesystem::path>& file) -> std::optional<std::string> {
    if (!file) return std::nullopt;
    std::string path = file->string();
    if (const auto found = loaded.find(path); found != loaded.end()) textures.emplace(path, found->second.texture);
    return path;
  };
  const prep::SkinMaps& maps = scene.skin_maps[item];
  return {name(maps.normal), name(maps.ao)};
}

void ensure_model_groups(FrameRecord& f, std::span<const std::optional<models::MeshGpu>> models) {
  if (f.items.empty() || !f.state.view.model_groups.empty()) return;
  std::vector<const models::MeshGpu*> loaded;
  for (const auto& mesh : models) loaded.push_back(mesh ? &*mesh : nullptr);
  std::vector<ModelDraw> draws;
  std::vector<MaterialTextureNames> materials;
  std::map<std::string, GpuImage, std::less<>> textures;
  for (const prep::ModelDraw& d : f.scene.model_draws) {
    draws.push_back({d.mesh, d.part, materials.size()});
    materials.push_back(face_maps(f.scene, d.item, f.state.visuals.textures, textures));
  }
  // The pieces carry no face maps.
  for (const elements::PieceRows& p : f.state.piece_rows) {
    draws.push_back({p.mesh, p.sub_mesh, materials.size()});
    materials.emplace_back();
  }
  made(f.state.view.ensure_model_groups(f.device, f.set, draws, {loaded, materials, &textures}));
}

// 1, 2: the internal size, and the view's targets made for it.
InternalSize fit_targets(FrameRecord& f, const CineFrame& in) {
  const InternalSize size = internal_size(in.width, in.height, in.requested_scale);
  if (made(f.state.view.ensure_targets(f.device, std::max(size.width, 1u), std::max(size.height, 1u)))) {
    // New buffers hold whatever the memory held; the splat adds onto them and
    // only the resolve clears them, so they start the first frame at zero.
    for (const gpu::Buffer& accum : f.state.view.targets->accum) f.encoder.clear_buffer(accum);
    vfx::drop_frame_groups(f.state.visuals.vfx);
  }
  f.state.last_size = size;
  return size;
}

// 3, 4: the step time; the drive polls the director commands itself.
Clock::time_point step_clock(CineState& state, base::Clock& clock) {
  const Clock::time_point now = clock.now();
  state.step_seconds = frame_step_seconds(state.previous_instant, now);
  state.previous_instant = now;
  return now;
}

// 5, 6: the face-scene drive, the travel of the world director and the
// sparks; then the wire glow, before the frame uniform takes its blur radius.
void drive_step(FrameRecord& f, std::span<const std::string> colours, Clock::time_point now, InternalSize size) {
  CineState& state = f.state;
  prep::CineScene& scene = f.scene;
  worlds::pose_world_overrides(state.worlds, state.pose);
  drive_face_step(state, scene, f.music, colours, now);
  // The gear follows the director's commands of this frame and the quiet from here on.
  gear::refresh_gear_rigs(scene.gear_rigs, scene.forced, state.drive.quiet, state.drive.eyes_share);
  // The director's eye look cues are the looks the eyes swarm is cued with.
  state.look_cues = scene.forced.eye_cues;
  std::optional<core::world_director::TravelState> travel;
  if (scene.world_director) {
    travel = core::world_director::travel(*scene.world_director, scene.world_director_seed, scene.world_roster,
                                          scene.forced.world, f.music.beat);
  }
  scene.world_travel = travel ? travel->distance : 0.0f;
  // The rows are still the last frame's, as is the camera the face block takes.
  f.sparks = sparks_frame(state.visuals, state.second_sparks, scene,
                          {travel, state.elems, state.view.previous_camera, f.music, size.width, size.height},
                          f.queue);
  wire_glow_step(state, scene, size.height);
}

// 7, 8: the camera history, camera and lights, with the quality, the glitch
// and the text's visibility in the frame uniform.
prep::FramePrep camera_step(FrameRecord& f, InternalSize size) {
  CineState& state = f.state;
  if (!camera_history_holds(state.previous_time, f.music.time_s)) state.view.previous_camera.reset();
  state.previous_time = f.music.time_s;
  prep::FramePrep prepared = prep::prep_camera_and_lights(f.scene, f.music, size.width, size.height, size.scale,
                                                          state.view.previous_camera, true);
  FrameU& frame = prepared.frame;
  frame.flr2[3] = state.quality;
  frame.flrc[3] = state.drive.glitch;
  if (f.text && f.text->text() && f.text->visibility() > 0.0f) {
    const float v = std::clamp(f.text->visibility(), 0.0f, 1.0f);
    frame.pc[2] += v * (3.0f - frame.pc[2]);
  }
  return prepared;
}

// 9 to 12: scene preparation, emissions, effects, inner light, grid, world
// passes and the eyes swarm.
std::optional<swarm::SwarmContext> scene_step(FrameRecord& f, const elements::VocalBlock& carry, FrameU& frame,
                                              InternalSize size) {
  CineState& state = f.state;
  prep::CineScene& scene = f.scene;
  const core::features::MusicFrame& music = f.music;
  prep::prep_cine_scene(scene, music, state.elems);
  elements::emit_rows(scene, music, carry, state.emits);
  // The splat scans this frame's rows, not the count scene preparation saw before them.
  scene.emitter_count = base::saturate_cast<std::uint32_t>(state.emits.size());
  frame.cnt[3] = static_cast<float>(scene.emitter_count);
  vfx::vfx_step(state, scene, music, frame);
  if (state.visuals.inner) {
    f.inner = inner_light_frame(*state.visuals.inner, state.elems, scene, music,
                                {state.drive.inner_leak, state.drive.inner_dust, state.quality, size.width, size.height});
  }
  // The renderer's face-FX state is the grid's placement mode.
  state.drive.grid.placement = state.face_fx;
  const float grid_share = drive::grid_swap_frame(state.drive.grid, music)[0];
  frame.fog2[3] = 1.0f - grid_share * state.drive.awake;
  state.grid_row = bg_grid_row(state.drive.grid, state.elems);
  world_pass_rows(state.worlds, scene, music, state.elems);
  return frame_swarm(state.swarm, state.visuals.swarm.crop.has_value(), scene, state.drive.eyes, state.look_cues, music,
                     static_cast<float>(size.width) / static_cast<float>(std::max(size.height, 1u)), state.elems);
}

// 14: the uploads; a table that outgrew its buffer grows first, and the
// groups binding it are built again before the first pass.
void upload_step(FrameRecord& f, const FrameU& frame) {
  CineResources& resources = f.resources;
  CineState& state = f.state;
  prep::CineScene& scene = f.scene;
  const gpu::Device& device = f.device;
  const gpu::Queue& queue = f.queue;
  made(queue.write_buffer(resources.frame, 0, std::as_bytes(std::span(&frame, 1))), "cine frame");
  bool regroup = upload(resources.elems, device, queue, 0, bytes_of(std::span<const ElemU>(state.elems)));
  if (!state.emits.empty()) {
    regroup |= upload(resources.emits, device, queue, 0, bytes_of(std::span<const EmitU>(state.emits)));
  }
  if (!scene.point_pool.empty()) {
    regroup |= upload(resources.pool, device, queue, 0, std::as_bytes(std::span(scene.point_pool)));
  }
  // The wire list is a vertex buffer, bound at draw time: no group reads it.
  if (!scene.wire_list.empty()) {
    upload(resources.wire, device, queue, 0, bytes_of(std::span<const wire::WireInst>(scene.wire_list)));
  }
  elements::frame_element_instances(scene, f.music, state.elems, {frame.eye[0], frame.eye[1], frame.eye[2]},
                                    state.model_instances, state.model_item_rows, &state.piece_rows);
  if (*f.swarm) append_swarm_instances(state.swarm, (*f.swarm)->parts, state.model_instances);
  if (!state.model_instances.empty()) {
    upload(resources.model_instances, device, queue, 0,
           bytes_of(std::span<const world::GInst>(state.model_instances)));
  }
  // The world instances stay as they were built: they go up with the scene's
  // first frame, and again only into a buffer made anew; the tunnel rings and
  // world rows below are written over their slots every frame.
  const auto placed = bytes_of(std::span<const world::GInst>(scene.world_instances));
  if (!placed.empty()) {
    const bool anew = made(ensure_buffer_capacity(resources.instances, device, placed.size()));
    if (anew || !scene.world_instances_sent) {
      made(queue.write_buffer(resources.instances.buffer, 0, placed), resources.instances.label);
      scene.world_instances_sent = true;
    }
  }
  std::vector<world::GInst> rings;
  for (std::size_t item = 0; item < scene.tunnel_items.size(); ++item) {
    const std::uint32_t first = prep::tunnel_ring_instances(scene, f.music, item, rings);
    upload(resources.instances, device, queue, std::uint64_t{first} * sizeof(world::GInst),
           bytes_of(std::span<const world::GInst>(rings)));
  }
  for (const worlds::WorldRowInstances& rows : worlds::world_row_instances(scene, f.music)) {
    upload(resources.instances, device, queue, rows.first * sizeof(world::GInst),
           bytes_of(std::span<const world::GInst>(rows.rows)));
  }
  if (regroup) state.view.groups.reset();
  // The scene's baked environment lights the specular terms and the floor's reflections.
  const std::optional<lighting::EnvTexture>& environment = state.visuals.environment;
  made(state.view.ensure_groups(device, f.set, {&resources, environment ? &environment->view : nullptr}));
}

// 18, 19: the pass timer's frame and the skinning; each posed character's
// draws then read its own vertices.
void skin_step(FrameRecord& f, const FrameU& frame, std::span<const std::optional<models::MeshGpu>> models) {
  if (f.timer) f.timer->begin_frame();
  std::optional<gpu::PassTimestampWrites> skin_timing;
  if (f.timer) {
    if (const auto writes = f.timer->pass_writes(static_cast<std::uint32_t>(TimingSlot::Skin)))
      skin_timing = writes->both();
  }
  f.state.skins.camera = {frame.eye[0], frame.eye[1], frame.eye[2]};
  fill_skin_slots(f.scene);
  const std::vector<anim::PosedVertices> posed =
      made(encode_skinning(f.encoder, f.device, f.queue, f.set, f.scene, models, f.music, f.state.skins, skin_timing));
  for (const anim::PosedVertices& character : posed) {
    for (std::size_t d = 0; d < f.items.size() && d < f.scene.model_draws.size(); ++d) {
      if (f.scene.model_draws[d].item == character.item) f.items[d].vertices = character.vertices;
    }
  }
}

// 20: what decides the passes; a drawn inner light's uniform and targets
// are made ready here, as only frames that draw it need them.
void decide_passes(FrameRecord& f, const FrameU& frame) {
  CineState& state = f.state;
  const prep::CineScene& scene = f.scene;
  PassConditions& c = f.conditions;
  c.shadow_light = casts_shadow(scene);
  c.wire_glow = state.wire_glow;
  c.wires = {scene.wire_ranges[0], scene.wire_ranges[1], base::saturate_cast<std::uint32_t>(scene.wire_list.size())};
  c.cut_front_off = state.cut_front_off;
  c.model_draws = !f.items.empty();
  c.model_groups = c.model_draws && state.view.model_groups.size() == f.items.size();
  for (const elements::Particles& p : scene.particle_systems) c.particles += p.count;
  c.text_layer = f.text != nullptr && f.text->particles().updated;
  c.dancers = f.dancers != nullptr && dancers::brings_dancers(state.world_name);
  c.aperture = frame.pc[1];
  c.motion_blur = frame.pc[0];
  c.inner_light = f.inner && f.inner->on();
  if (c.inner_light) {
    c.dust = f.inner->dust;
    c.dust_gain = f.inner->dust_gain;
    made(f.queue.write_buffer(state.visuals.inner->uniform, 0, std::as_bytes(std::span(&f.inner->record, 1))),
         "inner light");
    made(state.view.ensure_inner_targets(f.device, f.set, inner_light_size(f.inner->record.s[0], f.inner->record.s[1]),
                                         {&state.visuals.inner->uniform, &state.visuals.inner->blank.view}));
  }
  c.history = state.history;
  c.shaft = state.shaft;
  c.bloom_levels = state.view.targets->bloom.size();
  // Wherever the plan puts the effects they find the frame in image 0 or
  // outside the ping-pong pair (after the antialiasing or the motion blur
  // into 0), so when they draw they leave it in image 0.
  if (vfx::vfx_draws(state.visuals.vfx)) c.vfx_result = 0;
}

// 21 to 25: the planned passes in order, each CPU span lapped as the passes move on.
void encode_passes(FrameRecord& f) {
  const PassPlan plan = plan_passes(f.conditions);
  std::string_view stage;
  for (const PlannedPass& pass : plan.passes) {
    const PassEntry& entry = entry_of(pass.id);
    if (entry.cpu_span != stage && !stage.empty()) perf::lap(stage);
    stage = entry.cpu_span;
    entry.encode(f, pass);
    follow_current(f, pass);
  }
  if (f.timer) f.timer->resolve_timestamps(f.encoder);
}

// 26: the history flips, the shafts with a drawn inner light, and the
// camera is kept for the next frame.
void keep_history(FrameRecord& f, const prep::FramePrep& prepared) {
  f.state.history ^= 1u;
  if (f.conditions.inner_light) f.state.shaft ^= 1u;
  f.state.view.previous_camera = prepared.vp_nj;
}

}  // namespace

std::expected<void, std::string> visuals_frame(const CineFrame& in) {
  return detail::guarded([&] {
    CineState& state = *in.view.resources.state;
    FrameRecord f{in.set,   in.view.resources, state,   in.view.scene, in.device, in.queue, in.encoder,
                  in.music, in.output,         in.text, in.timer};
    f.dancers = in.dancers;
    const InternalSize size = fit_targets(f, in);
    const Clock::time_point now = step_clock(state, in.view.clock);
    drive_step(f, in.colours, now, size);
    prep::FramePrep prepared = camera_step(f, size);
    f.view_forward = {prepared.frame.fwd[0], prepared.frame.fwd[1], prepared.frame.fwd[2]};
    const std::optional<swarm::SwarmContext> swarm = scene_step(f, in.carry, prepared.frame, size);
    f.swarm = &swarm;
    perf::lap("scene");
    upload_step(f, prepared.frame);
    perf::lap("upload");
    // 16: the model material groups, built once over the targets.
    build_models(f, in.models);
    ensure_model_groups(f, in.models);
    perf::lap("groups");
    skin_step(f, prepared.frame, in.models);
    perf::lap("skin");
    decide_passes(f, prepared.frame);
    encode_passes(f);
    keep_history(f, prepared);
  });
}

}  // namespace render::cine
