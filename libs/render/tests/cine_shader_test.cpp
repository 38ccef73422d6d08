// The shared records as the shaders declare them, and the helpers of the
// shared declarations and the geometry program evaluated on lavapipe by a
// small compute program (tests/shaders/cine_probe.glsl, compiled after the
// shipped common and geometry texts) against references of the same formulas.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "cine_fixture.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/frame_uniform.hpp"
#include "render/detail/cine/prep/kinds.hpp"
#include "render_test_shaders/cine_probe.hpp"
#include "shader_formulas.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
namespace frame = render::frame;
using cine::Vec4;

// Copied byte for byte into a storage buffer as three lanes of 16 bytes, so the order and size of
// the members have to match the probe program's own declaration.
struct ProbeCase {
  std::array<std::uint32_t, 4> head{};  // helper, then integer arguments
  Vec4 a{};
  Vec4 b{};
};
// Results travel as raw words, so one record can carry integers, flags and exact float bits. fx
// and fy reinterpret a word as a float without converting it.
struct ProbeResult {
  std::array<std::uint32_t, 4> x{}, y{};
  float fx(int i) const { return std::bit_cast<float>(x[static_cast<std::size_t>(i)]); }
  float fy(int i) const { return std::bit_cast<float>(y[static_cast<std::size_t>(i)]); }
};

// The number goes into head[0] and selects the helper to evaluate, so the values must agree with
// the probe program, and an entry put in the middle shifts those after it. The later enums share
// the same number space: 24 to 26 for the swarm, 27 to 35 for wire and eyes, from 36 for the model
// program.
enum Helper : std::uint32_t {
  kHashU = 0, kHash1, kHash2U, kHash3F, kNoise3, kLinearDepth, kRayDir, kEnvUv, kEnv, kSky, kSkyOctaves,
  kFloorNormal, kShadowAt, kGxDrop, kLightIn, kInstancePos, kStreamed, kKept, kFloorShading,
  kFrameField = 20, kElemField, kEmitField, kEnvField
};
// Helpers of the wire and eye programs.
enum WireEyeHelper : std::uint32_t {
  kGridMeter = 27, kGridProgram, kEyeLid, kEyeSocket, kLidShape, kEyePoint, kEyeRefracted, kWireDissolve, kGridStepMode
};

ProbeCase with_ints(Helper h, std::uint32_t p = 0, std::uint32_t q = 0, std::uint32_t r = 0) {
  return {{h, p, q, r}, {}, {}};
}
// The trailing integer lands in head[1], where the tests pass a light index or an element row,
// while on_row further down puts its extra integer in head[2].
ProbeCase with(Helper h, Vec4 a, Vec4 b = {}, std::uint32_t p = 0) { return {{h, p, 0, 0}, a, b}; }

// Every float of a record set to its own index plus `base`, so that each field holds distinct values.
template <typename Record>
Record marked(float base) {
  // Consecutive whole numbers are exact in a float up to 2^24, so a field read from the wrong
  // offset shows another number. Callers space their bases widely enough that two records do not
  // share values.
  std::vector<float> floats(sizeof(Record) / 4);
  for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = base + static_cast<float>(i);
  Record record;
  // The record is filled as plain bytes, so integer lanes such as those of an Emit receive the bit
  // patterns of floats. The cast to void* tells the compiler that overwriting the object this way
  // is intended.
  std::memcpy(static_cast<void*>(&record), floats.data(), sizeof record);
  return record;
}

// Comparing bits instead of floats leaves no tolerance: 0 and -0 differ, and equal NaN patterns
// match.
std::array<std::uint32_t, 4> bits_of(const Vec4& v) { return std::bit_cast<std::array<std::uint32_t, 4>>(v); }

// A test fills records, lists its cases and calls run, which evaluates them in one compute pass
// and returns the results in the order of the cases.
class CineShaderTest : public CineGpuTest {
 protected:
  // The probe is a program of its own: the set's pipelines are never drawn.
  const cine::CinePipelines& bound_set() const override { return layouts_only(); }

