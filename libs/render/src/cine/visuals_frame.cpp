// One cinematic frame of one view: the steps in their fixed order, then the
// passes `plan_passes` lists, each recorded with its pipeline and groups.
#include "render/detail/cine/visuals_frame.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "render/detail/cine/elements/frame_instances.hpp"
#include "render/detail/cine/eye_draws.hpp"
#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/cine/frame_steps.hpp"
#include "render/detail/cine/frame_swarm.hpp"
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

gpu::Color clear_colour(Load load) {
  return load == Load::Transparent ? gpu::Color{0, 0, 0, 0} : gpu::Color{0, 0, 0, 1};
}

// Everything the passes of one frame read, gathered by the steps.
struct FrameRecord {
  const CinePipelines& set;
  CineResources& resources;
  CineState& state;
  prep::CineScene& scene;
  const gpu::Device& device;
  const gpu::Queue& queue;
  gpu::CommandEncoder& encoder;
  const core::features::MusicFrame& music;
  const gpu::TextureView& output;
  const text::TextLayer* text;
  gpu::PassTimer* timer;
  std::vector<CineModel> models;
  std::vector<ModelItem> items;
  PassConditions conditions;
  std::uint32_t current = 0;
  dancers::Dancers* dancers = nullptr;
  const std::optional<swarm::SwarmContext>* swarm = nullptr;  // the face view the swarm copied
  bool cut_front = false;  // the cut-front pass drew the front layers
  std::optional<InnerLightFrame> inner;
  SparksDrawn sparks;
};

std::optional<gpu::PassTimestampWrites> timing_of(FrameRecord& f, const PlannedPass& pass) {
  if (!f.timer || !pass.timing) return std::nullopt;
  const auto writes = f.timer->pass_writes(static_cast<std::uint32_t>(*pass.timing));
  if (!writes) return std::nullopt;
  gpu::PassTimestampWrites out{writes->query_set, std::nullopt, std::nullopt};
  if (pass.timing_begin) out.beginning_of_pass_write_index = writes->begin_index;
  if (pass.timing_end) out.end_of_pass_write_index = writes->end_index;
  return out;
}

const gpu::TextureView& view_of(const FrameRecord& f, const PlannedAttachment& a) {
  const CineTargets& t = *f.state.view.targets;
  switch (a.target) {
    case Target::Image: return t.image(a.index);
    case Target::Bloom: return t.bloom[a.index].view;
    case Target::Glow: return t.glow.view;
    case Target::GlowB: return t.glow_b.view;
    case Target::Fog: return t.fog.view;
    case Target::FogB: return t.fog_b.view;
    case Target::LinearDepth: return t.linear_depth.view;
    case Target::VfxDepth: return t.vfx_depth.view;
    case Target::Depth: return t.depth.view;
    case Target::Shadow: return t.shadow.view;
    case Target::InnerOpen: return f.state.view.inner->targets.open.view;
    case Target::InnerShaft: return f.state.view.inner->targets.shaft[a.index].view;
    case Target::Output: break;
  }
  return f.output;
}

gpu::RenderPassEncoder begin(FrameRecord& f, const PlannedPass& pass) {
  gpu::RenderPassDescriptor desc{std::string(pass.label), {}, std::nullopt, timing_of(f, pass)};
  for (const PlannedAttachment& a : pass.colour) {
    desc.color_attachments.push_back({&view_of(f, a), nullptr,
                                      a.load == Load::Load ? gpu::LoadOp::Load : gpu::LoadOp::Clear,
                                      gpu::StoreOp::Store, clear_colour(a.load)});
  }
  if (pass.depth) {
    gpu::RenderPassDepthAttachment depth{&view_of(f, *pass.depth)};
    depth.depth_load_op = pass.depth->load == Load::Load ? gpu::LoadOp::Load : gpu::LoadOp::Clear;
    depth.depth_clear_value = 1.0f;
    desc.depth_attachment = depth;
  }
  return f.encoder.begin_render_pass(desc);
}

void full_screen(FrameRecord& f, const PlannedPass& pass, std::string_view pipeline, const gpu::BindGroup& io) {
  auto encoder = begin(f, pass);
  encoder.set_pipeline(f.set.pipeline(pipeline));
  encoder.set_bind_group(0, f.state.view.groups->frame);
  encoder.set_bind_group(1, io);
  encoder.draw(3, 1);
  encoder.end();
}

