// The encode functions of the cinematic passes: each records one planned
// pass with the pipeline, targets and groups its table entry declares.
#include <functional>

#include "render/detail/cine/eye_draws.hpp"
#include "render/detail/cine/frame_record.hpp"
#include "render/detail/cine/frame_swarm.hpp"
#include "render/detail/cine/pass_table.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/vfx/frame.hpp"
#include "render/detail/cine/vfx/passes.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

using detail::made;

// Each load other than Transparent gives opaque black, Load::Load included: begin passes this
// colour for such an attachment too, but its load operation keeps the old contents, so the colour
// has no effect there.
gpu::Color clear_colour(Load load) {
  return load == Load::Transparent ? gpu::Color{0, 0, 0, 0} : gpu::Color{0, 0, 0, 1};
}

// Empty when the frame has no timer, the pass has no slot, or the timer hands out no writes for
// the slot. The begin and end indices are set by separate flags, so a slot can open in one pass
// and close in a later one.
std::optional<gpu::PassTimestampWrites> timing_of(FrameRecord& f, const PlannedPass& pass) {
  if (!f.timer || !pass.timing) return std::nullopt;
  const auto writes = f.timer->pass_writes(static_cast<std::uint32_t>(*pass.timing));
  if (!writes) return std::nullopt;
  gpu::PassTimestampWrites out{writes->query_set, std::nullopt, std::nullopt};
  if (pass.timing_begin) out.beginning_of_pass_write_index = writes->begin_index;
  if (pass.timing_end) out.end_of_pass_write_index = writes->end_index;
  return out;
}

// Returns a reference into the view's targets, because begin stores its address in the pass
// descriptor. The index matters for the images, the bloom levels and the inner shafts. The two
// inner targets dereference view.inner, so a pass that names them needs it set.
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
    // The output belongs to no target set: it leaves the switch and takes the frame's own output
    // view.
    case Target::Output: break;
  }
  return f.output;
}

// Opens the pass on the frame's encoder; the caller must end it before recording other work there.
// Colour is stored when the pass ends, so a later pass can load it.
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
    // 1.0 is the far end of the depth range, so after a clear the first surface nearer than that
    // passes a Less or LessEqual test.
    depth.depth_clear_value = 1.0f;
    desc.depth_attachment = depth;
  }
  return f.encoder.begin_render_pass(desc);
}

// The group `group` names for this frame and pass.
const gpu::BindGroup& group_of(const FrameRecord& f, Group group, const PlannedPass& pass) {
  const CineGroups& g = *f.state.view.groups;
  // Masked to 0 or 1 to index a pair of shaft groups: a value of 5 picks 1, and 6 picks 0. The
  // history index below is masked the same way.
  const std::uint32_t shaft = f.conditions.shaft & 1u;
  switch (group) {
    case Group::Frame: return g.frame;
    case Group::Particles: return g.particles;
    case Group::SceneIo: return g.scene_io;
    case Group::ShadowlessIo: return g.shadowless_io;
    case Group::Compose: return g.compose;
    case Group::Fog: return g.fog;
    case Group::FogB: return g.fog_b;
    case Group::Glow: return g.glow;
    case Group::GlowB: return g.glow_b;
    case Group::TaaHistory: return g.taa[f.conditions.history & 1u];
    // Read when the pass is recorded: vfx can change f.current, so the same entry may bind one
    // image before it and another after.
    case Group::CurrentImage: return g.image[f.current];
    // The level before this one: a pass at level 3 binds bloom[2]. A pass that declares this group
    // needs a level of at least 1.
    case Group::BloomAbove: return g.bloom[pass.level - 1];
    case Group::BloomLevel: return g.bloom[pass.level];
    case Group::TonemapCurrent: return g.tonemap[f.current];
    case Group::InnerOpen: return f.state.view.inner->groups.open;
    case Group::InnerShaft: return f.state.view.inner->groups.shaft[shaft];
    case Group::InnerComposite: break;
  }
  // The composite reads the frame's current image; the dust is drawn onto the composite.
  return f.state.view.inner->groups.composite[f.current][shaft];
}

