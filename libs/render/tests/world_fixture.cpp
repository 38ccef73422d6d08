/*
 * Builds the cameras, element rows and GPU runs that the world tests share. Both GPU paths start
 * from a CineRecords that bind turns into bind groups: probe then dispatches a compute harness
 * over a list of cases and copies the results back, while draw_worlds draws rows into a cleared
 * colour target with depth and reads the colour. Programs and pipelines are kept in function
 * statics, so the first call that needs one pays for it and later calls reuse it, which relies on
 * device_ and the bound layouts staying the same.
 */
#include "world_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "render/detail/side_by_side.hpp"
#include "render_test_shaders/world_probe_march.hpp"
#include "render_test_shaders/world_probe_prism.hpp"
#include "render_test_shaders/world_probe_tunnel.hpp"

namespace render_test {

namespace math = render::frame::math;

CineRecords world_camera(math::Vec3 eye, math::Vec3 forward, std::uint32_t width, std::uint32_t height) {
  CineRecords r;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // A view along y would be parallel to the usual up vector and leave look_to without a sideways
  // axis, so steep views take +z as up.
  const math::Vec3 up = std::abs(forward.y) > 0.99f ? math::Vec3{0.0f, 0.0f, 1.0f} : math::Vec3{0.0f, 1.0f, 0.0f};
  const auto vp = math::perspective(1.0f, w / h, 0.1f, 200.0f) * math::look_to(eye, forward, up);
  // The previous and current matrices are equal, so the camera itself contributes no motion.
  r.frame.vp = r.frame.vp_nj = r.frame.prev_vp = r.frame.shut_vp = vp;
  r.frame.inv_vp = math::inverse(vp);
  r.frame.eye = {eye.x, eye.y, eye.z, 5.0f};
  r.frame.res = {w, h, 1.0f / w, 1.0f / h};
  // The near and far planes and tan(0.5), half of the 1-radian field, repeat the arguments of
  // perspective above and must change with them.
  r.frame.cam = {0.1f, 200.0f, std::tan(0.5f), w / h};
  r.frame.fwd = {forward.x, forward.y, forward.z, 0.0f};
  return r;
}

// With edges 0 and 1, x = 0.25 gives 0.0625 * 2.5 = 0.15625. The edges must differ, since their
// difference is the divisor.
float smooth_step(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A tunnel of hexagons morphing to squares, folded four times, every ring in place.
render::cine::Elem tunnel_row() {
  render::cine::Elem e;
  e.a = {41, 12, 6, 1.5f};
  e.b = {1.4f, 0.6f, 6, 4};
  e.c = {0.3f, 0.6f, 1.3f, 4};
  e.d = {0.15f, 0.1f, 0.3f, 0.5f};
  e.e = {0.2f, 0, 1, 1};
  e.f = {0.2f, 0.8f, 1.0f, 0.02f};
  e.g = {1.0f, 0.4f, 0.8f, 1.2f};
  e.h = {0.3f, 0.3f, 0.5f, 0.5f};
  e.i = {0.2f, -0.1f, 0.7f, 0.6f};
  e.j = {1.6f, 17, 0.25f, 0};
  return e;
}

// The float counts are truncated before multiplying, and a count around below 1 is taken as 1.
// tunnel_row gives 12 * 6 * 12 = 864.
std::uint32_t tunnel_verts(const render::cine::Elem& e) {
  return static_cast<std::uint32_t>(e.a[1]) * std::max(static_cast<std::uint32_t>(e.a[2]), 1u) * 12u;
}

// A field of six shards a slice, free, in place, quiet (no glitch drive).
render::cine::Elem prism_row() {
  render::cine::Elem e;
  e.a = {42, 10, 6, 1.5f};
  e.b = {0.6f, 1.8f, 0.18f, 4};
  e.c = {0.25f, 0, 0.4f, 0.5f};
  e.d = {0, 0, 0, 0.2f};
  e.f = {0.3f, 0.9f, 1.0f, 0.04f};
  e.g = {0.9f, 0.3f, 0.8f, 0.8f};
  e.h = {1.0f, 0.8f, 0.3f, 0.6f};
  e.i = {0.1f, -0.05f, 0.4f, 0.6f};
  e.j = {1.5f, 23, 0.4f, 0};
  e.k = {1, 1, 2.3f, 1.2f};
  e.l = {1.5f, 0.05f, 0, 0};
  e.o = {8, 0.5f, 0.3f, 0.4f};
  e.p = {3, 0, 0, 0};
  return e;
}

// Same scheme as tunnel_verts with 72 vertices a shard: prism_row gives 10 * 6 * 72 = 4320.
std::uint32_t prism_verts(const render::cine::Elem& e) {
  return static_cast<std::uint32_t>(e.a[1]) * std::max(static_cast<std::uint32_t>(e.a[2]), 1u) * 72u;
}

// The tests vary this row by field: k[3] is the blocks along an edge and a[3] their pitch, so the
// cube spans 3 * 0.5 = 1.5 about z = 4; c[0] is the gap and c[1] the rounding.
render::cine::Elem march_row() {
  render::cine::Elem e;
  e.a = {43, 0, 11, 0.5f};
  e.b = {0, 0, 4, 1};
  e.c = {0.12f, 0.2f, 0, 0.35f};
  e.e = {1.2f, 1.0f, 1.5f, 0.2f};
  e.f = {0.2f, 0.5f, 1.0f, 0};
  e.g = {1.0f, 0.6f, 0.2f, 0};
  e.h = {1.0f, 0.9f, 0.7f, 0};
  e.n = {1.0f, 0.35f, 0.2f, 0};
  e.i = {0.4f, 0.8f, 0.05f, 96};
  e.j = {0.6f, 0, 0.5f, 0.05f};
  e.k = {0, 3.0f, 120, 3};
  e.l = {0, 1, 0, 0.4f};
  e.o = {0.3f, 0.5f, 0.8f, 0.3f};
  e.p = {2, 0, 0, 0.3f};
  e.q = {0.5f, 0.3f, 0.02f, 0.2f};
  e.r = {0.3f, 0.6f, 0, 0.5f};
  e.s = {0.3f, 0.4f, 0.5f, 0.6f};
  e.t = {0.4f, 0.5f, 0.3f, 1};
  e.u = {0, 0.5f, 2, 0};
  return e;
}

render::cine::Elem march_motion() {
  render::cine::Elem e;
  // An axis of -1 in n[0] turns no layer, and p[3] left at zero keeps the slot codes switched off.
  e.n = {-1, 0, 0, 0};
  return e;
}

std::vector<std::uint8_t> opaque_picture(std::vector<float> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 1.0f;
  return encoded(rgba);
}

namespace {
// The world whose harness program evaluates `helper`.
World world_of(std::uint32_t helper) {
  // The ranges follow the order of WorldHelper, where kPrzShade comes after the march helpers and
  // so needs a test of its own. A helper added in the middle of the enum can land in the wrong
  // world here.
  if (helper <= kTunShade) return World::Tunnel;
  if (helper <= kPrzOrient || helper == kPrzShade) return World::Prism;
  return World::March;
}
// The built-in worlds' pipelines over the layouts of `set`, in world order.
std::vector<gpu::RenderPipeline> make_world_pipelines(const gpu::Device& device,
                                                      const render::cine::CinePipelines& set) {
  // The module takes the label of the set's own geometry module and starts empty; add_cine_modules
  // fills it through the pointer, so it has to be filled before the pipelines below are made from
  // it.
  render::cine::CineModule geom{set.geom_module.label, {}};
  const std::array modules{&geom};
  must(render::cine::add_cine_modules(device, render::cine::CineSources::builtin(), modules));
  const auto worlds = render::cine::builtin_worlds();
  // Each result keeps the index of its world, whatever order the work finishes in, because
  // draw_worlds looks pipelines up by World value.
  auto made = render::detail::side_by_side<gpu::RenderPipeline>(
      worlds.size(), [&](std::size_t i) { return worlds[i].make_pass(device, geom, set.geometry, worlds[i]); });
  std::vector<gpu::RenderPipeline> pipelines;
  for (auto& pipeline : made) pipelines.push_back(must(std::move(pipeline)));
  return pipelines;
}
}  // namespace

std::vector<WorldResult> WorldGpuTest::probe(const std::vector<WorldCase>& cases) {
  return probe(world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}), cases);
}