std::vector<WorldDraw> world_draws(const prep::CineScene& scene) {
  std::vector<WorldDraw> draws;
  for (const elements::DrawRange& range : scene.draw_ranges) {
    draws.push_back({static_cast<std::uint64_t>(range.mesh), range.first, range.count});
  }
  return draws;
}

ModelDrawRequest model_request(const FrameRecord& f, std::function<bool(std::size_t)> filter = {}) {
  return {f.models, f.items, f.scene.draw_classes, f.state.switches, std::move(filter)};
}

void shadow_pass(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin(f, pass);
  const CineGroups& g = *f.state.view.groups;
  encoder.set_pipeline(f.set.pipeline("cine shadow"));
  encoder.set_bind_group(0, g.frame);
  encoder.set_bind_group(1, g.shadowless_io);
  draw_world_meshes(encoder, f.set, f.resources.instances.buffer, world_draws(f.scene));
  if (!f.items.empty()) {
    encoder.set_pipeline(f.set.pipeline("cine shadow model"));
    draw_models(encoder, model_request(f), f.resources.model_instances.buffer, f.set.no_fx, {});
  }
  encoder.end();
}

void wire_draw(gpu::RenderPassEncoder& encoder, const FrameRecord& f, std::string_view pipeline, std::uint32_t from,
               std::uint32_t to) {
  if (from >= to) return;
  encoder.set_pipeline(f.set.pipeline(pipeline));
  encoder.set_vertex_buffer(0, f.resources.wire.buffer);
  encoder.draw(6, to - from, 0, from);
}

// The worlds without a mesh, each from its element row and the vertex index.
void draw_world_passes(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  for (const worlds::WorldInstance& world : f.state.worlds.instances) {
    const auto kind = static_cast<std::size_t>(world.kind);
    if (kind >= f.set.world_pipelines.size()) continue;
    encoder.set_pipeline(f.set.world_pipelines[kind]);
    encoder.draw(world.verts, 1, 0, world.row);
  }
}

// The eyes of every face whose eye rows the frame wrote, two instances each.
void draw_eyes(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  const std::vector<EyeDraw> eyes = eye_draws(f.scene);
  if (eyes.empty()) return;
  encoder.set_pipeline(f.set.pipeline("cine eyes"));
  for (const EyeDraw& eye : eyes) {
    const bool own = eye.draw && *eye.draw < f.state.view.model_groups.size();
    encoder.set_bind_group(1, own ? f.state.view.model_groups[*eye.draw] : f.state.view.groups->scene_io);
    encoder.draw(kEyeVertices, 2, 0, eye.first_row);
  }
}

// The eyes swarm: the face's crop once per pair in each part's material,
// then every pair's eyes in the material of the face's first part.
void draw_swarm(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  const std::optional<models::eyes_swarm::Crop>& crop = f.state.visuals.swarm.crop;
  if (!crop) return;
  const std::size_t parts = f.swarm && *f.swarm ? (*f.swarm)->parts.size() : 0;
  const std::optional<SwarmDraws> draws = swarm_draws(f.state.swarm, crop->ranges, parts, f.scene.model_draws);
  if (!draws) return;
  const auto group = [&](std::optional<std::size_t> draw) -> const gpu::BindGroup& {
    const bool own = draw && *draw < f.state.view.model_groups.size();
    return own ? f.state.view.model_groups[*draw] : f.state.view.groups->scene_io;
  };
  encoder.set_pipeline(f.set.pipeline("cine geom model"));
  encoder.set_vertex_buffer(0, crop->vertices);
  encoder.set_vertex_buffer(1, f.resources.model_instances.buffer);
  encoder.set_vertex_buffer(2, crop->effects);
  encoder.set_index_buffer(crop->indices, gpu::IndexFormat::Uint32);
  for (const SwarmPartDraw& part : draws->parts) {
    encoder.set_bind_group(1, group(part.group));
    const IndexedDraw& d = part.draw;
    encoder.draw_indexed(d.index_count, d.instance_count, d.first_index, d.base_vertex, d.first_instance);
  }
  encoder.set_pipeline(f.set.pipeline("cine eyes"));
  encoder.set_bind_group(1, group(draws->eyes_group));
  encoder.draw(kEyeVertices, draws->eye_instances, 0, draws->first_eye_row);
}