  // Binds the records as group 0, the shadow map as group 1 and the cases with their results as
  // group 2, then waits for the results by reading the buffer back. Without a shadow view the
  // set's dummy depth texture is bound, since the layout needs a texture there even when no case
  // samples it.
  std::vector<ProbeResult> run(const CineRecords& records, const std::vector<ProbeCase>& cases,
                               const gpu::TextureView* shadow = nullptr) {
    using enum gpu::BufferUsageBit;
    const BoundRecords bound = bind(records);
    const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
    // Storage lets the program write the results, and CopySrc lets them be copied out for reading.
    auto results = must(device_.create_buffer({"probe results", cases.size() * sizeof(ProbeResult), Storage | CopySrc}));
    const cine::CinePipelines& set = bound_set();
    auto io = must(device_.create_bind_group(
        {"probe io", &layouts().io, {{3, shadow ? shadow : &set.dummy_depth.view}, {4, &set.shadow}}}));
    auto group = must(device_.create_bind_group({"probe", &layouts().probe, {{0, gpu::BufferBinding{&cases_buffer}},
                                                                            {1, gpu::BufferBinding{&results}}}}));
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(layouts().pipeline);
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, io);
    pass.set_bind_group(2, group);
    // One workgroup runs per case, and result i belongs to case i. Vulkan guarantees no more than
    // 65535 workgroups in one dimension, so a larger table would have to be split; the largest
    // here has 6 x 64 x 36 = 13824 cases.
    pass.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()));
    pass.end();
    // The work has to be submitted before the read-back below, which would otherwise copy a buffer
    // nothing has written.
    submit(encoder);
    const auto bytes = read_buffer(results);
    std::vector<ProbeResult> out(cases.size());
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ProbeResult));
    return out;
  }

  // The harness reads the shadow map of "cine io" from the compute stage,
  // which that layout does not reach, so it has a group 1 of its own.
  struct ProbeLayouts {
    gpu::BindGroupLayout io, probe;
    gpu::ComputePipeline pipeline;
  };
  // Built on first use and kept for the whole process, so the probe pipeline is made once and
  // shared by the tests. The object is deliberately not deleted, which keeps its GPU handles out
  // of static destruction at exit.
  static const ProbeLayouts& layouts() {
    static const auto* made = [] {
      const auto compute = gpu::ShaderStageBit::Compute;
      auto* l = new ProbeLayouts;
      l->io = must(device_.create_bind_group_layout(
          {"probe io",
           {{3, compute, gpu::TextureBindingLayout{gpu::TextureSampleType::Depth, gpu::TextureViewDimension::D2, false}},
            {4, compute, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Comparison}}}}));
      l->probe = must(device_.create_bind_group_layout(
          {"probe",
           {{0, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
            {1, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
      // The position in this list is the group number: 0 frame records, 1 io, 2 probe buffers. It
      // must match the set_bind_group calls in run, and group 0 has to be the layout that bind()
      // makes its group for.
      auto layout = must(device_.create_pipeline_layout({"probe", {&layouts_only().frame_layout, &l->io, &l->probe}}));
      auto module = must(device_.create_shader_module({"probe", cine_probe_shaders::cine_probe_comp()}));
      l->pipeline = must(device_.create_compute_pipeline({"probe", &layout, &module, "main"}));
      return l;
    }();
    return *made;
  }
};

// Each record is filled with running numbers and single fields are read back by the shader. A
// field at a different offset in the C++ struct and the shader declaration returns a neighbour's
// number.
TEST_F(CineShaderTest, RecordFieldsReadInTheShaderAreTheFieldsWritten) {
  CineRecords records;
  records.frame = marked<cine::Frame>(1.0f);
  records.env = marked<cine::EnvU>(3000.0f);
  records.elems = {marked<cine::Elem>(5000.0f), marked<cine::Elem>(6000.0f)};
  records.emits = {marked<cine::Emit>(8000.0f), marked<cine::Emit>(9000.0f)};
  const cine::Frame& f = records.frame;
  // The second element is used on purpose: reading elems[1] also depends on the record's total
  // size, so a wrong stride shows up even when the fields inside are right.
  const cine::Elem& e = records.elems[1];
  const cine::Emit& m = records.emits[1];
  const auto column = [](const cine::Mat4& mat, int i) { return Vec4{mat.c[i][0], mat.c[i][1], mat.c[i][2], mat.c[i][3]}; };
  struct Field {
    ProbeCase probe;
    std::array<std::uint32_t, 4> expected;
    const char* name;
  };
  // The integer arguments differ by helper. Frame and environment fields take the field number and
  // then an array index; element and emitter fields take the row first, then the field and the
  // index. Arrays are read at high indices such as lights[11], w[15] and lc[31], because an error
  // in the stride grows with the index.
  const std::vector<Field> fields{
      {with_ints(kFrameField, 0), bits_of(f.eye), "frame.eye"},
      {with_ints(kFrameField, 1), bits_of(f.res), "frame.res"},
      {with_ints(kFrameField, 2), bits_of(f.cam), "frame.cam"},
      {with_ints(kFrameField, 3), bits_of(f.fwd), "frame.fwd"},
      {with_ints(kFrameField, 4, 0), bits_of(f.lights[0].pos), "frame.lights[0].pos"},
      {with_ints(kFrameField, 5, 11), bits_of(f.lights[11].ex), "frame.lights[11].ex"},
      {with_ints(kFrameField, 6), bits_of(f.env), "frame.env"},
      {with_ints(kFrameField, 7), bits_of(f.pd), "frame.pd"},
      {with_ints(kFrameField, 8), bits_of(f.pe), "frame.pe"},
      {with_ints(kFrameField, 9, 2), bits_of(column(f.vp, 2)), "frame.vp[2]"},
      {with_ints(kFrameField, 10, 3), bits_of(column(f.shadow_vp, 3)), "frame.shadow_vp[3]"},
      {with_ints(kFrameField, 11, 1), bits_of(column(f.inv_vp, 1)), "frame.inv_vp[1]"},
      {with_ints(kElemField, 1, 0), bits_of(e.a), "elems[1].a"},
      {with_ints(kElemField, 1, 1), bits_of(e.e), "elems[1].e"},
      {with_ints(kElemField, 1, 2), bits_of(e.v), "elems[1].v"},
      {with_ints(kElemField, 1, 3, 15), bits_of(e.w[15]), "elems[1].w[15]"},
      {with_ints(kElemField, 1, 4), bits_of(e.dv), "elems[1].dv"},
      {with_ints(kElemField, 1, 5), bits_of(e.dh), "elems[1].dh"},
      {with_ints(kElemField, 1, 6, 31), bits_of(e.lc[31]), "elems[1].lc[31]"},
      {with_ints(kElemField, 1, 7), bits_of(e.bd), "elems[1].bd"},
      {with_ints(kElemField, 1, 8), bits_of(e.be), "elems[1].be"},
      {with_ints(kElemField, 1, 9), bits_of(e.gx), "elems[1].gx"},
      {with_ints(kElemField, 1, 10, 3), bits_of(column(e.m, 3)), "elems[1].m[3]"},
      {with_ints(kEmitField, 1, 0), m.u, "emits[1].u"},
      {with_ints(kEmitField, 1, 1), m.v, "emits[1].v"},
      {with_ints(kEmitField, 1, 2), bits_of(m.p), "emits[1].p"},
      {with_ints(kEmitField, 1, 3), bits_of(m.c2), "emits[1].c2"},
      {with_ints(kEmitField, 1, 4, 2), bits_of(column(m.m, 2)), "emits[1].m[2]"},
      {with_ints(kEmitField, 1, 5), bits_of(m.f), "emits[1].f"},
      {with_ints(kEmitField, 1, 6), bits_of(m.vo2), "emits[1].vo2"},
      {with_ints(kEnvField, 0, 8), bits_of(records.env.sh[8]), "env_u.sh[8]"},
      {with_ints(kEnvField, 1), bits_of(records.env.p), "env_u.p"}};
  std::vector<ProbeCase> cases;
  for (const Field& field : fields) cases.push_back(field.probe);
  const auto results = run(records, cases);
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(results[i].x, fields[i].expected) << fields[i].name;
}

TEST_F(CineShaderTest, HashesMatchTheirFormulasExactly) {
  // The list covers both ends of the 32-bit range and the sign bit, where shifts and signed
  // conversions would go wrong.
  const std::vector<std::uint32_t> inputs{0u, 1u, 2u, 12345u, 0x9e3779b9u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  const std::vector<std::array<float, 3>> points{{0, 0, 0}, {0.5f, -0.5f, 1.5f}, {-4096, 17.25f, 3}, {1e6f, -1e6f, 7}};
  std::vector<ProbeCase> cases;
  // Three cases are pushed per input, and the checks below walk through them with one running
  // index, so both loops must keep the same order.
  for (const std::uint32_t x : inputs) {
    cases.push_back(with_ints(kHashU, x));
    cases.push_back(with_ints(kHash1, x));
    cases.push_back(with_ints(kHash2U, x, ~x));
  }
  for (const auto& p : points) cases.push_back(with(kHash3F, {p[0], p[1], p[2], 0}));
  const auto results = run({}, cases);
  std::size_t i = 0;
  for (const std::uint32_t x : inputs) {
    EXPECT_EQ(results[i++].x[0], hash_u(x)) << x;
    const float h = results[i++].fx(0);
    EXPECT_EQ(h, hash1(x)) << x;
    // Converting 0xFFFFFFFF to a float rounds it up to 2^32, so a plain division by 2^32 would
    // give exactly 1. Code that scales the hash to an index relies on it staying below.
    EXPECT_LT(h, 1.0f) << x;
    EXPECT_EQ(results[i++].x[0], hash2u(x, ~x)) << x;
  }
  for (const auto& p : points) EXPECT_EQ(results[i++].fx(0), hash3f(p[0], p[1], p[2])) << p[0] << " " << p[1];
  // 16777215 / 16777216 is 1 - 2^-24, the largest float below 1.
  EXPECT_LE(hash1(0xFFFFFFFFu), 16777215.0f / 16777216.0f);
}

TEST_F(CineShaderTest, NoiseStaysWithinPlusMinusOneAndRepeatsAtCellCorners) {
  std::vector<ProbeCase> cases;
  for (int i = 0; i < 256; ++i) {
    const float t = static_cast<float>(i);
    // The three steps are fractions of a cell with different sizes, so the 256 points fall at
    // varied places inside many cells and not just on corners.
    cases.push_back(with(kNoise3, {t * 0.37f - 40.0f, t * 0.11f, t * -0.53f, 0}));
  }
  cases.push_back(with(kNoise3, {3, -2, 5, 0}));
  const auto results = run({}, cases);
  float low = 1.0f, high = -1.0f;
  // The last result is the corner case and is left out of the range statistics.
  for (std::size_t i = 0; i + 1 < results.size(); ++i) {
    low = std::min(low, results[i].fx(0));
    high = std::max(high, results[i].fx(0));
  }
  EXPECT_GE(low, -1.0f);
  EXPECT_LE(high, 1.0f);
  // The bounds alone would be met by a constant 0, so the samples also have to reach both sides.
  EXPECT_LT(low, -0.2f) << "spread over its range";
  EXPECT_GT(high, 0.2f);
  // The hash lies in 0 to 1 and the noise in -1 to 1, hence the mapping 2h - 1.
  EXPECT_NEAR(results.back().fx(0), 2.0f * hash3f(3, -2, 5) - 1.0f, 1e-6f) << "a corner is its cell's hash";
}

TEST_F(CineShaderTest, DepthRaysAndTheEnvironmentLookup) {
  CineRecords records;
  records.frame.cam = {0.1f, 100.0f, 0.5f, 16.0f / 9.0f};
  // A camera at (1, 2, 3) looking along -z through a centred projection: its inverse maps NDC back.
  const frame::math::Vec3 eye{1, 2, 3};
  const frame::math::Vec3 forward{0, 0, -1};
  records.frame.eye = {eye.x, eye.y, eye.z, 0};
  // The view matrix is applied first and the projection second; the inverse takes a screen point
  // back to world space. The eye written above has to be the same as in this matrix, or the ray
  // through the screen centre would not come out as forward.
  records.frame.inv_vp = frame::math::inverse(frame::math::perspective(1.0f, 16.0f / 9.0f, 0.1f, 100.0f) *
                                              frame::math::look_to(eye, forward, {0, 1, 0}));
  records.env.p = {0, 1, 0, 0};  // no HDRI, rotation 0
  records.env.sh[0] = {1, 1, 1, 0};
  CineRecords turned = records;
  // The first lane is the intensity, the next two the cosine and sine of the rotation: (1, 0) for
  // none and (0, 1) for a quarter turn.
  turned.env.p = {1, 0, 1, 0};  // a quarter turn
  turned.env.sh[2] = {1, 1, 1, 0};

  // Depth 0 and 1 must give the near and far distances 0.1 and 100. The direction (0, -2, 0) is
  // not of unit length; an arc function fed with -2 would return NaN instead of the bottom row.
  const auto results = run(records, {with(kLinearDepth, {0, 0, 0, 0}), with(kLinearDepth, {1, 0, 0, 0}),
                                     with(kRayDir, {0.5f, 0.5f, 0, 0}), with(kEnvUv, {-1, 0, 0, 0}),
                                     with(kEnvUv, {0, 1, 0, 0}), with(kEnvUv, {0, -2, 0, 0}),
                                     with(kEnvUv, {0, 0, -1, 0}), with(kEnv, {0, 1, 0, 0.5f})});
  EXPECT_NEAR(results[0].fx(0), 0.1f, 1e-6f);
  EXPECT_NEAR(results[1].fx(0), 100.0f, 1e-2f);
  EXPECT_NEAR(results[2].fx(0), forward.x, 1e-4f);
  EXPECT_NEAR(results[2].fx(1), forward.y, 1e-4f);
  EXPECT_NEAR(results[2].fx(2), forward.z, 1e-4f);
  EXPECT_NEAR(results[3].fx(0), 0.5f, 1e-6f);
  EXPECT_NEAR(results[3].fx(1), 0.5f, 1e-6f);
  EXPECT_NEAR(results[4].fx(1), 0.0f, 1e-6f) << "straight up is the top row";
  EXPECT_NEAR(results[5].fx(1), 1.0f, 1e-6f);
  EXPECT_NEAR(results[6].fx(0), 0.75f, 1e-6f);
  EXPECT_EQ(results[7].fx(3), 0.0f) << "intensity 0: no environment";
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(results[7].fx(c), 0.0f);
    EXPECT_EQ(results[7].fy(c), 0.0f);
  }

  const auto lit = run(turned, {with(kEnvUv, {-1, 0, 0, 0}), with(kEnv, {0, 0, 1, 0})});
  // Unturned, (-1, 0, 0) gave u = 0.5; after the quarter turn it reads 0.75, the column that (0,
  // 0, -1) has without rotation.
  EXPECT_NEAR(lit[0].fx(0), 0.75f, 1e-6f) << "the direction is turned first";
  EXPECT_EQ(lit[1].fx(3), 1.0f);
  // (0, 0, 1) turned a quarter is (-1, 0, 0): only the constant band, none of the z band.
  EXPECT_NEAR(lit[1].fy(0), 0.282095f, 1e-5f);
  const auto straight = run(records, {with(kEnv, {0, 0, 1, 0})});
  EXPECT_EQ(straight[0].fy(0), 0.0f) << "intensity 0 keeps the diffuse term black";
}

TEST_F(CineShaderTest, GradientSkyAndItsBlur) {
  CineRecords records;
  records.frame.sky = {0, 1.5f, 0, 0.2f};
  records.frame.sky1 = {0.9f, 0.5f, 0.2f, 0};
  records.frame.sky2 = {0.1f, 0.3f, 0.8f, 0};
  records.frame.bg = {0.05f, 0.06f, 0.08f, 0};
  // The fourth number is the blur. The set covers straight up and down, the horizon glow's peak at
  // height 0.02 and the second band's peak at 0.35.
  const std::vector<std::array<float, 4>> directions{{0, 1, 0, 0}, {0.6f, 0.8f, 0, 0}, {1, 0, 0, 0.5f},
                                                     {0, -1, 0, 1}, {0, 0.02f, -1, 0}, {0.3f, 0.35f, 0.89f, 0}};
  std::vector<ProbeCase> cases;
  for (const auto& d : directions) cases.push_back(with(kSky, {d[0], d[1], d[2], d[3]}));
  for (const float blur : {0.0f, 0.5f, 1.0f}) cases.push_back(with(kSkyOctaves, {blur, 0, 0, 0}));
  const auto results = run(records, cases);
  const float k = 1.5f * 1.2f;
  for (std::size_t i = 0; i < directions.size(); ++i) {
    const float y = directions[i][1], blur = directions[i][3];
    for (int c = 0; c < 3; ++c) {
      const auto ch = static_cast<std::size_t>(c);
      // Three terms are summed: the background, rising from 0.6 to 1 of its colour between heights
      // -0.2 and 0.8; a horizon glow around 0.02; and a fainter band around 0.35. Blur widens the
      // horizon glow by lowering its falloff from 9 to 3: at blur 0.5 it is 9 - 6 x 0.5 = 6.
      const float expected = std::max(
          (records.frame.bg[ch] * (0.6f + 0.4f * smoothstep(-0.2f, 0.8f, y)) +
           records.frame.sky1[ch] * 0.35f * std::exp(-std::abs(y - 0.02f) * (9.0f + (3.0f - 9.0f) * blur)) +
           records.frame.sky2[ch] * 0.08f * std::exp(-std::abs(y - 0.35f) * 4.0f)) * k,
          0.0f);
      // The tolerance has an absolute part for dark channels and a relative part for bright ones,
      // since the GPU's exp need not round as the CPU's does.
      EXPECT_NEAR(results[i].fx(c), expected, 1e-5f + 1e-5f * expected) << "direction " << i << " channel " << c;
    }
  }
  // The three results fit 5 - 4 x blur, so a blurrier sky is built from fewer octaves.
  EXPECT_EQ(results[directions.size()].x[0], 5u) << "sharp: five octaves";
  EXPECT_EQ(results[directions.size() + 1].x[0], 3u);
  EXPECT_EQ(results[directions.size() + 2].x[0], 1u) << "diffuse: one octave";
}

TEST_F(CineShaderTest, FloorNormalIsFlatWithoutRippleAndOnTheLane) {
  CineRecords flat, rippled;
  rippled.frame.flr = {0, 0.5f, 0, 1.0f};
  // The first lane is the lane's half width, 2. The points at x = 1.5 and -1.99 are inside it and
  // must stay flat although ripple is on; x = 3.3 is outside.
  rippled.frame.flr3 = {2.0f, 1, 0, 1};
  rippled.frame.eye[3] = 3.7f;
  const auto still = run(flat, {with(kFloorNormal, {3, 0, 1, 0})});
  const auto moving = run(rippled, {with(kFloorNormal, {1.5f, 0, 4, 0}), with(kFloorNormal, {-1.99f, 0, -2, 0}),
                                    with(kFloorNormal, {3.3f, 0, 1.7f, 0})});
  for (const ProbeResult& r : {still[0], moving[0], moving[1]}) {
    EXPECT_EQ(r.fx(0), 0.0f);
    EXPECT_EQ(r.fx(1), 1.0f);
    EXPECT_EQ(r.fx(2), 0.0f);
  }
  EXPECT_LT(moving[2].fx(1), 0.999f) << "off the lane the ripple tilts it";
  // The tilted normal must still have unit length.
  EXPECT_NEAR(std::hypot(moving[2].fx(0), moving[2].fx(1), moving[2].fx(2)), 1.0f, 1e-5f);
}

TEST_F(CineShaderTest, ShadowLookupIsLitOutsideTheMap) {
  // A shadow map of depth 0 occludes everything inside it.
  auto map = make_target(8, 8, gpu::TextureFormat::Depth32Float);
  auto map_view = view_of(map);
  {
    auto encoder = device_.create_command_encoder();
    gpu::RenderPassDepthAttachment depth{&map_view};
    // The pass draws nothing; beginning and ending it is enough to clear the map to depth 0, in
    // front of every point tested inside it.
    depth.depth_clear_value = 0.0f;
    auto pass = encoder.begin_render_pass({"clear shadow", {}, depth});
    pass.end();
    submit(encoder);
  }
  CineRecords records;
  // With an identity matrix world coordinates are clip coordinates, so the map covers -1 to 1 in x
  // and y and 0 to 1 in depth, and each case below can step over one border.
  records.frame.shadow_vp = identity();
  CineRecords behind = records;
  // c[3][3] is the w of the translation column; the other columns add nothing to w, so w is -1 for
  // every point.
  behind.frame.shadow_vp.c[3][3] = -1.0f;  // every point projects to w < 0
  const auto results = run(records,
                           {with(kShadowAt, {0, 0, 0.5f, 0}), with(kShadowAt, {1.5f, 0, 0.5f, 0}),
                            with(kShadowAt, {0, -1.2f, 0.5f, 0}), with(kShadowAt, {0, 0, 1.5f, 0})},
                           &map_view);
  EXPECT_EQ(results[0].fx(0), 0.0f) << "inside the map and behind its depth";
  EXPECT_EQ(results[1].fx(0), 1.0f) << "right of the map";
  EXPECT_EQ(results[2].fx(0), 1.0f) << "below the map";
  EXPECT_EQ(results[3].fx(0), 1.0f) << "beyond its far plane";
  EXPECT_EQ(run(behind, {with(kShadowAt, {0, 0, 0.5f, 0})}, &map_view)[0].fx(0), 1.0f) << "behind the light";
}

TEST_F(CineShaderTest, GlitchDropNeverAtZeroAlwaysFromNearOne) {
  CineRecords records;
  records.frame.res = {64, 36, 1.0f / 64, 1.0f / 36};
  records.frame.eye[3] = 12.34f;
  // The amounts include values below 0 and above 1, which must behave like the ends of the range.
  const std::vector<float> amounts{0.0f, -0.5f, 0.999f, 1.0f, 1.5f, 0.5f};
  std::vector<ProbeCase> cases;
  for (const float amount : amounts) {
    // Every pixel of the 64 x 36 frame is probed at its centre, so the counts below are
    // whole-frame counts. The cases of one amount lie together in a block of 2304.
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 64; ++x) cases.push_back(with(kGxDrop, {amount, 7.0f, 0, 0}, {x + 0.5f, y + 0.5f, 0, 0}));
  }
  const auto results = run(records, cases);
  for (std::size_t a = 0; a < amounts.size(); ++a) {
    int dropped = 0;
    for (std::size_t i = 0; i < 64 * 36; ++i) dropped += static_cast<int>(results[a * 64 * 36 + i].x[0]);
    if (amounts[a] <= 0.0f) {
      EXPECT_EQ(dropped, 0) << amounts[a];
    } else if (amounts[a] >= 0.999f) {
      EXPECT_EQ(dropped, 64 * 36) << amounts[a];
    } else {
      // Between the ends just the presence of drops is required, because their number depends on
      // the hash.
      EXPECT_GT(dropped, 0) << amounts[a];
    }
  }
}

TEST_F(CineShaderTest, LightsArriveFromTheirDirection) {
  CineRecords records;
  // The w of the position selects the kind of light: 2 is a sun, 1 a point light and 0 a spot.
  records.frame.lights[0] = {{0, 0, 0, 2}, {0, -1, 0, 0}, {4, 2, 1, 0}, {}};             // sun straight down
  records.frame.lights[1] = {{0, 3, 0, 1}, {}, {9, 18, 9, 0}, {}};                      // point 3 above
  records.frame.lights[2] = {{0, 2, 0, 0}, {0, -1, 0, 0.8f}, {4, 4, 4, 0.9f}, {}};      // spot pointing down
  const auto results = run(records, {with(kLightIn, {5, 0, 5, 0}, {}, 0), with(kLightIn, {0, 0, 0, 0}, {}, 1),
                                     with(kLightIn, {0, 0, 0, 0}, {}, 2), with(kLightIn, {2, 2, 0, 0}, {}, 2),
                                     with(kLightIn, {0, 2.95f, 0, 0}, {}, 1)});
  // From the colours above: the sun gives (4, 2, 1) / 4; the point light at distance 3 gives (9,
  // 18, 9) / 9; the spot at distance 2 gives 4 / 4.
  const std::array<float, 3> sun{1.0f, 0.5f, 0.25f}, point{1.0f, 2.0f, 1.0f}, spot{1.0f, 1.0f, 1.0f};
  for (int c = 0; c < 3; ++c) {
    const auto ch = static_cast<std::size_t>(c);
    EXPECT_FLOAT_EQ(results[0].fx(c), sun[ch]) << "a sun gives a quarter of its colour";
    EXPECT_FLOAT_EQ(results[1].fx(c), point[ch]) << "a point light falls off with the squared distance";
    EXPECT_FLOAT_EQ(results[2].fx(c), spot[ch]) << "inside the spot's inner cone";
    // The point (2, 2, 0) is level with the spot at (0, 2, 0), so the ray runs at a right angle to
    // the downward axis.
    EXPECT_EQ(results[3].fx(c), 0.0f) << "outside the spot's cone";
    // The point is 0.05 below the light. Its squared distance of 0.0025 is raised to 0.01, so 9 /
    // 0.01 = 900 comes out where the plain formula would give 3600 and grow without bound.
    EXPECT_FLOAT_EQ(results[4].fx(c), 900.0f * point[ch]) << "squared distance clamped at 0.01";
  }
  for (const std::size_t i : {0u, 1u, 2u}) {
    EXPECT_FLOAT_EQ(results[i].fy(0), 0.0f);
    EXPECT_FLOAT_EQ(results[i].fy(1), 1.0f) << "toward the light: -dir for the sun";
    EXPECT_FLOAT_EQ(results[i].fy(2), 0.0f);
  }
}

// World rows of the geometry program: a row of `kind` with an identity element transform.
cine::Elem world_row(float kind, Vec4 a_rest = {0, 10, 0}, Vec4 b = {}) {
  cine::Elem row;
  row.m = identity();
  // The first lane holds the kind and a_rest fills the other three; the 10 that the tests pass in
  // the middle is the size over which instances stream.
  row.a = {kind, a_rest[0], a_rest[1], a_rest[2]};
  row.b = b;
  return row;
}

TEST_F(CineShaderTest, RingsStreamingAndGrowthPlaceTheirInstances) {
  CineRecords records;
  cine::Elem rings = world_row(12, {3, 10, 0});
  rings.m.c[3] = {1, 2, 3, 1};
  cine::Elem wobbly = rings;
  wobbly.a[3] = 0.5f;
  cine::Elem city = world_row(4, {0, 10, 0});
  cine::Elem flowing = world_row(11, {0, 10, 0}, {0, 5.01f, 0, 0});
  cine::Elem growth = world_row(2, {0, 10, 0});
  // The second lane is the share of the world already built, 0.4. An instance whose build order is
  // 0.4 is just starting, and one at 0.34 started 0.06 ago.
  growth.e = {0.5f, 0.4f, 0, 0};
  records.elems = {rings, wobbly, city, flowing, growth};
  const Vec4 point{0.8f, 0.6f, 0.1f, 0};
  // Two rows share the same point so that only the wobble can make them differ. The last two cases
  // carry the instance's build order in b[1].
  const auto r = run(records, {with(kInstancePos, point, {0.25f, 0, 0, 0}, 0),
                               with(kInstancePos, point, {0.25f, 0, 0, 0}, 1),
                               with(kStreamed, {0, 0, 4.99f, 0}, {}, 2), with(kStreamed, {0, 0, 5.01f, 0}, {}, 2),
                               with(kStreamed, {0, 0, -5.2f, 0}, {}, 2), with(kStreamed, {0, 0, 0, 0}, {}, 3),
                               with(kInstancePos, {1, 1, 1, 0}, {0, 0.4f, 0, 0}, 4),
                               with(kInstancePos, {1, 1, 1, 0}, {0, 0.34f, 0, 0}, 4)});
  // The identity transform leaves the point as it is and the translation (1, 2, 3) is added: (0.8,
  // 0.6, 0.1) becomes (1.8, 2.6, 3.1).
  EXPECT_FLOAT_EQ(r[0].fx(0), 1.8f) << "height 0 keeps the rings round";
  EXPECT_FLOAT_EQ(r[0].fx(1), 2.6f);
  EXPECT_FLOAT_EQ(r[0].fx(2), 3.1f);
  EXPECT_GT(std::abs(r[1].fx(0) - 1.8f) + std::abs(r[1].fx(1) - 2.6f), 1e-3f) << "height 0.5 wobbles them";
  EXPECT_FLOAT_EQ(r[2].fx(2), 4.99f);
  // The size of 10 is taken off on the far side, 5.01 - 10 = -4.99, and added on the near side,
  // -5.2 + 10 = 4.8. An instance therefore leaves one edge and enters at the opposite one.
  EXPECT_NEAR(r[3].fx(2), -4.99f, 1e-5f) << "past size/2 it comes back at -size/2";
  EXPECT_NEAR(r[4].fx(2), 4.8f, 1e-5f);
  EXPECT_NEAR(r[5].fx(2), -4.99f, 1e-5f) << "the flow streams it";
  EXPECT_FLOAT_EQ(r[6].fx(0), 0.3f) << "at its build order a growth is flat and 30 % wide";
  EXPECT_FLOAT_EQ(r[6].fx(1), 0.0f);
  EXPECT_FLOAT_EQ(r[6].fx(2), 0.3f);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(r[7].fx(c), 1.0f) << "0.05 later it has its full size";
}

TEST_F(CineShaderTest, KeepOutDithersSurfacesNearTheLens) {
  struct Case {
    float distance;
    double low, high;  // share of the 64 x 36 pixels discarded
  };
  // Surfaces are dropped completely up to 0.875 and kept completely from 2.5; 1.6875 is the
  // midpoint, where about half the pixels go. A straight ramp between those ends would drop 92 %
  // at distance 1, so the floor of 95 % asks for a ramp that starts gently.
  const std::vector<Case> table{{0.5f, 1.0, 1.0}, {0.875f, 1.0, 1.0}, {1.0f, 0.95, 1.0},
                                {1.6875f, 0.4, 0.6}, {2.5f, 0.0, 0.0}, {7.0f, 0.0, 0.0}};
  std::vector<ProbeCase> cases;
  for (const Case& c : table) {
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 64; ++x) cases.push_back(with(kKept, {c.distance, 0, 0, 0}, {x + 0.5f, y + 0.5f, 0, 0}));
  }
  const auto results = run({}, cases);
  for (std::size_t t = 0; t < table.size(); ++t) {
    int discarded = 0;
    // A zero means the pixel was discarded. The results of table row t begin at t x 2304.
    for (std::size_t i = 0; i < 64 * 36; ++i) discarded += results[t * 64 * 36 + i].x[0] == 0u ? 1 : 0;
    const double share = discarded / (64.0 * 36.0);
    EXPECT_GE(share, table[t].low) << table[t].distance;
    EXPECT_LE(share, table[t].high) << table[t].distance;
  }
}

TEST_F(CineShaderTest, TheRunwayLaneGlowsAtItsCentreAndEdges) {
  CineRecords records;
  records.frame.eye = {0, 3, 6, 0};
  records.frame.cam = {0.1f, 100, 0.5f, 1};
  records.frame.res = {64, 36, 1.0f / 64, 1.0f / 36};
  records.frame.flrc = {0.5f, 0.5f, 0.5f, 0};
  records.frame.flr = {0, 0.5f, 0, 0};
  records.frame.flr3 = {2.0f, 1.0f, 0, 1.0f};
  records.frame.sky1 = {0.2f, 0.4f, 1.0f, 0};
  CineRecords plain = records;
  // The copy differs only in the lane's half width, so a difference between the two runs comes
  // from the lane.
  plain.frame.flr3[0] = 0.0f;
  // The first three positions are the glowing lines, the centre and the edges at the half width of
  // 2. The last three lie between the lines or outside the lane. The loops below rely on this
  // split at index 3.
  const std::vector<float> xs{0.0f, 2.0f, -2.0f, 1.0f, -1.0f, 3.0f};
  std::vector<ProbeCase> cases;
  for (const float x : xs) cases.push_back(with(kFloorShading, {x, 0, 0.3f, 0}));
  const auto lane = run(records, cases);
  const auto none = run(plain, cases);
  const auto glow = [](const ProbeResult& r) { return r.fx(0) + r.fx(1) + r.fx(2); };
  for (std::size_t line = 0; line < 3; ++line) {
    for (std::size_t gap = 3; gap < xs.size(); ++gap) {
      // The glow is compared as a ratio of summed channels, so the test holds when the lane's
      // overall brightness is tuned.
      EXPECT_GT(glow(lane[line]), 3.0f * glow(lane[gap])) << "line at " << xs[line] << " against " << xs[gap];
    }
  }
  for (const ProbeResult& r : none) EXPECT_EQ(glow(r), 0.0f) << "lane half width 0: no lane";
  EXPECT_EQ(none[5].fy(3), 0.5f) << "the plain floor keeps its roughness";
}

// The rows of a prepared scene with two worlds, a face model, a tunnel and a
// flyers rig, in their order, read back through the programs' declaration.
TEST_F(CineShaderTest, PreparedRowsReadBackInTheLanesTheProgramsRead) {
  namespace prep = cine::prep;
  prep::CineScene scene;
  scene.scene_seed = 99;
  scene.palette = {{0.9f, 0.3f, 0.1f}, {0.1f, 0.6f, 0.2f}, {0.2f, 0.2f, 0.8f}};
  core::visuals::World terrain;
  terrain.seed = 5;
  // Building starts at bar 2 and takes 8 bars. The music stands at bar 4, so (4 - 2) / 8 = 0.25
  // must reach e[1] of the first row.
  terrain.build_from = 2.0f;
  terrain.build_bars = 8.0f;
  core::visuals::World city;
  city.kind = core::visuals::WorldKind::City;
  city.surface.color = 2;
  city.transform.position = {0, 0, -20};
  scene.worlds = {terrain, city};
  prep::ModelItem face;
  core::scene::Model model;
  model.face = core::scene::FaceLook{};
  face.source = model;
  scene.model_items = {face};
  // Colour 1 selects the second palette entry, (0.1, 0.6, 0.2), and the glow follows as the fourth
  // lane of c.
  scene.tunnel_items = {prep::TunnelItem{.react = {}, .colour = 1, .glow = 0.5f, .wobble = 0.1f}};
  scene.flyers_rigs.resize(1);
  core::features::MusicFrame music;
  music.time_s = 10.0f;
  music.bar = 4.0f;
  CineRecords records;
  prep::prep_cine_scene(scene, music, records.elems);
  // The five items of the scene give six rows, so a row number is not an item number. The check
  // stops the test here because the code below indexes these rows.
  ASSERT_EQ(records.elems.size(), 6u);
  const std::vector<float> kinds{prep::K_TERRAIN, prep::K_CITY, prep::K_MODEL, prep::K_RINGS, prep::K_FLOOR, 0.0f};
  for (std::size_t row = 0; row < kinds.size(); ++row) EXPECT_EQ(records.elems[row].a[0], kinds[row]) << row;
  EXPECT_EQ(records.elems[0].e[1], 0.25f) << "two of eight bars built";
  EXPECT_EQ(records.elems[3].c, (Vec4{0.1f, 0.6f, 0.2f, 0.5f}));

  // The values are the field numbers of the probe's element reader and also the indices into the
  // lanes array below. Both uses break if one is renumbered alone.
  enum Lane : std::uint32_t { kA = 0, kE = 1, kTranslation = 10, kB = 11, kC = 12, kD = 13 };
  struct Read {
    std::uint32_t row;
    Lane lane;
  };
  std::vector<Read> reads;
  for (std::uint32_t row = 0; row < records.elems.size(); ++row)
    for (const Lane lane : {kA, kB, kC, kD, kE, kTranslation}) reads.push_back({row, lane});
  std::vector<ProbeCase> cases;
  // The constant 3 selects the matrix column for kTranslation, the column that holds the
  // translation.
  for (const Read& r : reads) cases.push_back(with_ints(kElemField, r.row, r.lane, 3));
  const auto results = run(records, cases);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const cine::Elem& e = records.elems[reads[i].row];
    // Slots 2 to 9 are fillers that keep the index equal to the lane number. No read asks for
    // them; a lane above 13 would need a longer array.
    const std::array<Vec4, 14> lanes{e.a, e.e, {}, {}, {}, {}, {}, {}, {}, {},
                                     Vec4{e.m.c[3][0], e.m.c[3][1], e.m.c[3][2], e.m.c[3][3]}, e.b, e.c, e.d};
    EXPECT_EQ(results[i].x, bits_of(lanes[reads[i].lane])) << "row " << reads[i].row << " lane " << reads[i].lane;
  }
}

TEST_F(CineShaderTest, TheFrameUniformReadsBackWhereTheProgramsReadIt) {
  namespace prep = cine::prep;
  prep::CineScene scene;
  scene.scene_seed = 7;
  scene.palette = {{0.05f, 0.05f, 0.1f}, {0.9f, 0.8f, 0.6f}, {0.2f, 0.4f, 0.9f}};
  core::scene::Camera camera;
  core::scene::Shot wide;
  wide.bars = 1.0f;
  // The second shot starts as a copy of the first, so it also lasts one bar; lens and yaw make the
  // two cameras differ.
  core::scene::Shot close = wide;
  close.lens = 85.0f;
  close.yaw = 40.0f;
  camera.shots = {wide, close};
  scene.camera_rig = camera;
  scene.sky = core::visuals::Sky{};
  scene.fog_volume = core::visuals::FogVolume{};
  scene.floor = core::visuals::Floor{};
  core::visuals::Light sun;
  sun.kind = core::visuals::LightKind::Sun;
  sun.position = {4, 10, 6};
  sun.shadow = true;
  core::visuals::Light key;
  key.kind = core::visuals::LightKind::Spot;
  key.position = {-3, 4, 5};
  key.color = 2;
  core::visuals::Light fill = key;
  fill.kind = core::visuals::LightKind::Point;
  // The sun is put second and the order is left as it is, so the light with the shadow flag must
  // arrive in slot 1, not in slot 0 where a fixed index would find it.
  scene.set_lights({key, sun, fill});
  scene.light_order = {0, 1, 2};
  scene.light_level = 1.0f;
  core::features::MusicFrame music;
  // The clock values have to agree with each other: 2.5 s at 120 beats a minute is beat 5, which
  // is bar 1.25 with four beats in a bar.
  music.time_s = 2.5f;
  music.tempo_bpm = 120.0f;
  music.beat = 5.0f;
  music.bar = 1.25f;
  CineRecords records;
  records.frame = prep::prep_camera_and_lights(scene, music, 96, 54, 1, std::nullopt, true).frame;
  const cine::Frame& f = records.frame;
  // These two stop the test if the lights did not arrive, since comparing zeros with zeros below
  // would prove nothing.
  ASSERT_EQ(f.cnt[0], 3.0f);
  ASSERT_EQ(f.lights[1].ex[0], 1.0f);
  const auto column = [](const cine::Mat4& mat, int i) { return Vec4{mat.c[i][0], mat.c[i][1], mat.c[i][2], mat.c[i][3]}; };
  struct Field {
    ProbeCase probe;
    Vec4 expected;
    const char* name;
  };
  // The expected side is taken from the prepared uniform itself, so this table checks the layout.
  // The values are checked separately after the loop.
  const std::vector<Field> fields{
      {with_ints(kFrameField, 0), f.eye, "eye"},
      {with_ints(kFrameField, 1), f.res, "res"},
      {with_ints(kFrameField, 2), f.cam, "cam"},
      {with_ints(kFrameField, 3), f.fwd, "fwd"},
      {with_ints(kFrameField, 12), f.jit, "jit"},
      {with_ints(kFrameField, 4, 0), f.lights[0].pos, "lights[0].pos"},
      {with_ints(kFrameField, 13, 0), f.lights[0].col, "lights[0].col"},
      {with_ints(kFrameField, 5, 1), f.lights[1].ex, "lights[1].ex"},
      {with_ints(kFrameField, 9, 3), column(f.vp, 3), "vp[3]"},
      {with_ints(kFrameField, 10, 3), column(f.shadow_vp, 3), "shadow_vp[3]"}};
  std::vector<ProbeCase> cases;
  for (const Field& field : fields) cases.push_back(field.probe);
  const auto results = run(records, cases);
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(results[i].x, bits_of(fields[i].expected)) << fields[i].name;
  EXPECT_EQ(f.res, (Vec4{96.0f, 54.0f, 1.0f / 96.0f, 1.0f / 54.0f}));
  EXPECT_EQ(f.jit[2], 150.0f);
}

// The eyes swarm's crop functions of the model program. The plate random is
// a sine hash that differs between GPUs, so its value is read back and the
// formulas around it are checked.
enum SwarmHelper : std::uint32_t { kSwarmPlate = 24, kSwarmOffset, kSwarmFragment };

ProbeCase swarm_case(SwarmHelper h, std::uint32_t row, Vec4 a, Vec4 b = {}) { return {{h, row, 0, 0}, a, b}; }

// A swarm copy of `presence` with 8 plates, its eye midpoint at (0, 0.1, 0.3)
// and eyeball radius 0.03, its crop 0.12 by 0.08 with feather 0.3 and slide 0.6.
cine::Elem swarm_row(float presence) {
  cine::Elem row;
  // Only the presence varies between rows. It is the share of the entrance completed: 0 leaves the
  // plates away and 1 has them home.
  row.lc[0] = {1.0f, presence, 8.0f, 3.5f};
  row.lc[1] = {0.0f, 0.1f, 0.3f, 0.03f};
  row.lc[2] = {0.12f, 0.08f, 0.3f, 0.6f};
  // The colour of the glow on seams and rim; the fragment test takes it from here for its own
  // reference.
  row.lc[3] = {0.8f, 0.4f, 0.2f, 1.0f};
  return row;
}

// Model-space point `up` of the way up plate `plate` of 8, `x` half widths
// aside, with the piece kind in w.
Vec4 on_plate(std::uint32_t plate, float x = 0.0f, float kind = 0.0f, float up = 0.5f) {
  // v is the share of the crop's height. For plate 3 at half its height v = 3.5 / 8 = 0.4375, so y
  // = 0.1 - 0.0625 x 2 x 0.08 = 0.09.
  const float v = (static_cast<float>(plate) + up) / 8.0f;
  return {x * 0.12f, 0.1f + (v - 0.5f) * 2.0f * 0.08f, 0.3f, kind};
}

TEST_F(CineShaderTest, SwarmPlatesStartAtTheirRandomPresenceAndComeHomeOver045) {
  CineRecords records;
  // A fresh CineRecords already holds an element row; clearing it makes row k the one with
  // presence k / 100.
  records.elems.clear();
  std::vector<float> presences;
  for (int k = 0; k <= 100; ++k) presences.push_back(static_cast<float>(k) / 100.0f);
  for (const float p : presences) records.elems.push_back(swarm_row(p));
  std::vector<ProbeCase> cases;
  for (std::uint32_t row = 0; row < presences.size(); ++row)
    for (std::uint32_t plate = 0; plate < 8; ++plate) cases.push_back(swarm_case(kSwarmPlate, row, on_plate(plate)));
  const auto results = run(records, cases);
  for (std::uint32_t plate = 0; plate < 8; ++plate) {
    std::optional<float> start;  // 0.55 × the plate's random
    for (std::size_t row = 0; row < presences.size(); ++row) {
      const ProbeResult& r = results[row * 8 + plate];
      ASSERT_EQ(r.fx(0), static_cast<float>(plate)) << "presence " << presences[row];
      const float share = r.fx(1);
      if (share > 0.0f && share < 1.0f) {
        // While a plate moves its share is (presence - start) / 0.45, so the start can be solved
        // for. A share of 0.2 at presence 0.4 means it began at 0.31. Each moving sample of a
        // plate must give the same start.
        const float begins = presences[row] - 0.45f * share;
        if (!start) start = begins;
        EXPECT_NEAR(begins, *start, 1e-4f) << "plate " << plate << " presence " << presences[row];
      }
    }
    ASSERT_TRUE(start) << plate;
    EXPECT_GE(*start, -1e-4f);
    // A start of at most 0.55 plus the travel of 0.45 ends at 1, so every plate is home at full
    // presence.
    EXPECT_LE(*start, 0.55f);
    for (std::size_t row = 0; row < presences.size(); ++row) {
      const float share = results[row * 8 + plate].fx(1);
      // The small margins skip presences right at the start and the end, where rounding decides
      // whether the share is exactly 0 or 1.
      if (presences[row] < *start - 1e-3f) {
        EXPECT_EQ(share, 0.0f) << plate;
      }
      if (presences[row] > *start + 0.451f) {
        EXPECT_EQ(share, 1.0f) << plate;
      }
    }
  }
}

TEST_F(CineShaderTest, SwarmPlatesSlideInFromAlternatingSidesAndFromBehind) {
  CineRecords records;
  records.elems = {swarm_row(0.0f), swarm_row(1.0f)};
  std::vector<ProbeCase> cases;
  for (std::uint32_t row = 0; row < 2; ++row)
    for (std::uint32_t plate = 0; plate < 4; ++plate) cases.push_back(swarm_case(kSwarmOffset, row, on_plate(plate)));
  const auto results = run(records, cases);
  for (std::uint32_t plate = 0; plate < 4; ++plate) {
    // Odd plates come from positive x and even ones from negative x.
    const float side = plate % 2 == 1 ? 1.0f : -1.0f;
    const ProbeResult& away = results[plate];
    // The slide of 0.6 is measured in full crop widths, 0.6 x 0.12 x 2 = 0.144. In depth the plate
    // starts four eyeball radii back, at -0.12.
    EXPECT_NEAR(away.fx(0), side * 0.6f * 0.12f * 2.0f, 1e-6f) << plate;
    EXPECT_EQ(away.fx(1), 0.0f);
    EXPECT_NEAR(away.fx(2), -4.0f * 0.03f, 1e-6f) << plate;
    // The results of the second row, at presence 1, begin after the four of the first. The offset
    // must be exactly 0 there, or a finished copy would stay displaced.
    const ProbeResult& home = results[4 + plate];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(home.fx(k), 0.0f) << plate;
  }
}

TEST_F(CineShaderTest, SwarmFragmentsOutsideTheCropOrOnPieceWallsAreDroppedAndTheRestFades) {
  CineRecords records;
  records.elems = {swarm_row(0.0f), swarm_row(1.0f), swarm_row(0.7f)};
  const Vec4 colour{0.5f, 0.6f, 0.7f, 0.0f};
  struct Case {
    std::uint32_t row;
    Vec4 at;
    bool dropped;
  };
  std::vector<Case> table{
      {0, on_plate(3), true},                // not yet moving
      {1, on_plate(3), false},               // home
      {1, on_plate(3, 1.05f), true},         // beyond the ellipse
      {1, on_plate(3, 0.9f), false},         // within it, near the rim
      {1, on_plate(3, 0.0f, 2.0f), true},    // a piece wall
      {1, on_plate(3, 0.0f, 1.0f), false},   // a piece face
      {1, on_plate(3, 0.0f, 0.0f, 0.98f), false},  // a seam at rest
  };
  // At presence 0.7 every plate has started; those not yet home glow at their seams.
  const std::size_t moving = table.size();
  for (std::uint32_t plate = 0; plate < 8; ++plate) table.push_back({2, on_plate(plate, 0.0f, 0.0f, 0.98f), false});
  std::vector<ProbeCase> cases;
  for (const Case& c : table) {
    // Every entry pushes two probes, the fragment at 2i and its plate at 2i + 1. The second
    // supplies the share that the reference needs, since the plate's random cannot be computed on
    // the CPU.
    cases.push_back(swarm_case(kSwarmFragment, c.row, c.at, colour));
    cases.push_back(swarm_case(kSwarmPlate, c.row, c.at));
  }
  const auto results = run(records, cases);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Case& c = table[i];
    const ProbeResult& r = results[2 * i];
    EXPECT_EQ(r.x[0], c.dropped ? 1u : 0u) << i;
    // A dropped fragment has no colour to compare.
    if (c.dropped) continue;
    const float qx = c.at[0] / 0.12f, qy = (c.at[1] - 0.1f) / 0.08f;
    // The distance from the crop's centre in units of its half axes: 1 is the rim of the ellipse,
    // and anything beyond is dropped.
    const float rho = std::hypot(qx, qy);
    // The feather covers the outer 0.3 of the radius and is squared. At 0.9 half widths aside on
    // plate 3, rho is about 0.909 and the fade about 0.09.
    const float fade = std::pow(std::clamp((1.0f - rho) / 0.3f, 0.0f, 1.0f), 2.0f);
    const float fy = (qy * 0.5f + 0.5f) * 8.0f - std::floor((qy * 0.5f + 0.5f) * 8.0f);
    // fy is the position within the plate, so min(fy, 1 - fy) is the distance to the nearer seam.
    // At 0.98 that is 0.02, which gives a seam of about 0.8.
    const float seam = 1.0f - smoothstep(0.0f, 0.07f, std::min(fy, 1.0f - fy));
    const float rim = smoothstep(0.88f, 1.0f, rho);
    const float share = results[2 * i + 1].fx(1);
    // The sine is 0 at shares 0 and 1 and greatest half way, so the glow belongs to the movement
    // alone.
    const float glow = (seam + rim) * std::sin(std::numbers::pi_v<float> * share);
    const Vec4 edge = records.elems[c.row].lc[3];
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.fy(k), colour[k] * fade + edge[k] * glow, 1e-5f) << i << " channel " << k;
    if (c.row == 1) {
      EXPECT_NEAR(r.fy(0), colour[0] * fade, 1e-6f) << "no glow at rest";
    }
  }
  float brightest = 0.0f;
  for (std::size_t i = moving; i < table.size(); ++i) brightest = std::max(brightest, results[2 * i].fy(0));
  // The comparison above would also pass if no plate were moving at 0.7, so one of them has to
  // glow visibly.
  EXPECT_GT(brightest, colour[0] + 0.1f) << "a moving plate's seam glows";
}