// Binds every group the pass's entry declares.
template <typename Encoder>
void bind_groups(Encoder& encoder, const FrameRecord& f, const PassEntry& entry, const PlannedPass& pass) {
  // The position in the entry is the bind group index, and an empty position is skipped without
  // shifting the rest: entries at 0 and 2 bind at 0 and 2.
  for (std::uint32_t index = 0; index < entry.groups.size(); ++index) {
    if (entry.groups[index]) encoder.set_bind_group(index, group_of(f, *entry.groups[index], pass));
  }
}

// The pass begun into its targets, with its entry's groups and pipeline set.
gpu::RenderPassEncoder begin_with_groups(FrameRecord& f, const PlannedPass& pass) {
  const PassEntry& entry = entry_of(pass.id);
  auto encoder = begin(f, pass);
  // A pass whose entry names no pipeline must have one set by its encode function before the first
  // draw.
  if (entry.pipeline) encoder.set_pipeline(f.set.pipeline(*entry.pipeline));
  bind_groups(encoder, f, entry, pass);
  return encoder;
}

// Keeps the scene's order. The mesh becomes a plain number that indexes shape_draws, which lets
// world_draws_near_first put kGridLastRowFirst in its place.
std::vector<WorldDraw> world_draws(const prep::CineScene& scene) {
  std::vector<WorldDraw> draws;
  for (const elements::DrawRange& range : scene.draw_ranges) {
    draws.push_back({static_cast<std::uint64_t>(range.mesh), range.first, range.count});
  }
  return draws;
}

bool height_field(core::visuals::WorldKind kind) {
  return kind == core::visuals::WorldKind::Terrain || kind == core::visuals::WorldKind::Ocean;
}

// The world draws of the geometry pass: a height field on the grid is drawn
// near rows first (a mesh's triangles draw in order, so rows drawn far to
// near are each shaded and then covered).
std::vector<WorldDraw> world_draws_near_first(const FrameRecord& f) {
  std::vector<WorldDraw> draws = world_draws(f.scene);
  for (WorldDraw& draw : draws) {
    // The row order is chosen for a whole draw, so a draw of several instances, which may face
    // different ways, keeps its mesh, as does one whose first instance lies outside the list.
    if (draw.mesh != static_cast<std::uint64_t>(elements::MeshKind::Surface) || draw.instance_count != 1 ||
        draw.first_instance >= f.scene.world_instances.size())
      continue;
    const world::GInst& instance = f.scene.world_instances[draw.first_instance];
    // The instance carries its element row as a float in prm[0]. The same row indexes both the
    // worlds and the elements, so it is checked against both before use.
    const auto row = static_cast<std::size_t>(instance.prm[0]);
    if (row >= f.scene.worlds.size() || row >= f.state.elems.size() || !height_field(f.scene.worlds[row].kind))
      continue;
    const frame::math::Mat4 placed{{instance.m0, instance.m1, instance.m2, instance.m3}};
    // The grid's full placement is the instance's own, followed by its element's matrix. Only the
    // mesh number changes; the instance range stays, so the same grid is drawn with its rows in
    // the other order.
    if (grid_last_row_first(f.state.elems[row].m * placed, f.view_forward)) draw.mesh = kGridLastRowFirst;
  }
  return draws;
}

// A filter receives the item's index in f.items and says whether to draw it. An empty one is not
// called, which leaves the choice to the other checks in model_draws.
ModelDrawRequest model_request(const FrameRecord& f, std::function<bool(std::size_t)> filter = {}) {
  return {f.models, f.items, f.scene.draw_classes, f.state.switches, std::move(filter)};
}

void wire_draw(gpu::RenderPassEncoder& encoder, const FrameRecord& f, Pipeline pipeline, std::uint32_t from,
               std::uint32_t to) {
  // Also keeps the subtraction below from wrapping. The range leaves out its end: 4 and 10 draw
  // six wires, instances 4 to 9, with six vertices each.
  if (from >= to) return;
  encoder.set_pipeline(f.set.pipeline(pipeline));
  encoder.set_vertex_buffer(0, f.resources.wire.buffer);
  encoder.draw(6, to - from, 0, from);
}