// A sparks system uploaded this frame: a strip of four vertices per spark, over its own group.
void draw_sparks(gpu::RenderPassEncoder& encoder, const classic::MorphParticles& sparks) {
  encoder.set_pipeline(sparks.pipeline);
  encoder.set_bind_group(0, sparks.bind_group);
  encoder.set_vertex_buffer(0, sparks.points);
  encoder.draw(4, sparks.point_count);
}

void geometry_pass(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin(f, pass);
  const CineGroups& g = *f.state.view.groups;
  const PassConditions& c = f.conditions;
  encoder.set_pipeline(f.set.pipeline("cine geom"));
  encoder.set_bind_group(0, g.frame);
  encoder.set_bind_group(1, g.scene_io);
  draw_world_meshes(encoder, f.set, f.resources.instances.buffer, world_draws(f.scene));
  draw_world_passes(encoder, f);
  const bool late = wires_late(c);
  if (c.model_draws && c.model_groups) {
    encoder.set_pipeline(f.set.pipeline("cine geom model"));
    const auto back = [&f](std::size_t i) { return prep::back_class_filter(f.scene, f.cut_front, i); };
    draw_models(encoder, model_request(f, back), f.resources.model_instances.buffer, f.set.no_fx,
                f.state.view.model_groups);
    draw_eyes(encoder, f);
    draw_swarm(encoder, f);
    encoder.set_bind_group(1, g.scene_io);
    if (!late) wire_draw(encoder, f, f.scene.wire_depth ? "cine wire" : "cine wire xray", 0, c.wires.a);
  }
  if (f.text && f.state.switches.class2 && f.text->has_pipelines()) f.text->draw_text_geometry(encoder);
  encoder.set_pipeline(f.set.pipeline("cine sky"));
  encoder.draw(3, 1);
  if (c.model_groups && c.wires.a < c.wires.n) {
    if (!late) wire_draw(encoder, f, "cine wire", c.wires.a, c.wires.b);
    wire_draw(encoder, f, "cine wire burst", c.wires.b, c.wires.n);
  }
  if (f.state.grid_row) {
    encoder.set_pipeline(f.set.pipeline("cine bg grid"));
    encoder.draw(27648, 1, 0, *f.state.grid_row);
  }
  if (f.sparks.first) draw_sparks(encoder, *f.state.visuals.travel_sparks);
  if (f.sparks.second && f.state.switches.class2) draw_sparks(encoder, f.state.second_sparks->system);
  encoder.end();
}

void splat_pass(FrameRecord& f, const PlannedPass& pass) {
  auto compute = f.encoder.begin_compute_pass({std::string(pass.label), timing_of(f, pass)});
  compute.set_pipeline(f.set.splat);
  compute.set_bind_group(0, f.state.view.groups->frame);
  compute.set_bind_group(1, f.state.view.groups->particles);
  const auto groups = splat_workgroups(f.conditions.particles);
  compute.dispatch_workgroups(groups[0], groups[1], groups[2]);
  compute.end();
}

void resolve_pass(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin(f, pass);
  encoder.set_pipeline(f.set.pipeline("cine resolve"));
  encoder.set_bind_group(0, f.state.view.groups->frame);
  encoder.set_bind_group(1, f.state.view.groups->particles);
  encoder.draw(3, 1);
  encoder.end();
}

// The dancers' light, in the lead and accent colours of the scene's palette
// (its second and third, white where it is shorter).
void dancers_pass(FrameRecord& f) {
  const auto colour = [&](std::size_t i) {
    return i < f.scene.palette.size() ? f.scene.palette[i] : std::array{1.0f, 1.0f, 1.0f};
  };
  made(upload_dancers(*f.dancers, f.queue, colour(1), colour(2)));
  dispatch_dancers(*f.dancers, f.encoder, f.state.view.groups->frame, f.state.view.groups->particles);
}

