// The particle program on lavapipe at 16 x 16: emitters of one point (shell
// mode with radius 0, placed by the row's matrix) splatted and resolved
// through the pipeline set's "cine splat" and "cine resolve", and `evaluate`
// read through a harness against the formulas written out here.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "cine_post_fixture.hpp"
#include "render_test_shaders/particles_probe.hpp"
#include "shader_formulas.hpp"

namespace render_test {
namespace {

namespace vis = render::cine;
using enum gpu::BufferUsageBit;

// Runs the particle compute program on a small image and compares the light, the depth and single
// particle positions with values worked out on the CPU. The builders make emitter rows and frame
// records; the first fixture clears a scene, splats into accumulator buffers and resolves them to
// a picture. The second fixture adds a probe shader that returns what `evaluate` computes for
// chosen particles, checked against C++ versions of the motion formulas. Those versions must
// change together with the shader, down to the hash slots. Accumulators start at zero when a group
// is made, and frame itself does not reset them.
constexpr std::uint32_t kParticleSide = 16;
constexpr float kNear = 0.1f, kFar = 100.0f;
constexpr float kTau = 6.2831853f;

// ---- The program's hashes and noise, as the shader text computes them ----
float rnd(std::uint32_t seed, std::uint32_t k) { return hash1(hash2u(seed, k)); }
// The particle program clamps the cell before it turns it into an integer.
float hash3f_clamped(float x, float y, float z) {
  // The clamp comes before the cast because a float outside the int32 range has no defined
  // conversion. Adding 4096 keeps cells from -4096 up non-negative, so -0.5 falls in cell -1 and
  // becomes 4095; lower cells wrap in the unsigned cast.
  const auto cell = [](float v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(std::floor(v), -1e9f, 1e9f)) + 4096);
  };
  return hash1(cell(x) ^ hash_u(cell(y) ^ hash_u(cell(z))));
}
// Value noise: the eight corners of the cell around the point are hashed and blended along x, then
// y, then z. The last step maps 0..1 to -1..1.
float noise3(float x, float y, float z) {
  const float ix = std::floor(x), iy = std::floor(y), iz = std::floor(z);
  // The quintic is flat at 0 and 1, so neighbouring cells join smoothly. At 0.5 it gives 0.125 x 4
  // = 0.5.
  const auto fade = [](float f) { return f * f * f * (f * (f * 6 - 15) + 10); };
  const float ux = fade(x - ix), uy = fade(y - iy), uz = fade(z - iz);
  const auto h = [&](float dx, float dy, float dz) { return hash3f_clamped(ix + dx, iy + dy, iz + dz); };
  const auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
  const float x00 = mix(h(0, 0, 0), h(1, 0, 0), ux), x10 = mix(h(0, 1, 0), h(1, 1, 0), ux);
  const float x01 = mix(h(0, 0, 1), h(1, 0, 1), ux), x11 = mix(h(0, 1, 1), h(1, 1, 1), ux);
  return 2 * mix(mix(x00, x10, uy), mix(x01, x11, uy), uz) - 1;
}
// Turns a stored depth into view depth: 0 gives the near plane 0.1, 0.9 gives about 0.99 and 1
// gives 100. The lower bound keeps the divisor positive for values just past 1.
float linear_depth(float z) { return kNear / std::max(1.0f + z * (kNear - kFar) / kFar, 1e-6f); }

vis::Mat4 translation(float x, float y, float z) {
  vis::Mat4 m = identity();
  // Matrices are stored by column, so the offset goes in the last one.
  m.c[3] = {x, y, z, 1};
  return m;
}

// One emitter row; the seed's bits ride in c2.w.
vis::Emit emitter(std::uint32_t mode, std::uint32_t count, std::uint32_t first, std::array<float, 3> colour) {
  vis::Emit e;
  // The mode comes first, then the shape (1 is the unit sphere), the number of particles, and the
  // global index of the first one. Rows drawn together need ranges that follow on from each other.
  e.u = {mode, 1, count, first};
  e.k = {1.0f, 2.0f, 0.3f, 0.5f};
  // A tiny size and no trail, so by default a particle is a still dot.
  e.s = {0.0001f, 0.0f, 1.0f, 1.0f};
  e.c1 = {colour[0], colour[1], colour[2], 0.0f};
  // The seed is copied bit for bit; converting 77 to a float would give the shader other bits.
  e.c2 = {colour[0], colour[1], colour[2], std::bit_cast<float>(std::uint32_t{77})};
  e.m = identity();
  return e;
}