// ---- Wire and eyes ----

ProbeCase on_row(std::uint32_t helper, std::uint32_t row, Vec4 a = {}, Vec4 b = {}, std::uint32_t k = 0) {
  // The row goes into head[1] and the extra integer, such as a vertex number or the wire flag,
  // into head[2]. The helper is a plain number so that values of any of the enums fit.
  return {{helper, row, k, 0}, a, b};
}

// A face row (0) with its two eye rows (1 and 2): eyeballs of radius 0.1 at
// x = ±0.3, corners ±0.1 across, lids 0.06 up and 0.05 down.
CineRecords face_with_eyes(float blink, float follow) {
  CineRecords r;
  r.elems.resize(3);
  // The fourth lane tells whether the face has eyes; 1 does and the 0.4 used below does not. The
  // eye rows follow directly after their face.
  r.elems[0].l = {0, 0, 0, 1.0f};
  for (std::size_t k = 1; k < 3; ++k) {
    cine::Elem& eye = r.elems[k];
    const float x = k == 1 ? 0.3f : -0.3f;
    eye.a = {x, 0.0f, 0.0f, 0.1f};
    eye.b = {0.04f, 0.4f, 1.0f, 0.0f};
    // The two corners as x and y pairs, (-0.1, 0) and (0.1, 0.01). The slight slant makes a
    // swapped corner visible.
    eye.d = {-0.1f, 0.0f, 0.1f, 0.01f};
    // Upper lid height, lower lid depth, then the blink and the follow given by the caller.
    eye.e = {0.06f, 0.05f, blink, follow};
    eye.h = {0.02f, 1.0f, 0.0f, 0.5f};
  }
  return r;
}