std::vector<WorldResult> WorldGpuTest::probe(const CineRecords& records, const std::vector<WorldCase>& cases) {
  using enum gpu::BufferUsageBit;
  // The first case picks the program, so the list must not be empty.
  const World world = world_of(cases.front().head[0]);
  // One dispatch runs one program, so a case from another world would be evaluated by a harness
  // without its helper; the mix is refused before any GPU work.
  for (const WorldCase& c : cases) {
    if (world_of(c.head[0]) != world) throw std::logic_error("one probe evaluates the helpers of one world");
  }
  // Allocated once and never deleted, so the pipelines that refer to this layout can outlive the
  // test that first made it.
  static const gpu::BindGroupLayout* probe_layout = new gpu::BindGroupLayout(must(device_.create_bind_group_layout(
      {"world probe",
       {{0, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
        {1, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}})));
  // One slot per world, indexed by the World value; a slot stays empty until a probe needs it,
  // which spares a run the compile of worlds it never probes.
  static auto* pipelines = new std::array<std::optional<gpu::ComputePipeline>, 3>;
  std::optional<gpu::ComputePipeline>& pipeline = pipelines->at(static_cast<std::size_t>(world));
  if (!pipeline) {
    static const std::array programs{world_probe_shaders::world_probe_comp_tunnel,
                                     world_probe_shaders::world_probe_comp_prism,
                                     world_probe_shaders::world_probe_comp_march};
    // The order here fixes the group numbers: the frame is group 0 and the cases with their
    // results are group 1, as they are set on the pass below.
    auto layout = must(device_.create_pipeline_layout({"world probe", {&bound_set().frame_layout, probe_layout}}));
    auto module = must(
        device_.create_shader_module({"world probe", programs.at(static_cast<std::size_t>(world))()}));
    pipeline = must(device_.create_compute_pipeline({"world probe", &layout, &module, "main"}));
  }
  const BoundRecords bound = bind(records);
  // The cases are uploaded as raw bytes and the results copied back the same way, so WorldCase and
  // WorldResult must keep the field order and padding of the harness's structs.
  const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
  auto results =
      must(device_.create_buffer({"world probe results", cases.size() * sizeof(WorldResult), Storage | CopySrc}));
  auto group = must(device_.create_bind_group(
      {"world probe", probe_layout, {{0, gpu::BufferBinding{&cases_buffer}}, {1, gpu::BufferBinding{&results}}}}));
  auto encoder = device_.create_command_encoder();
  auto compute = encoder.begin_compute_pass();
  compute.set_pipeline(*pipeline);
  compute.set_bind_group(0, bound.frame_group);
  compute.set_bind_group(1, group);
  // One workgroup per case, so case i lands in result i.
  compute.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()));
  compute.end();
  submit(encoder);
  const auto bytes = read_buffer(results);
  std::vector<WorldResult> out(cases.size());
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(WorldResult));
  return out;
}