// A point emitter drawn at pixel (px, py) at view depth z.
vis::Emit point_at(float px, float py, float z, std::uint32_t count, std::uint32_t first, std::array<float, 3> colour) {
  vis::Emit e = emitter(6, count, first, colour);
  // With radius 0 and no push in c1.w the shell shrinks to its centre, so all the emitter's
  // particles land where the matrix puts them.
  e.p[3] = 0.0f;
  // Pixel 8.5 of 16 is 0.0625 in x and -0.0625 in y, because image rows run downwards. The next
  // line multiplies by z to cancel the divide by w = z.
  const float ndc_x = px / kParticleSide * 2.0f - 1.0f, ndc_y = 1.0f - 2.0f * py / kParticleSide;
  e.m = translation(ndc_x * z, ndc_y * z, z);
  return e;
}

// clip = (x, y, 0, z): the view depth is z and the pixel is (x, y) / z.
CineRecords records_with(std::vector<vis::Emit> emits) {
  // The count is taken before the placeholder row goes in, so an empty list still reports 0
  // emitters.
  const std::size_t count = emits.size();
  if (emits.empty()) emits.emplace_back();  // a table is never bound empty
  CineRecords r;
  vis::Mat4 vp{};
  vp.c[0] = {1, 0, 0, 0};
  vp.c[1] = {0, 1, 0, 0};
  vp.c[2] = {0, 0, 0, 1};
  r.frame.vp = vp;
  r.frame.res = {kParticleSide, kParticleSide, 1.0f / kParticleSide, 1.0f / kParticleSide};
  r.frame.cam = {kNear, kFar, 1.0f, 1.0f};
  r.frame.eye = {0, 0, 0, 1.0f};
  r.frame.cnt[3] = static_cast<float>(count);
  r.emits = std::move(emits);
  return r;
}

// The energy a small point without trail deposits for colour c: its one
// splat sits halfway along the streak, at 0.35 + 0.65 x 0.5 of the head's light.
constexpr float kSmallPointShare = 3.14159265f * 0.04f * 0.675f;

// A test makes a Group, calls frame with its records, and checks the Picture returned or the
// accumulators the Group still holds.
class ParticleProgramTest : public CinePostTest {
 protected:
  // Keeps the resources together with the bind group that refers to them, so a test can run
  // several frames on them or read them afterwards.
  struct Group {
    std::array<gpu::Buffer, 4> accum;
    gpu::Texture depth;
    gpu::Buffer pool;
    gpu::BindGroup group;
  };
  // The default pool has one zero point, so the pool buffer has content even for modes that are
  // not drawn from it.
  Group particles(std::vector<std::array<float, 4>> pool = {{0, 0, 0, 0}}) {
    Group g;
    // 1024 bytes, one 32-bit word for each of the 256 pixels, in each accumulator.
    const std::vector<std::byte> zeros(4 * kParticleSide * kParticleSide);
    for (gpu::Buffer& b : g.accum) b = buffer_of(zeros, Storage | CopySrc);
    g.depth = make_target(kParticleSide, kParticleSide, gpu::TextureFormat::Depth32Float);
    g.pool = buffer_of(std::as_bytes(std::span(pool)), Storage);
    const gpu::TextureView depth = view_of(g.depth);
    g.group = must(device_.create_bind_group({"cine particles",
                                              &set().particles_layout,
                                              {{0, &depth},
                                               {1, gpu::BufferBinding{&g.accum[0]}},
                                               {2, gpu::BufferBinding{&g.accum[1]}},
                                               {3, gpu::BufferBinding{&g.accum[2]}},
                                               {4, gpu::BufferBinding{&g.accum[3]}},
                                               {5, gpu::BufferBinding{&g.pool}}}}));
    return g;
  }