TEST_F(CineShaderTest, EyeLidsLeaveFacesWithoutEyesAndFarPointsAlone) {
  CineRecords records = face_with_eyes(0.5f, 0.0f);
  records.elems.push_back(records.elems[0]);
  records.elems[3].l[3] = 0.4f;  // a face without eyes
  // The near point is about 0.097 from the first eye's centre, close to its surface. The far one
  // is about 0.46 from both eyes, beyond the reach of three radii, 0.3.
  const Vec4 near{0.3f, 0.055f, 0.08f, 0}, far{0.0f, 0.0f, 0.35f, 0}, n{0, 0, 1, 0};
  const auto results = run(records, {on_row(kEyeLid, 3, near, n), on_row(kEyeSocket, 3, near),
                                     on_row(kEyeLid, 0, far, n), on_row(kEyeSocket, 0, far), on_row(kEyeLid, 0, near, n)});
  for (int k = 0; k < 3; ++k) {
    // Points that are left alone must come back bit for bit, not merely close, hence the exact
    // comparison.
    EXPECT_EQ(results[0].fx(k), near[k]) << "no eyes, axis " << k;
    EXPECT_EQ(results[0].fy(k), n[k]) << "no eyes, normal axis " << k;
    EXPECT_EQ(results[2].fx(k), far[k]) << "beyond three radii, axis " << k;
  }
  EXPECT_EQ(results[1].fx(0), 0.0f);
  EXPECT_EQ(results[3].fx(0), 0.0f);
  const float moved = std::hypot(results[4].fx(0) - near[0], results[4].fx(1) - near[1], results[4].fx(2) - near[2]);
  // The last case shows that the same point does move on a face with eyes, so the checks above are
  // not met by lids that do nothing.
  EXPECT_GT(moved, 1e-4f) << "a lid point within reach rides the blink";
}