// The inner light's passes: the open mask from the models, the shafts
// gathered toward the centre, the composite onto the frame, the dust motes.
void inner_pass(FrameRecord& f, const PlannedPass& pass) {
  const CineGroups& g = *f.state.view.groups;
  const InnerGroups& inner = f.state.view.inner->groups;
  const std::uint32_t shaft = f.conditions.shaft & 1u;
  auto encoder = begin(f, pass);
  encoder.set_bind_group(0, g.frame);
  encoder.set_bind_group(1, g.shadowless_io);
  switch (pass.id) {
    case PassId::InnerOpen:
      encoder.set_pipeline(f.set.pipeline("inner open"));
      encoder.set_bind_group(2, inner.open);
      draw_models(encoder, model_request(f), f.resources.model_instances.buffer, f.set.no_fx, {});
      break;
    case PassId::InnerShaft:
      encoder.set_pipeline(f.set.pipeline("inner shaft"));
      encoder.set_bind_group(2, inner.shaft[shaft]);
      encoder.draw(3, 1);
      break;
    case PassId::InnerComp:
    case PassId::InnerDust: {
      // The composite reads the frame's current image; the dust is drawn onto the composite.
      encoder.set_bind_group(2, inner.composite[f.current][shaft]);
      const bool comp = pass.id == PassId::InnerComp;
      encoder.set_pipeline(f.set.pipeline(comp ? "inner comp" : "inner dust"));
      if (comp) {
        encoder.draw(3, 1);
      } else if (f.inner->dust > 0 && f.inner->dust_gain > 0.0f) {
        encoder.draw(6, f.inner->dust);
      }
      break;
    }
    default: break;
  }
  encoder.end();
}

// Passes 17 and 20a: the face-scene effects over the current image.
void vfx_passes(FrameRecord& f, const PlannedPass& pass) {
  const CineTargets& t = *f.state.view.targets;
  const vfx::VfxTargets targets{{&t.image(0), &t.image(1), &t.image(2), &t.image(3)}, &t.linear_depth.view,
                                &t.vfx_depth.view};
  // The slot is taken only when the passes write it: a slot marked and left
  // unwritten would be read back as that frame's time.
  const auto timing = vfx::vfx_draws(f.state.visuals.vfx) ? timing_of(f, pass) : std::nullopt;
  f.current = made(vfx::encode_vfx_passes(f.set, f.state.visuals.vfx, f.device, f.queue, f.encoder, targets, timing,
                                          f.current));
}