  struct Picture {
    std::vector<float> light;  // RGBA
    std::vector<float> depth;  // linear depth
    // Rows are stored one after another with four floats per pixel; green is the default channel.
    // Pixel (8, 8) in green is (8 x 16 + 8) x 4 + 1 = 545.
    float at(std::uint32_t x, std::uint32_t y, std::size_t c = 1) const {
      return light[(y * kParticleSide + x) * 4 + c];
    }
    float depth_at(std::uint32_t x, std::uint32_t y) const { return depth[y * kParticleSide + x]; }
  };

  // Clears the scene depth to `scene_depth`, splats `particles` (none: no
  // splat) and resolves onto a black image.
  Picture frame(const CineRecords& records, Group& g, float scene_depth, std::uint32_t particles) {
    const BoundRecords bound = bind(records);
    const gpu::Texture hdr = make_target(kParticleSide, kParticleSide);
    const gpu::Texture linear = make_target(kParticleSide, kParticleSide, gpu::TextureFormat::R32Float);
    const gpu::TextureView hdr_view = view_of(hdr), linear_view = view_of(linear), depth_view = view_of(g.depth);
    auto encoder = device_.create_command_encoder();
    {
      // The scene pass draws nothing. Opening it is enough to clear the colour to black and set
      // the depth that the later passes read.
      gpu::RenderPassDepthAttachment depth{&depth_view};
      depth.depth_clear_value = scene_depth;
      gpu::RenderPassColorAttachment black{&hdr_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 0}};
      encoder.begin_render_pass({"scene", {black}, depth, std::nullopt}).end();
    }
    // The splat has to be recorded before the resolve, which turns the accumulators into light and
    // sets them back to zero.
    if (particles > 0) {
      auto compute = encoder.begin_compute_pass({"cine splat", std::nullopt});
      compute.set_pipeline(set().splat);
      compute.set_bind_group(0, bound.frame_group);
      compute.set_bind_group(1, g.group);
      // Rounds up to groups of 256: 1 particle takes one group and 4096 take 16. A group that is
      // partly filled also runs indices beyond the last particle, and no emitter may claim those.
      compute.dispatch_workgroups((particles + 255) / 256, 1, 1);
      compute.end();
    }
    // The light is loaded, so it adds to the black the scene pass left; the linear depth starts
    // from a clear.
    auto pass = encoder.begin_render_pass(
        {"cine resolve",
         {{&hdr_view, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}},
          {&linear_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 0}}},
         std::nullopt,
         std::nullopt});
    pass.set_pipeline(set().pipeline(render::cine::Pipeline::Resolve));
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, g.group);
    // Three vertices and no vertex buffer: one triangle covers the whole image.
    pass.draw(3, 1);
    pass.end();
    submit_and_wait(encoder);
    return {read_half(hdr), read_single(linear)};
  }

  std::vector<std::uint32_t> words(const gpu::Buffer& buffer) {
    const auto bytes = read_buffer(buffer);
    std::vector<std::uint32_t> out(bytes.size() / 4);
    // Copying avoids reading the bytes through a pointer of another type.
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }
};