TEST_F(CineShaderTest, BlinkClosesBothLidsOnTheLineThirtyPercentUp) {
  struct Case {
    float blink, follow;
  };
  for (const Case c : {Case{1.0f, 0.0f}, Case{1.0f, 0.02f}, Case{0.0f, 0.0f}}) {
    const auto results = run(face_with_eyes(c.blink, c.follow),
                             {on_row(kLidShape, 1, {-0.05f, 0, 0, 0}), on_row(kLidShape, 1, {0.0f, 0, 0, 0}),
                              on_row(kLidShape, 1, {0.07f, 0, 0, 0})});
    for (const ProbeResult& r : results) {
      const float upper = r.fx(0), lower = r.fx(1);
      if (c.blink == 1.0f) {
        // An opening from -0.045 to 0.065 closes at -0.045 + 0.3 x 0.11 = -0.012. Both lids are
        // held to this one line, so no gap or overlap is left, with or without follow.
        const float line = lower + 0.3f * (upper - lower);
        EXPECT_NEAR(r.fy(0), line, 1e-6f) << "upper lid, follow " << c.follow;
        EXPECT_NEAR(r.fy(1), line, 1e-6f) << "lower lid, follow " << c.follow;
      } else {
        EXPECT_EQ(r.fy(0), upper);
        EXPECT_EQ(r.fy(1), lower);
      }
    }
    // The corners are at heights 0 and 0.01, so their line is at 0.005 in the middle, and the
    // upper lid rises 0.06 above it.
    EXPECT_NEAR(results[1].fx(0), 0.005f + 0.06f, 1e-6f) << "the rest opening at the middle";
  }
}