// The worlds without a mesh, each from its element row and the vertex index.
void draw_world_passes(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  for (const worlds::WorldInstance& world : f.state.worlds.instances) {
    const auto kind = static_cast<std::size_t>(world.kind);
    // The kind indexes world_pipelines, which make_pipelines fills in the order of builtin_worlds;
    // a kind past the end is skipped.
    if (kind >= f.set.world_pipelines.size()) continue;
    encoder.set_pipeline(f.set.world_pipelines[kind]);
    // The row goes in as the first instance, so the instance index tells the shader which element
    // to read.
    encoder.draw(world.verts, 1, 0, world.row);
  }
}

// The eyes of every face whose eye rows the frame wrote, two instances each.
void draw_eyes(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  const std::vector<EyeDraw> eyes = eye_draws(f.scene);
  if (eyes.empty()) return;
  encoder.set_pipeline(f.set.pipeline(Pipeline::Eyes));
  for (const EyeDraw& eye : eyes) {
    // An eye whose draw has no group of its own takes scene_io, which fits the same slot, so it
    // does not inherit the group of the eye before it.
    const bool own = eye.draw && *eye.draw < f.state.view.model_groups.size();
    encoder.set_bind_group(1, own ? f.state.view.model_groups[*eye.draw] : f.state.view.groups->scene_io);
    // The first row is the first instance: a face whose rows start at 6 gets instance indices 6
    // and 7.
    encoder.draw(kEyeVertices, 2, 0, eye.first_row);
  }
}

// The eyes swarm: the face's crop once per pair in each part's material,
// then every pair's eyes in the material of the face's first part.
void draw_swarm(gpu::RenderPassEncoder& encoder, const FrameRecord& f) {
  const std::optional<models::eyes_swarm::Crop>& crop = f.state.visuals.swarm.crop;
  if (!crop) return;
  // Zero when either the pointer or what it points to is empty.
  const std::size_t parts = f.swarm && *f.swarm ? (*f.swarm)->parts.size() : 0;
  const std::optional<SwarmDraws> draws = swarm_draws(f.state.swarm, crop->ranges, parts, f.scene.model_draws);
  if (!draws) return;
  // The declared return type makes this a reference; with a deduced one the lambda would return a
  // copy of the group.
  const auto group = [&](std::optional<std::size_t> draw) -> const gpu::BindGroup& {
    const bool own = draw && *draw < f.state.view.model_groups.size();
    return own ? f.state.view.model_groups[*draw] : f.state.view.groups->scene_io;
  };
  encoder.set_pipeline(f.set.pipeline(Pipeline::GeomModel));
  // The three slots follow model_vertex_layout: vertices, instances, effects. The instances come
  // from the buffer the other models use, so each part's first_instance must point at the swarm's
  // own rows in it.
  encoder.set_vertex_buffer(0, crop->vertices);
  encoder.set_vertex_buffer(1, f.resources.model_instances.buffer);
  encoder.set_vertex_buffer(2, crop->effects);
  encoder.set_index_buffer(crop->indices, gpu::IndexFormat::Uint32);
  for (const SwarmPartDraw& part : draws->parts) {
    encoder.set_bind_group(1, group(part.group));
    const IndexedDraw& d = part.draw;
    encoder.draw_indexed(d.index_count, d.instance_count, d.first_index, d.base_vertex, d.first_instance);
  }
  // Slot 1 still holds the group of the last part drawn, so the eyes' group is bound again along
  // with their pipeline.
  encoder.set_pipeline(f.set.pipeline(Pipeline::Eyes));
  encoder.set_bind_group(1, group(draws->eyes_group));
  encoder.draw(kEyeVertices, draws->eye_instances, 0, draws->first_eye_row);
}

// A sparks system uploaded this frame: a strip of four vertices per spark, over its own group.
void draw_sparks(gpu::RenderPassEncoder& encoder, const classic::MorphParticles& sparks) {
  // Replaces the pipeline, group 0 and vertex slot 0 of the open pass, so a draw that follows must
  // bind its own again. In geometry nothing but another sparks system comes after it.
  encoder.set_pipeline(sparks.pipeline);
  encoder.set_bind_group(0, sparks.bind_group);
  encoder.set_vertex_buffer(0, sparks.points);
  encoder.draw(4, sparks.point_count);
}

}  // namespace