void encode_pass(FrameRecord& f, const PlannedPass& pass) {
  const CineGroups& g = *f.state.view.groups;
  const PassConditions& c = f.conditions;
  switch (pass.id) {
    case PassId::Shadow: return shadow_pass(f, pass);
    case PassId::WireGlow: {
      auto encoder = begin(f, pass);
      encoder.set_bind_group(0, g.frame);
      encoder.set_bind_group(1, g.glow_b);
      if (glow_drawn(c)) wire_draw(encoder, f, "cine wire glow", 0, c.wires.n);
      encoder.end();
      return;
    }
    case PassId::GlowBlurH: return full_screen(f, pass, "cine glow h", g.glow);
    case PassId::GlowBlurV: return full_screen(f, pass, "cine glow v", g.glow_b);
    case PassId::CutFront: {
      auto encoder = begin(f, pass);
      encoder.set_pipeline(f.set.pipeline("cine geom model"));
      encoder.set_bind_group(0, g.frame);
      encoder.set_bind_group(1, g.scene_io);
      // Only the front layers, whose depth the coverage pass reads; the
      // geometry pass leaves them out.
      const auto front = [&f](std::size_t i) { return prep::front_class_filter(f.scene, i); };
      draw_models(encoder, model_request(f, front), f.resources.model_instances.buffer, f.set.no_fx,
                  f.state.view.model_groups);
      encoder.end();
      f.cut_front = true;
      const CineTargets& t = *f.state.view.targets;
      made(coverage_pass(f.state.view.coverage, f.device, f.encoder, t.depth.texture, t.width, t.height));
      return;
    }
    case PassId::Geometry: return geometry_pass(f, pass);
    case PassId::Splat: return splat_pass(f, pass);
    case PassId::TextParticles:
      return dispatch_text_particles(f.encoder, f.text->particles(), g.frame, g.particles);
    case PassId::Dancers: return dancers_pass(f);
    case PassId::Resolve: return resolve_pass(f, pass);
    case PassId::Fog: return full_screen(f, pass, "cine fog", g.scene_io);
    case PassId::FogBlurH: return full_screen(f, pass, "cine fog blur h", g.fog);
    case PassId::FogBlurV: return full_screen(f, pass, "cine fog blur v", g.fog_b);
    case PassId::Compose: return full_screen(f, pass, "cine compose", g.compose);
    case PassId::Taa: return full_screen(f, pass, "cine taa", g.taa[c.history & 1u]);
    case PassId::DofSeed: return full_screen(f, pass, "cine dof seed", g.scene_io);
    case PassId::VfxEarly:
    case PassId::VfxLate: return vfx_passes(f, pass);
    case PassId::Dof: return full_screen(f, pass, "cine dof", g.image[f.current]);
    case PassId::WireLate: {
      auto encoder = begin(f, pass);
      encoder.set_bind_group(0, g.frame);
      encoder.set_bind_group(1, g.scene_io);
      wire_draw(encoder, f, f.scene.wire_depth ? "cine wire late" : "cine wire late xray", 0, c.wires.b);
      encoder.end();
      return;
    }
    case PassId::MotionBlur: return full_screen(f, pass, "cine mblur", g.image[f.current]);
    case PassId::InnerOpen:
    case PassId::InnerShaft:
    case PassId::InnerComp:
    case PassId::InnerDust: return inner_pass(f, pass);
    case PassId::Prefilter: return full_screen(f, pass, "cine prefilter", g.image[f.current]);
    case PassId::Down: return full_screen(f, pass, "cine down", g.bloom[pass.level - 1]);
    case PassId::Up: return full_screen(f, pass, "cine up", g.bloom[pass.level]);
    case PassId::Tonemap: return full_screen(f, pass, "cine tonemap", g.tonemap[f.current]);
  }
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

// The CPU span a pass's time counts to; the bloom and tone map to none.
std::string_view span_of(PassId id) {
  if (id <= PassId::GlowBlurV) return "shadow";
  if (id <= PassId::Geometry) return "geom";
  if (id <= PassId::Dancers) return "actors";
  if (id <= PassId::Taa) return "post";
  if (id <= PassId::VfxLate) return "vfx";
  if (id <= PassId::InnerDust) return "inner";
  return {};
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
}

void ensure_model_groups(FrameRecord& f, std::span<const std::optional<models::MeshGpu>> models) {
  if (f.items.empty()) return;
  std::vector<const models::MeshGpu*> loaded;
  for (const auto& mesh : models) loaded.push_back(mesh ? &*mesh : nullptr);
  std::vector<ModelDraw> draws;
  for (const prep::ModelDraw& d : f.scene.model_draws) draws.push_back({d.mesh, d.part, d.part});
  made(f.state.view.ensure_model_groups(f.device, f.set, draws, {loaded, {}, nullptr}));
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
  drive_face_step(state, scene, f.music, colours, now);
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
                                    state.model_instances, state.model_item_rows);
  if (*f.swarm) append_swarm_instances(state.swarm, (*f.swarm)->parts, state.model_instances);
  if (!state.model_instances.empty()) {
    upload(resources.model_instances, device, queue, 0,
           bytes_of(std::span<const world::GInst>(state.model_instances)));
  }
  if (!scene.world_instances.empty()) {
    upload(resources.instances, device, queue, 0, bytes_of(std::span<const world::GInst>(scene.world_instances)));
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
  made(state.view.ensure_groups(device, f.set, {&resources, nullptr}));
}

// 18, 19: the pass timer's frame and the skinning.
void skin_step(FrameRecord& f, const FrameU& frame, std::span<const std::optional<models::MeshGpu>> models) {
  if (f.timer) f.timer->begin_frame();
  std::optional<gpu::PassTimestampWrites> skin_timing;
  if (f.timer) {
    if (const auto writes = f.timer->pass_writes(static_cast<std::uint32_t>(TimingSlot::Skin)))
      skin_timing = writes->both();
  }
  f.state.skins.camera = {frame.eye[0], frame.eye[1], frame.eye[2]};
  made(encode_skinning(f.encoder, f.device, f.queue, f.set, f.scene, models, f.music, f.state.skins, skin_timing));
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
    const std::string_view next = span_of(pass.id);
    if (next != stage && !stage.empty()) perf::lap(stage);
    stage = next;
    encode_pass(f, pass);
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