TEST_F(CineShaderTest, CorneaBulgesTheFrontAndTheIrisStaysInsideTheBall) {
  CineRecords records = face_with_eyes(0.0f, 0.0f);
  records.elems[2].b = {0.5f, 0.4f, 0.0f, 0.0f};  // no bulge; iris wider than the ball allows
  std::vector<ProbeCase> cases;
  // The eye has 48 x 64 quads of six vertices. A step of 97 shares no factor with that count, so
  // the sample moves through all quad corners and not one of them over and over.
  for (std::uint32_t v = 0; v < 48 * 64 * 6; v += 97) {
    cases.push_back(on_row(kEyePoint, 1, {}, {}, v));
    cases.push_back(on_row(kEyePoint, 2, {}, {}, v));
  }
  const auto results = run(records, cases);
  float front = 0.0f;
  // The cases alternate between row 1 with the bulge and row 2 without, so each pair is the same
  // vertex on both eyes.
  for (std::size_t i = 0; i < results.size(); i += 2) {
    const float bulged = std::hypot(results[i].fx(0), results[i].fx(1), results[i].fx(2));
    const float plain = std::hypot(results[i + 1].fx(0), results[i + 1].fx(1), results[i + 1].fx(2));
    EXPECT_NEAR(plain, 0.1f, 1e-6f) << "bulge 0 is a plain sphere, vertex " << cases[i].head[2];
    EXPECT_GE(bulged, 0.1f - 1e-6f);
    front = std::max(front, bulged);
  }
  EXPECT_GT(front, 0.1005f) << "the cornea stands out in front";
  // The requested 0.5 is cut to 0.9 x 0.1 = 0.09. The other eye's 0.04 is below the cap and passes
  // unchanged.
  EXPECT_NEAR(results[1].fy(0), 0.09f, 1e-7f) << "iris radius capped at 0.9 radius";
  EXPECT_NEAR(results[0].fy(0), 0.04f, 1e-7f);
}

TEST_F(CineShaderTest, RefractionBendsTheViewRayIntoTheEye) {
  const Vec4 n{0, 0, 1, 0};
  const float s = std::sin(0.5f);
  // The first vector points from the surface to the viewer, 0.5 radians off the normal. The result
  // points into the eye, so its signs are reversed.
  const auto results = run({}, {on_row(kEyeRefracted, 0, {s, 0, std::cos(0.5f), 0}, n), on_row(kEyeRefracted, 0, {0, 0, 1, 0}, n)});
  // Refraction divides the sine by the cornea's index: 0.4794 / 1.376 = 0.3484, on the opposite
  // side of the normal.
  EXPECT_NEAR(results[0].fx(0), -s / 1.376f, 1e-5f) << "Snell's law into the cornea";
  EXPECT_LT(results[0].fx(2), 0.0f);
  EXPECT_NEAR(results[1].fx(2), -1.0f, 1e-6f) << "straight in";
}

TEST_F(CineShaderTest, GridMetersFillWithTheirBands) {
  const Vec4 levels{0.2f, 0.5f, 0.6f, 0.3f};  // kick, bass, energy, high
  struct Case {
    std::uint32_t mode;
    Vec4 at;  // x, y, g, mid
    float visible;
  };
  // A line shows where the level of its band is above the fill at that point: bass 0.5 shows at
  // fill 0.09 and hides at 0.82. Mode 0 uses the bass for the lower point and the mid for the one
  // at height 0. Mode 3 ignores the levels.
  const std::vector<Case> table{
      {0, {0.5f, -0.2f, 0, 0.4f}, 1.0f},   // bass bar reaches x = 0.5 (fill 0.09)
      {0, {0.1f, -0.2f, 0, 0.4f}, 0.0f},   // fill 0.82 above bass
      {0, {0.3f, 0.0f, 0, 0.4f}, 0.0f},    // mid 0.4 below fill 0.45
      {1, {0, 0, 1.0f, 0}, 1.0f},          // fill 0.29 below bass
      {2, {0, 0.05f, 0, 0}, 1.0f},         // energy fills up from the chin
      {2, {0, 0.2f, 0, 0}, 0.0f},
      {3, {0.9f, 0.9f, 2.0f, 0}, 1.0f},    // the full cage
  };
  std::vector<ProbeCase> cases;
  for (const Case& c : table) cases.push_back({{kGridMeter, c.mode, 0, 0}, c.at, levels});
  const auto results = run({}, cases);
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_NEAR(results[i].fx(0), table[i].visible, 1e-6f) << i;
}