namespace encode {

// Three vertices and no vertex buffer: the entry's vertex program has to place one triangle over
// the target from the vertex index alone.
void full_screen(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin_with_groups(f, pass);
  encoder.draw(3, 1);
  encoder.end();
}

void shadow(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin_with_groups(f, pass);
  draw_world_meshes(encoder, f.set, f.resources.instances.buffer, world_draws(f.scene));
  if (!f.items.empty()) {
    // Models have a different vertex layout from the world meshes drawn before them, and
    // draw_models sets no pipeline, so theirs must be set here. The empty group list leaves group
    // 1 as it was.
    encoder.set_pipeline(f.set.pipeline(Pipeline::ShadowModel));
    draw_models(encoder, model_request(f), f.resources.model_instances.buffer, f.set.no_fx, {});
  }
  encoder.end();
}

// Without a glow the pass only clears its target.
void wire_glow(FrameRecord& f, const PlannedPass& pass) {
  // Uses begin rather than begin_with_groups because wire_draw sets the pipeline itself, and only
  // when there are wires to draw.
  auto encoder = begin(f, pass);
  bind_groups(encoder, f, entry_of(pass.id), pass);
  const PassConditions& c = f.conditions;
  if (glow_drawn(c)) wire_draw(encoder, f, *entry_of(pass.id).pipeline, 0, c.wires.n);
  encoder.end();
}

// Only the front layers, whose depth the coverage pass reads; the geometry
// pass leaves them out.
void cut_front(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin_with_groups(f, pass);
  const auto front = [&f](std::size_t i) { return prep::front_class_filter(f.scene, i); };
  draw_models(encoder, model_request(f, front), f.resources.model_instances.buffer, f.set.no_fx,
              f.state.view.model_groups);
  // The pass has to end first: coverage_pass copies the depth written here and then opens a pass
  // of its own on the same encoder.
  encoder.end();
  // Read by the back filter in geometry, so this pass must be recorded before that one for the
  // front layers to be left out there.
  f.cut_front = true;
  const CineTargets& t = *f.state.view.targets;
  made(coverage_pass(f.state.view.coverage, f.device, f.encoder, t.depth.texture, t.width, t.height));
}

void geometry(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin_with_groups(f, pass);
  const CineGroups& g = *f.state.view.groups;
  const PassConditions& c = f.conditions;
  draw_world_meshes(encoder, f.set, f.resources.instances.buffer, world_draws_near_first(f));
  draw_world_passes(encoder, f);
  // When the wires are late, the ordinary ones are left to wire_late and this pass draws at most
  // the bursts.
  const bool late = wires_late(c);
  if (c.model_draws && c.model_groups) {
    encoder.set_pipeline(f.set.pipeline(Pipeline::GeomModel));
    const auto back = [&f](std::size_t i) { return prep::back_class_filter(f.scene, f.cut_front, i); };
    draw_models(encoder, model_request(f, back), f.resources.model_instances.buffer, f.set.no_fx,
                f.state.view.model_groups);
    draw_eyes(encoder, f);
    draw_swarm(encoder, f);
    // The model, eye and swarm draws can leave a model's group in slot 1, so the scene's is put
    // back for the draws that follow.
    encoder.set_bind_group(1, g.scene_io);
    if (!late) wire_draw(encoder, f, f.scene.wire_depth ? Pipeline::Wire : Pipeline::WireXray, 0, c.wires.a);
  }
  if (f.text && f.state.switches.class2 && f.text->has_pipelines()) f.text->draw_text_geometry(encoder);
  encoder.set_pipeline(f.set.pipeline(Pipeline::Sky));
  encoder.draw(3, 1);
  // The wires form three runs that end at a, b and n. With 4, 10 and 12, instances 0 to 3 are
  // drawn before the sky, 4 to 9 after it, and 10 and 11 as bursts. When late, wire_late draws 0
  // to 9 in one run instead.
  if (c.model_groups && c.wires.a < c.wires.n) {
    if (!late) wire_draw(encoder, f, Pipeline::Wire, c.wires.a, c.wires.b);
    wire_draw(encoder, f, Pipeline::WireBurst, c.wires.b, c.wires.n);
  }
  if (f.state.grid_row) {
    encoder.set_pipeline(f.set.pipeline(Pipeline::BgGrid));
    encoder.draw(27648, 1, 0, *f.state.grid_row);
  }
  if (f.sparks.first) draw_sparks(encoder, *f.state.visuals.travel_sparks);
  if (f.sparks.second && f.state.switches.class2) draw_sparks(encoder, f.state.second_sparks->system);
  encoder.end();
}

void splat(FrameRecord& f, const PlannedPass& pass) {
  // The label and timing that begin sets for a render pass are given directly here, since this is
  // a compute pass. Its pipeline is set.splat rather than one named by the table entry.
  auto compute = f.encoder.begin_compute_pass({std::string(pass.label), timing_of(f, pass)});
  compute.set_pipeline(f.set.splat);
  bind_groups(compute, f, entry_of(pass.id), pass);
  const auto groups = splat_workgroups(f.conditions.particles);
  compute.dispatch_workgroups(groups[0], groups[1], groups[2]);
  compute.end();
}

void text_particles(FrameRecord& f, const PlannedPass& pass) {
  const PassEntry& entry = entry_of(pass.id);
  // The entry must declare groups at 0 and 1, which are dereferenced here. The dispatch records
  // nothing when the particles are empty or were not updated.
  dispatch_text_particles(f.encoder, f.text->particles(), group_of(f, *entry.groups[0], pass),
                          group_of(f, *entry.groups[1], pass));
}

// The dancers' light, in the lead and accent colours of the scene's palette
// (its second and third, white where it is shorter).
void dancers(FrameRecord& f, const PlannedPass& pass) {
  const PassEntry& entry = entry_of(pass.id);
  const auto colour = [&](std::size_t i) {
    // A palette of two colours gives its second as the lead and white as the accent.
    return i < f.scene.palette.size() ? f.scene.palette[i] : std::array{1.0f, 1.0f, 1.0f};
  };
  made(upload_dancers(*f.dancers, f.queue, colour(1), colour(2)));
  dispatch_dancers(*f.dancers, f.encoder, group_of(f, *entry.groups[0], pass), group_of(f, *entry.groups[1], pass));
}

// The face-scene effects over the current image.
void vfx(FrameRecord& f, const PlannedPass& pass) {
  const CineTargets& t = *f.state.view.targets;
  const vfx::VfxTargets targets{{&t.image(0), &t.image(1), &t.image(2), &t.image(3)}, &t.linear_depth.view,
                                &t.vfx_depth.view};
  // The slot is taken only when the passes write it: a slot marked and left
  // unwritten would be read back as that frame's time.
  const auto timing = vfx::vfx_draws(f.state.visuals.vfx) ? timing_of(f, pass) : std::nullopt;
  // The returned index becomes the current image, so passes recorded later read the result of the
  // effects. An index saved before this call may name the wrong image afterwards.
  f.current = made(vfx::encode_vfx_passes(f.set, f.state.visuals.vfx, f.device, f.queue, f.encoder, targets, timing,
                                          f.current));
}

void wire_late(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin(f, pass);
  bind_groups(encoder, f, entry_of(pass.id), pass);
  // Covers both runs that geometry leaves out when the wires are late, 0 to a and a to b; the
  // bursts from b on are not drawn here.
  wire_draw(encoder, f, f.scene.wire_depth ? Pipeline::WireLate : Pipeline::WireLateXray, 0, f.conditions.wires.b);
  encoder.end();
}

// The inner light's open mask, drawn from the models.
void inner_open(FrameRecord& f, const PlannedPass& pass) {
  // No filter is passed, so front and back layers both go into the mask, though the class switches
  // still apply.
  auto encoder = begin_with_groups(f, pass);
  draw_models(encoder, model_request(f), f.resources.model_instances.buffer, f.set.no_fx, {});
  encoder.end();
}

// The inner light's dust motes over its composite.
void inner_dust(FrameRecord& f, const PlannedPass& pass) {
  auto encoder = begin_with_groups(f, pass);
  // The pass is begun and ended even without motes, so its attachments are still loaded or cleared
  // as planned. Each mote is one instance of six vertices.
  if (f.inner->dust > 0 && f.inner->dust_gain > 0.0f) encoder.draw(6, f.inner->dust);
  encoder.end();
}

}  // namespace encode
}  // namespace render::cine