TEST_F(ParticleProgramTest, FourThousandSmallDepositsResolveToOneAndLeaveTheAccumulatorsClear) {
  // Each deposit is worth 1/4096 of full light. A rounding error in a single deposit would be
  // repeated 4096 times in the sum, which is what the 1 % limit watches.
  const float c = 1.0f / (4096.0f * kSmallPointShare);
  CineRecords r = records_with({point_at(8.5f, 8.5f, 2.0f, 4096, 0, {c, c, c})});
  Group g = particles();
  const Picture p = frame(r, g, 1.0f, 4096);
  for (std::size_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(p.at(8, 8, channel), 1.0f, 0.01f);
  EXPECT_EQ(p.at(7, 8), 0.0f) << "a point at a pixel centre keeps its light in that pixel";
  EXPECT_EQ(p.depth_at(8, 8), 1e4f) << "light too dim per deposit leaves no depth";
  // The next frame on this group adds to whatever is left here, so one forgotten word would show
  // up as stray light.
  for (const gpu::Buffer& accum : g.accum) {
    const auto values = words(accum);
    EXPECT_TRUE(std::ranges::all_of(values, [](std::uint32_t v) { return v == 0; }));
  }
}

TEST_F(ParticleProgramTest, AnEmptyFrameResolvesToNoLightAndTheSceneDepth) {
  Group g = particles();
  const Picture background = frame(records_with({}), g, 1.0f, 0);
  EXPECT_TRUE(std::ranges::all_of(background.light, [](float v) { return v == 0.0f; }));
  // A cleared depth of exactly 1 is background and reads as 1e4, not as the 100 the depth formula
  // gives for the far plane.
  EXPECT_TRUE(std::ranges::all_of(background.depth, [](float v) { return v == 1e4f; }));
  const Picture scene = frame(records_with({}), g, 0.9f, 0);
  EXPECT_NEAR(scene.depth_at(4, 4), linear_depth(0.9f), 1e-3f);
}

TEST_F(ParticleProgramTest, OnlyBrightLightTakesTheParticleDepth) {
  // The colours are divided by the share, so the pixels receive 0.1 and 1.0, one on each side of
  // the 0.15 luma limit.
  const float dim = 0.1f / kSmallPointShare, bright = 1.0f / kSmallPointShare;
  CineRecords r = records_with({point_at(3.5f, 3.5f, 0.5f, 1, 0, {dim, dim, dim}),
                                point_at(10.5f, 10.5f, 0.5f, 1, 1, {bright, bright, bright})});
  Group g = particles();
  // Both points are at view depth 0.5, well in front of the scene at about 9.1, so only their
  // brightness decides which depth is kept.
  const Picture p = frame(r, g, 0.99f, 2);
  EXPECT_NEAR(p.at(3, 3), 0.1f, 0.002f);
  EXPECT_NEAR(p.depth_at(3, 3), linear_depth(0.99f), 1e-3f) << "luma 0.15 or less keeps the scene depth";
  EXPECT_NEAR(p.depth_at(10, 10), 0.5f, 1e-5f);
}

TEST_F(ParticleProgramTest, EmitterIndicesNearPlaneAndTheImageEdge) {
  const float c = 1.0f / kSmallPointShare;
  struct Case {
    const char* what;
    std::vector<vis::Emit> emits;
    std::uint32_t particles;
    std::array<std::uint32_t, 2> pixel;
    std::array<float, 3> expected;
  };
  // The centre is 2 pixels left of the middle of pixel 0. Size 10 at depth 2 would project to 40
  // pixels, so the 3-pixel disc is also the size limit at work.
  vis::Emit wide = point_at(-1.5f, 8.5f, 2.0f, 1, 0, {c, c, c});
  wide.s[0] = 10.0f;  // a 3-pixel disc
  // In the first case both rows start at index 0 but the red one has no particles, so index 0 must
  // go to the green row. The near plane itself is excluded: depth 0.1 draws nothing and 0.11 does.
  const Case cases[] = {
      {"an emitter of count 0 owns no index",
       {point_at(8.5f, 8.5f, 2.0f, 0, 0, {c, 0, 0}), point_at(8.5f, 8.5f, 2.0f, 1, 0, {0, c, 0})}, 1, {8, 8},
       {0, 1, 0}},
      {"on the near plane", {point_at(8.5f, 8.5f, kNear, 1, 0, {c, c, c})}, 1, {8, 8}, {0, 0, 0}},
      {"just past the near plane", {point_at(8.5f, 8.5f, 0.11f, 1, 0, {c, c, c})}, 1, {8, 8}, {1, 1, 1}},
      {"black light", {point_at(8.5f, 8.5f, 2.0f, 1, 0, {0, 0, 0})}, 1, {8, 8}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    // A new group for each case keeps light from one out of the next.
    Group g = particles();
    const Picture p = frame(records_with(k.emits), g, 1.0f, k.particles);
    for (std::size_t ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(p.at(k.pixel[0], k.pixel[1], ch), k.expected[ch], 0.01f) << k.what << " channel " << ch;
    }
  }
  // The scan stops at the frame's emitter count and at the table's end.
  for (const auto& [count, light] : {std::pair{0.0f, 0.0f}, {50.0f, 1.0f}}) {
    CineRecords r = records_with({point_at(8.5f, 8.5f, 2.0f, 1, 0, {c, c, c})});
    // Replaces the count records_with wrote. With 0 the row in the table is ignored; with 50 the
    // scan must end at the single row that exists.
    r.frame.cnt[3] = count;
    Group g = particles();
    EXPECT_NEAR(frame(r, g, 1.0f, 1).at(8, 8), light, 0.01f) << count << " emitters in the frame";
  }
  Group g = particles();
  const Picture edge = frame(records_with({wide}), g, 1.0f, 1);
  EXPECT_GT(edge.at(0, 8), 0.0f) << "a disc centred 2 pixels outside splats its inside part";
  EXPECT_EQ(edge.at(1, 8), 0.0f) << "the disc's edge, 3 pixels from its centre";
}

// ---- evaluate against the formulas ----
struct ParticleProbeCase {
  // Slot 1 is the emitter row and slot 2 the particle within it; the others stay 0 in these tests.
  std::array<std::uint32_t, 4> head{};
  // The first value is the time to evaluate at. The whole struct is copied to the GPU as raw
  // bytes, so its layout must match the shader's.
  std::array<float, 4> a{};
};
struct ParticleProbeResult {
  // Written by the shader and copied back as 48 raw bytes per case, so order and size must match
  // it.
  std::array<float, 4> pos, prev, col;
};

class ParticleEvaluateTest : public ParticleProgramTest {
 protected:
  // Returns one result per case, in the order of the cases.
  std::vector<ParticleProbeResult> probe(const CineRecords& records, Group& g,
                                         const std::vector<ParticleProbeCase>& cases) {
    struct Layouts {
      gpu::BindGroupLayout probe;
      gpu::ComputePipeline pipeline;
    };
    // Built on the first call and shared by later tests, so the device and the pipeline set must
    // stay the same between them. The object is never deleted, and its GPU handles are therefore
    // not released during static destruction.
    static const auto* layouts = [] {
      const auto compute = gpu::ShaderStageBit::Compute;
      auto* l = new Layouts;
      l->probe = must(device_.create_bind_group_layout(
          {"particles probe",
           {{0, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
            {1, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
      auto layout = must(device_.create_pipeline_layout(
          {"particles probe", {&set().frame_layout, &set().particles_layout, &l->probe}}));
      auto module = must(device_.create_shader_module({"particles probe", particles_probe_shaders::particles_probe_comp()}));
      l->pipeline = must(device_.create_compute_pipeline({"particles probe", &layout, &module, "main"}));
      return l;
    }();
    const BoundRecords bound = bind(records);
    const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
    auto results = must(device_.create_buffer(
        {"particles probe results", cases.size() * sizeof(ParticleProbeResult), Storage | CopySrc}));
    auto group = must(device_.create_bind_group(
        {"particles probe", &layouts->probe, {{0, gpu::BufferBinding{&cases_buffer}}, {1, gpu::BufferBinding{&results}}}}));
    auto encoder = device_.create_command_encoder();
    auto compute = encoder.begin_compute_pass();
    compute.set_pipeline(layouts->pipeline);
    compute.set_bind_group(0, bound.frame_group);
    compute.set_bind_group(1, g.group);
    compute.set_bind_group(2, group);
    // One workgroup per case, so each case writes its own slot of the results.
    compute.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()), 1, 1);
    compute.end();
    submit_and_wait(encoder);
    const auto bytes = read_buffer(results);
    std::vector<ParticleProbeResult> out(cases.size());
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ParticleProbeResult));
    return out;
  }
};

struct Expected {
  std::array<float, 3> pos, prev;
  // The mix may go past 1 and is clamped by the test, not here. Formulas that leave out the fade
  // get 1.
  float mix = 0, fade = 1;
};

vis::Emit moving(std::uint32_t mode, std::uint32_t count) {
  vis::Emit e = emitter(mode, count, 0, {1.0f, 0.0f, 0.0f});
  // Only red and blue are changed; the seed in the fourth component must survive.
  e.c2[0] = 0.0f;
  e.c2[2] = 1.0f;  // colour runs from red to blue with the mix
  e.p = {0, 0, 0, 3.0f};
  e.k = {1.5f, 2.0f, 0.3f, 0.8f};
  // The trail of 0.25 sets how far back in time the previous position lies.
  e.s = {0.02f, 0.25f, 2.0f, 1.0f};
  return e;
}

// Takes the bits back out of the float and mixes in the particle's index, so particles of one
// emitter differ while each stays the same over time.
std::uint32_t seed_of(const vis::Emit& e, std::uint32_t j) { return hash2u(j, std::bit_cast<std::uint32_t>(e.c2[3])); }

Expected vortex(const vis::Emit& e, std::uint32_t j, float t) {
  const std::uint32_t seed = seed_of(e, j);
  const float r0 = rnd(seed, 0), radius = e.p[3], speed = e.k[0], trail = e.s[1];
  // shape 1: the unit sphere
  const float a = rnd(seed, 11) * kTau, u = rnd(seed, 12) * 2 - 1, s = std::sqrt(std::max(1 - u * u, 0.0f));
  const std::array<float, 3> p0{s * std::cos(a) * radius, u * radius, s * std::sin(a) * radius};
  // The added 0.05 keeps a particle on the axis turning on a small circle.
  const float rr = std::hypot(p0[0], p0[2]) + 0.05f;
  // Inner particles spin faster: with speed 1.5 and radius 3 the rate is about 5.7 at the axis and
  // 1.37 at the rim.
  const float w = 1.2f * speed / (rr / std::max(radius, 0.1f) + 0.3f);
  const float angle = std::atan2(p0[2], p0[0]) + w * t;
  const float y = 0.6f * p0[1] + std::sin(speed * t + r0 * kTau) * 0.08f * radius;
  // The previous position only turns back by the trail, 0.25 of motion; the height is the current
  // one.
  const float before = angle - w * trail;
  return {{std::cos(angle) * rr, y, std::sin(angle) * rr}, {std::cos(before) * rr, y, std::sin(before) * rr},
          rr / std::max(radius, 0.1f)};
}

Expected warp(const vis::Emit& e, std::uint32_t j, float t) {
  const std::uint32_t seed = seed_of(e, j);
  const float radius = e.p[3], speed = e.k[0];
  const float angle = rnd(seed, 0) * kTau;
  // The square root spreads particles evenly over the area instead of crowding them at the centre,
  // and the 0.15 leaves a hole down the middle.
  const float rr = radius * (0.15f + 0.85f * std::sqrt(rnd(seed, 2)));
  const float phase = rnd(seed, 3) + t * speed / 110.0f;
  // Only the fraction of the phase counts, so a particle travels from -100 to 10 and starts again.
  // The push is added after the wrap and can carry z beyond 10, where the fade is 0.
  const float z = -100.0f + (phase - std::floor(phase)) * 110.0f + e.c1[3];
  return {{std::cos(angle) * rr, std::sin(angle) * rr, z},
          {std::cos(angle) * rr, std::sin(angle) * rr, z - speed * e.s[1]},
          rr / radius,
          smoothstep(-100.0f, -75.0f, z) * (1.0f - smoothstep(0.0f, 10.0f, z))};
}

Expected shell(const vis::Emit& e, std::uint32_t j, float t) {
  const std::uint32_t seed = seed_of(e, j);
  const float r0 = rnd(seed, 0), speed = e.k[0];
  const float n = static_cast<float>(e.u[2]);
  // Even spacing in height and a golden-angle turn per index spread the points over the sphere.
  // With 64 particles y runs from 0.984 at index 0 to -0.984 at index 63.
  const float y = 1 - 2 * (static_cast<float>(j) + 0.5f) / n, az = static_cast<float>(j) * 2.3999632f;
  const float ring = std::sqrt(std::max(1 - y * y, 0.0f));
  const std::array<float, 3> d0{std::cos(az) * ring, y, std::sin(az) * ring};
  // The whole motion is a function of time, so the previous position is the same formula one trail
  // earlier, rotation and noise included.
  const auto at = [&](float tt) {
    const float ay = 0.3f * speed * tt, ax = 0.3f * std::sin(0.1f * tt);
    const float dx = std::cos(ay) * d0[0] - std::sin(ay) * d0[2], dz = std::sin(ay) * d0[0] + std::cos(ay) * d0[2];
    const std::array<float, 3> d{dx, std::cos(ax) * d0[1] - std::sin(ax) * dz, std::sin(ax) * d0[1] + std::cos(ax) * dz};
    // The noise is sampled at the unrotated direction d0, so the bumps turn with the shell while q
    // drifts them over time. With k.w = 0.8 they move the radius by up to 11.2 %.
    const float q = 0.4f * speed * tt;
    const float r = e.p[3] * (1 + 0.14f * e.k[3] * noise3(3 * d0[0] + q, 3 * d0[1] + q, 3 * d0[2] + q)) *
                        (1 + 0.02f * r0) + e.c1[3];
    return std::array<float, 3>{d[0] * r, d[1] * r, d[2] * r};
  };
  return {at(t), at(t - e.s[1]), 0.5f + 0.5f * noise3(2 * d0[0], 2 * d0[1] + 0.2f * t, 2 * d0[2])};
}

TEST_F(ParticleEvaluateTest, VortexWarpAndShellFollowTheirFormulas) {
  vis::Emit vortex_row = moving(1, 64), warp_row = moving(5, 64), shell_row = moving(6, 64);
  warp_row.c1[3] = 4.0f;  // a push along the tunnel
  shell_row.c1[3] = 0.5f;
  const CineRecords records = records_with({vortex_row, warp_row, shell_row});
  using Formula = Expected (*)(const vis::Emit&, std::uint32_t, float);
  // The order must match the records above, because the loop index both picks the formula and
  // tells the shader which row to read.
  const std::array<std::pair<const vis::Emit*, Formula>, 3> rows{
      {{&vortex_row, vortex}, {&warp_row, warp}, {&shell_row, shell}}};
  std::vector<ParticleProbeCase> cases;
  std::vector<Expected> expected;
  for (std::uint32_t row = 0; row < rows.size(); ++row) {
    // The first particle, one in between and the last of the 64.
    for (std::uint32_t j : {0u, 7u, 63u}) {
      for (float t : {0.0f, 3.7f, 41.2f}) {
        cases.push_back({{0, row, j, 0}, {t, 0, 0, 0}});
        expected.push_back(rows[row].second(*rows[row].first, j, t));
      }
    }
  }
  Group g = particles();
  const auto results = probe(records, g, cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Expected& x = expected[i];
    // A vortex particle at the rim has a mix of 3.05 / 3 = 1.017, which must count as fully blue.
    const float m = std::clamp(x.mix, 0.0f, 1.0f);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(results[i].pos[c], x.pos[c], 2e-3f) << "case " << i << " axis " << c;
      EXPECT_NEAR(results[i].prev[c], x.prev[c], 2e-3f) << "case " << i << " axis " << c;
    }
    const float brightness = 2.0f;
    // Red fades out as blue comes in: with a mix of 0.25 and no fade the colour is 1.5 red and 0.5
    // blue.
    EXPECT_NEAR(results[i].col[0], (1 - m) * brightness * x.fade, 2e-3f) << "case " << i;
    EXPECT_NEAR(results[i].col[2], m * brightness * x.fade, 2e-3f) << "case " << i;
  }
}

TEST_F(ParticleEvaluateTest, AnAttractorPastThePoolReadsItsLastPoint) {
  vis::Emit row = moving(2, 8);
  row.v = {1000, 5, 0, 0};  // an offset far past the four pool points
  row.p[3] = 1.0f;
  // The last point differs from the others on each axis, so reading a different one, or zeros from
  // outside the pool, fails the check.
  Group g = particles({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0.25f, 0.5f, -0.75f, 0}});
  // Particle 3 of row 0 at time 2.
  const auto results = probe(records_with({row}), g, {{{0, 0, 3, 0}, {2.0f, 0, 0, 0}}});
  const std::array<float, 3> last{0.5f, 1.0f, -1.5f};  // the last point times 2 x radius
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(results[0].pos[c], last[c], 0.011f);
}

}  // namespace
}  // namespace render_test