TEST_F(CineShaderTest, AccentModeShowsOneFullCagePerCycleAtOffsetZeroOrOne) {
  constexpr int kCycles = 60;
  const float first = 100008.0f;  // a multiple of 6: a cycle starts there
  std::vector<ProbeCase> cases;
  // Six steps make a cycle, and the steps around 100000 are still exact in a float. Starting on a
  // multiple of 6 lets the checks below cut the results into whole cycles.
  for (int i = 0; i < 6 * kCycles; ++i) cases.push_back(on_row(kGridStepMode, 0, {first + static_cast<float>(i), 6.0f, 1.0f, 0}));
  const auto results = run({}, cases);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    std::vector<int> full;
    for (int k = 0; k < 6; ++k) {
      const float mode = results[static_cast<std::size_t>(6 * cycle + k)].fx(0);
      // Mode 3 is the full cage and -1 shows nothing.
      if (mode == 3.0f) full.push_back(k);
      EXPECT_TRUE(mode == 3.0f || mode == -1.0f) << "no meter between the sweeps, cycle " << cycle << " step " << k;
    }
    ASSERT_EQ(full.size(), 1u) << "cycle " << cycle;
    EXPECT_LE(full[0], 1) << "cycle " << cycle;
  }
}

TEST_F(CineShaderTest, WithoutMusicTheProgramHidesTheCage) {
  CineRecords records;
  records.elems[0].q = {1.0f, 1.0f, 4.0f, 0.2f};  // on, 1 bar a step, full cage every 4, floor 0.2
  records.elems[0].t[3] = 1.0f;
  // The levels are high on purpose: the hidden cage must come from the absence of music and not
  // from quiet bands.
  records.frame.au = {0.9f, 0.9f, 0.1f, 0.9f};
  std::vector<ProbeCase> cases;
  // At four beats a bar, 32 beats are eight steps, two rounds of the four-step cycle, so the step
  // with the full cage is covered too. The step of 0.7 lands at changing places within a beat.
  for (float beat = 0.0f; beat < 32.0f; beat += 0.7f) {
    cases.push_back(on_row(kGridProgram, 0, {0.1f, 0.2f, 0.0f, 0.5f}, {beat, 0, 0, 0}));
  }
  for (const ProbeResult& r : run(records, cases)) EXPECT_EQ(r.fx(0), 0.0f);
  records.elems[0].q[0] = 0.0f;
  EXPECT_EQ(run(records, {cases[0]})[0].fx(0), 1.0f) << "program off: the whole cage";
}

TEST_F(CineShaderTest, DissolveBreaksOneRegionOfTheCycleAtATime) {
  CineRecords records;
  records.elems[0].s = {1.5f, 1.0f, 0.0f, 0.0f};  // gain above 1 counts as 1, one bar a region
  // jit[3] counts beats. 1.45 bars with one bar a region is 45 % into the second region.
  records.frame.jit[3] = 4.0f * 1.45f;              // step 1 (lips) at u = 0.45
  const auto results = run(records, {on_row(kWireDissolve, 0, {2, 0, 0, 0}), on_row(kWireDissolve, 0, {1, 0, 0, 0})});
  EXPECT_NEAR(results[0].fx(0), 1.0f, 1e-6f) << "the lips at full strength";
  EXPECT_EQ(results[1].fx(0), 0.0f) << "the eyes stay";
}


// ---- Model program ----

enum ModelHelper : std::uint32_t {
  // The numbering goes on after kGridStepMode. These are not Helper values, so calls through
  // `with` need a cast, while on_row takes them as they are.
  kDeform = 36, kRigWeight, kFaceOpen, kPartCode, kLaserSlot, kLaserCrack, kRunwayStrip, kRunwayPrism, kRunwayMat,
  kPartAlpha
};

// A face row (0) of wire height 1 with its nose at (0, 0, 0.5): the head a
// ball of radius 0.5 about the origin; every deformer row 0, rig off.
CineRecords head_row() {
  CineRecords r;
  // Written into the row a fresh CineRecords already has. The deformer tests start from this row
  // and raise single lanes, so what moves is due to the lane they set.
  cine::Elem& face = r.elems[0];
  face.a = {0, 1.0f, 0, 0};
  face.t = {0, 0, 0, 1.0f};
  face.u = {0, 0, 0.5f, 0};
  return r;
}

// Points over the front and sides of the head ball.
std::vector<Vec4> head_points() {
  std::vector<Vec4> points;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 9; ++j) {
      // This gives 108 points. The yaw runs from -1.4 to 1.35, less than a quarter turn either
      // way, so every point has positive z.
      const float yaw = -1.4f + 0.25f * static_cast<float>(i), pitch = -1.2f + 0.3f * static_cast<float>(j);
      points.push_back({0.5f * std::cos(pitch) * std::sin(yaw), 0.5f * std::sin(pitch),
                        0.5f * std::cos(pitch) * std::cos(yaw), 0.0f});
    }
  }
  return points;
}

// The piece random number k of the fracture cell holding p (22 cells a unit, mirrored in x).
float piece_rand(const Vec4& p, int k) {
  const float kf = static_cast<float>(k);
  // The absolute x makes mirrored points share a piece, and k shifts the cell coordinates so that
  // one cell yields several independent numbers. The formula has to stay equal to the shader's, as
  // the tests use it to predict what a piece does.
  return hash3f(std::floor(std::abs(p[0]) * 22.0f) + 13.0f * kf, std::floor(p[1] * 22.0f) + 7.0f * kf + 1.0f,
                std::floor(p[2] * 22.0f) + 5.0f);
}

Vec4 piece_site(const Vec4& p) {
  // The middle of the cell along one axis. For x = -0.1 the cell is floor(2.2) = 2, its middle 2.5
  // / 22 = 0.114, and copysign puts it back on the negative side as -0.114.
  const auto centre = [](float v) { return (std::floor(v * 22.0f) + 0.5f) / 22.0f; };
  return {std::copysign(centre(std::abs(p[0])), p[0]), centre(p[1]), centre(p[2]), 0.0f};
}

float distance3(const Vec4& a, const Vec4& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class ModelProgramTest : public CineShaderTest {
 protected:
  // Runs points through the deformers of row 0, either as skin or, with the flag in head[2], as
  // wire.
  std::vector<ProbeResult> deform(const CineRecords& records, const std::vector<Vec4>& points, bool wire = false) {
    std::vector<ProbeCase> cases;
    for (const Vec4& p : points) cases.push_back(on_row(kDeform, 0, p, {}, wire ? 1u : 0u));
    return run(records, cases);
  }
  // The fourth float is dropped because it carries the keep value and not a coordinate.
  static Vec4 pos(const ProbeResult& r) { return {r.fx(0), r.fx(1), r.fx(2), 0.0f}; }
};

TEST_F(ModelProgramTest, DeformersAtRestLeaveEveryVertexInPlaceAndTheRigTurnsOnlyTheHead) {
  const auto points = head_points();
  const auto results = deform(head_row(), points);
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LT(distance3(pos(results[i]), points[i]), 1e-5f) << i;

  CineRecords rigged = head_row();
  rigged.elems[0].f = {0, 0, 0, 1.0f};        // pivot at the origin, rig on
  rigged.elems[0].g = {0.5f, 0.2f, 0.1f, 0.3f};  // yaw, pitch, the neck band from 0.1 to 0.3 up
  rigged.elems[0].i = {0.2f, 0.4f, 0.0f, 0};
  // The first two points lie above and below the neck band. The third is inside it at height 0.2
  // but 0.8 to the side, so its weight of 0 must come from the sideways limit.
  const auto weights = run(rigged, {on_row(kRigWeight, 0, {0, 1.0f, 0, 0}), on_row(kRigWeight, 0, {0, -1.0f, 0, 0}),
                                    on_row(kRigWeight, 0, {0.8f, 0.2f, 0, 0})});
  EXPECT_FLOAT_EQ(weights[0].fx(0), 1.0f) << "head";
  EXPECT_FLOAT_EQ(weights[1].fx(0), 0.0f) << "torso";
  EXPECT_FLOAT_EQ(weights[2].fx(0), 0.0f) << "shoulder";
}

TEST_F(ModelProgramTest, HalfAnExplodeHoldsThePiecesThatLeaveLast) {
  CineRecords records = head_row();
  records.elems[0].dv = {0.5f, 0, 0, 0};
  records.elems[0].dt = {1.0f, 1.0f, 0, 0};
  const auto points = head_points();
  const auto half = deform(records, points);
  int held = 0, moving = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float r11 = piece_rand(points[i], 11), moved = distance3(pos(half[i]), points[i]);
    // Random number 11 delays a piece's departure. Pieces from 0.834 on have not left at half an
    // explode, those below 0.7 clearly have, and those between may have barely moved, so they are
    // not judged.
    if (r11 >= 0.834f) {
      EXPECT_LT(moved, 1e-5f) << i;
      ++held;
    } else if (r11 < 0.7f) {
      EXPECT_GT(moved, 1e-4f) << i;
      ++moving;
    }
  }
  // Both counts must be above 0, or one of the branches would have checked nothing.
  EXPECT_GT(held, 0);
  EXPECT_GT(moving, 0);
  records.elems[0].dv[0] = 1.0f;
  const auto full = deform(records, points);
  // At full amount even the pieces with the longest delay have left.
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_GT(distance3(pos(full[i]), points[i]), 1e-3f) << i;
}

TEST_F(ModelProgramTest, ShatterShrinksEverySkinPieceAndTheWireKeepsItsShape) {
  CineRecords records = head_row();
  records.elems[0].dw = {0, 0, 1.0f, 0};
  const auto points = head_points();
  const auto skin = deform(records, points);
  const auto wire = deform(records, points, true);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // At full shatter each skin vertex falls on the centre of its own piece, so the triangles have
    // no area left, while the same lane leaves the wire where it was.
    EXPECT_LT(distance3(pos(skin[i]), piece_site(points[i])), 1e-5f) << i;
    EXPECT_EQ(skin[i].fx(3), 0.0f) << "keep";
    EXPECT_LT(distance3(pos(wire[i]), points[i]), 1e-5f) << i;
  }
}