std::vector<float> WorldGpuTest::draw_worlds(const CineRecords& records, const std::vector<WorldDraw>& draws,
                                             std::uint32_t width, std::uint32_t height, gpu::Color clear) {
  // Built on the first draw with the layouts of bound_set, then shared by later draws.
  static const auto* pipelines = new std::vector<gpu::RenderPipeline>(make_world_pipelines(device_, bound_set()));
  const BoundRecords bound = bind(records);
  auto colour = make_target(width, height);
  auto colour_view = view_of(colour);
  auto depth = make_target(width, height, gpu::TextureFormat::Depth32Float);
  auto depth_view = view_of(depth);
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_render_pass({"world test",
                                         {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear}},
                                         gpu::RenderPassDepthAttachment{&depth_view}});
  // Both groups are set once and stay bound while the loop switches pipelines, since the world
  // pipelines are all made over the same geometry layout.
  pass.set_bind_group(0, bound.frame_group);
  pass.set_bind_group(1, bound.io_group);
  for (const WorldDraw& draw : draws) {
    pass.set_pipeline(pipelines->at(static_cast<std::size_t>(draw.world)));
    // The row travels as the first instance of a single-instance draw, so it is an index into the
    // records' elems. With elems of an empty row, a world row and its motion row, the world is row
    // 1.
    pass.draw(draw.verts, 1, 0, draw.row);
  }
  pass.end();
  submit(encoder);
  return read_half(colour);
}

}  // namespace render_test