TEST_F(ModelProgramTest, ModelOffSendsEveryGroupOutAndTheFirstGroupGoesFirst) {
  CineRecords records = head_row();
  records.elems[0].dz = {0, 0, 1.0f, 1.0f};
  const auto points = head_points();
  const auto all_out = deform(records, points);
  records.elems[0].dz[2] = 0.3f;
  const auto early = deform(records, points);
  int first = 0, late = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The distance is taken from the piece's centre, which is the point that vertices gather on
    // when their piece shrinks.
    EXPECT_GT(distance3(pos(all_out[i]), piece_site(points[i])), 0.59f) << i;
    // The random is below 1, so the groups run from 0 to 7 and leave in that order.
    const int group = static_cast<int>(std::floor(piece_rand(points[i], 12) * 8.0f));
    if (group == 0) {
      // A group that has finished at 0.3 must be in the same place as at 1. Groups 1 to 3 may be
      // on their way and are not checked.
      EXPECT_LT(distance3(pos(early[i]), pos(all_out[i])), 1e-5f) << "fully out at 0.3: " << i;
      ++first;
    } else if (group >= 4) {
      EXPECT_LT(distance3(pos(early[i]), points[i]), 1e-5f) << "not started: " << i;
      ++late;
    }
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(late, 0);
}

TEST_F(ModelProgramTest, KeepZonesHoldEyesMouthAndNoseWhileTheRestOpens) {
  CineRecords records = head_row();
  records.elems[0].dh = {1.0f, 0, 0, 0};     // hole cap 1
  // 7 is 1 + 2 + 4, one bit for each zone.
  records.elems[0].dk = {7.0f, 10.0f, 0, 0};  // all three zones, ten blocks a unit, hole keep 0
  // One point on each eye, one at the mouth and one at the nose. They stay at the front of the
  // list, since the code below relies on their positions.
  const std::vector<Vec4> zones{{0.2f, 0.15f, 0.48f, 0}, {-0.2f, 0.15f, 0.48f, 0}, {0.05f, -0.2f, 0.48f, 0},
                                {0.0f, 0.05f, 0.5f, 0}};
  std::vector<ProbeCase> cases;
  for (const Vec4& p : zones) cases.push_back(on_row(kFaceOpen, 0, p));
  const auto points = head_points();
  for (const Vec4& p : points) cases.push_back(on_row(kFaceOpen, 0, p));
  const auto results = run(records, cases);
  for (std::size_t i = 0; i < zones.size(); ++i) EXPECT_EQ(results[i].x[0], 0u) << "zone point " << i;
  // Points clear of every zone: beside the eyes, above the brows, below the mouth or behind the face.
  std::size_t open = 0, clear = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec4& p = points[i];
    const float dy = p[1], dz = p[2] - 0.5f;
    // The box is drawn wider than the zones, so points near a zone's border are not counted on
    // either side.
    if (std::abs(p[0]) < 0.32f && dy > -0.38f && dy < 0.3f && dz >= -0.42f) continue;
    ++clear;
    open += results[zones.size() + i].x[0];
  }
  EXPECT_GT(clear, 20u);
  EXPECT_GT(open, clear * 9 / 10);
  records.elems[0].dk[0] = 0.0f;
  std::size_t zones_open = 0;
  // The first four cases are the zone points. They now have to open at least once, which shows
  // that the zones held them and not their position.
  for (const ProbeResult& r : run(records, std::vector<ProbeCase>(cases.begin(), cases.begin() + 4))) {
    zones_open += r.x[0];
  }
  EXPECT_GT(zones_open, 0u) << "without keep zones the same points open";
}

TEST_F(ModelProgramTest, ThePackedMaterialCodeDecodesAndSurvivesEveryPartKind) {
  // The step is 2^-22, so the fraction holds a 22-bit code and the integer part stays free for the
  // part kind. Between 2 and 4 a float's spacing is exactly 2^-22; from 4 on the lowest bit of the
  // code would be lost.
  constexpr float kStep = 1.0f / 4194304.0f;
  constexpr std::uint32_t kCode = 0x2ABCDEu;
  // 1921 is 15 x 128 + 1: the low seven bits are 1 and the next four are all set, which reads as
  // full transmission. The 0.125 is 2^19 steps and sets the bit that gives lanes 1.
  const auto results = run({}, {with(static_cast<Helper>(kPartCode), {0.125f + 1921.0f * kStep, 0, 0, 0}),
                                with(static_cast<Helper>(kPartCode), {1.0f + kCode * kStep, 0, 0, 0}),
                                with(static_cast<Helper>(kPartCode), {3.0f + kCode * kStep, 0, 0, 0})});
  EXPECT_EQ(results[0].x[0] & 127u, 1u) << "snippet";
  EXPECT_FLOAT_EQ(results[0].fy(0), 1.0f) << "transmission";
  EXPECT_FLOAT_EQ(results[0].fy(1), 0.0f) << "clearcoat";
  EXPECT_EQ(results[0].x[1], 1u) << "lanes";
  EXPECT_EQ(results[1].x[0], kCode);
  EXPECT_EQ(results[2].x[0], kCode);
}

TEST_F(ModelProgramTest, AlphaModesMaskBlendAndStayOpaque) {
  struct Case {
    float mode, texel, alpha;
  };
  // A negative mode is a mask with its threshold: at 0.5 the texel 0.4 gives -1, meaning discard,
  // and 0.6 gives fully opaque. Mode 2 ignores the texel. A mode between blends, 0.5 x 0.6 = 0.3.
  const Case cases[] = {{-0.5f, 0.4f, -1.0f}, {-0.5f, 0.6f, 1.0f}, {2.0f, 0.1f, 1.0f}, {0.5f, 0.6f, 0.3f}};
  std::vector<ProbeCase> probes;
  for (const Case& c : cases) probes.push_back(with(static_cast<Helper>(kPartAlpha), {c.mode, c.texel, 0, 0}));
  const auto results = run({}, probes);
  for (std::size_t i = 0; i < probes.size(); ++i) EXPECT_FLOAT_EQ(results[i].fx(0), cases[i].alpha) << i;
}

// A face row with one laser slot rooted at the nose, facing the lens.
CineRecords lasered(float crack_gain, float laser_gain) {
  CineRecords r = head_row();
  cine::Elem& face = r.elems[0];
  face.w[12] = {1.0f, 0.2f, 0.1f, 0};
  // The two gains are kept apart: the laser's is the first lane of w[15], the cracks' the first
  // lane of lc[28]. The light needs both.
  face.w[15] = {laser_gain, 2.0f, 1.0f, 0.5f};
  face.lc[0] = {0, 0, 0.5f, 1.0f};      // root a, on
  face.lc[1] = {0, 0, 1.0f, 0.9f};      // normal a, level
  face.lc[6] = {0.05f, 0.1f, 0.37f, 0};  // age, lead, seed
  face.lc[28] = {crack_gain, 0.2f, 4.0f, 1.0f};
  face.lc[29] = {2.0f, 0.5f, 1.0f, 1.0f};
  return r;
}

TEST_F(ModelProgramTest, LaserCracksGlowOnlyWithBothGainsAndCoolAfterTheirHold) {
  const Vec4 root{0.0f, 0.0f, 0.5f, 0}, beside{0.01f, 0.005f, 0.5f, 0};
  // One run with both gains and one with each gain at 0, at the root itself and at a point just
  // beside it.
  for (const auto& [crack, laser, lit] : {std::tuple{1.0f, 1.0f, true}, {0.0f, 1.0f, false}, {1.0f, 0.0f, false}}) {
    const auto r = run(lasered(crack, laser), {on_row(kLaserCrack, 0, root), on_row(kLaserCrack, 0, beside)});
    for (const ProbeResult& p : r) {
      const float light = p.fx(0) + p.fx(1) + p.fx(2);
      if (lit) {
        EXPECT_GT(light, 0.01f);
      } else {
        // Exactly 0, so that a face without lasers keeps its shading unchanged, in light as well
        // as in darkening.
        EXPECT_EQ(light, 0.0f);
        EXPECT_EQ(p.fx(3), 0.0f) << "no darkening";
      }
    }
  }
  CineRecords cooling = lasered(1.0f, 1.0f);
  // The level falls from 0.9 to 0.1 and the age rises from 0.05 to 0.5, well past the hold.
  cooling.elems[0].lc[1][3] = 0.1f;
  cooling.elems[0].lc[6][0] = 0.5f;
  const auto slot = run(cooling, {on_row(kLaserSlot, 0, {}, {}, 0)})[0];
  // The hold of 0.12 is taken off the age first and the rest is spread over a cooling time of 2:
  // 0.38 / 2 = 0.19.
  EXPECT_NEAR(slot.fx(0), (0.5f - 0.12f) / 2.0f, 1e-6f) << "cooling";
}

// A runway kit row: strips of one segment lit by pattern `pattern`.
CineRecords kit_row(float pattern) {
  CineRecords r;
  cine::Elem& kit = r.elems[0];
  // The strip colour with the mode in its fourth lane: 0.5 here, and the rim test raises it to
  // 1.5.
  kit.l = {0.8f, 0.4f, 0.2f, 0.5f};
  kit.r = {pattern, 1.0f, 0.5f, 1.0f};
  kit.j = {0.3f, 0.3f, 0.3f, 0.5f};
  r.frame.eye = {0, 0, 10.0f, 0};
  return r;
}

TEST_F(ModelProgramTest, BeatPulseStripsFlashOnTheBeatAndDecayByTheNext) {
  CineRecords records = kit_row(4.0f);
  records.frame.jit[3] = 8.0f;
  const float on_beat = run(records, {on_row(kRunwayStrip, 0, {0.3f, 0.5f, 0, 0})})[0].fx(0);
  // Just before beat 9, because at 9 itself the strip would flash again.
  records.frame.jit[3] = 8.999f;
  const float before_next = run(records, {on_row(kRunwayStrip, 0, {0.3f, 0.5f, 0, 0})})[0].fx(0);
  EXPECT_NEAR(on_beat, 1.0f, 1e-6f);
  EXPECT_NEAR(before_next, 0.43f, 0.005f);
}

TEST_F(ModelProgramTest, PrismKeepsGreyAndRimModeLightsHalfTheColourWithoutStrips) {
  CineRecords records = kit_row(4.0f);
  records.elems[0].dk = {0, 0, 0, 1.0f};
  const auto grey = run(records, {on_row(kRunwayPrism, 0, {0.5f, 0.5f, 0.5f, 0}, {0.3f, 0.6f, 0, 0})})[0];
  // Equal channels have no hue to shift, so the prism must return them as they came.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(grey.fx(i), 0.5f, 1e-5f);

  records.elems[0].l[3] = 1.5f;
  // The eye is on the z axis and the normal points along x, at a right angle to the view, where
  // the rim is strongest.
  const auto rim = run(records, {on_row(kRunwayMat, 0, {0, 0, 0, 0}, {1.0f, 0, 0, 0})})[0];  // grazing normal
  // Subtracting the base colour leaves the light added by the rim: half of (0.8, 0.4, 0.2), that
  // is (0.4, 0.2, 0.1).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rim.fx(i) - rim.fy(i), 0.5f * records.elems[0].l[static_cast<std::size_t>(i)], 1e-5f);
}

}  // namespace
}  // namespace render_test
