// The wire and eye programs drawn through their pipelines at 96 x 54 under
// an orthographic camera (48 pixels a unit, the view along -z): quad widths
// and coverage, culled primitives, lasers and eyes that must stay dark.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "cine_fixture.hpp"
#include "render/detail/cine/prep/eye_rows.hpp"
#include "render/detail/wire/inst.hpp"
#include "render/detail/wire/mesh.hpp"
#include "test_support/golden.hpp"
#include "test_support/test_data.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
using render::wire::WireInst;
using render::wire::WireKind;

constexpr std::uint32_t kWireWidth = 96;
constexpr std::uint32_t kWireHeight = 54;
constexpr std::uint32_t kEyeVertices = 48 * 64 * 6;

// x and y in units to clip space, depth 0.5 − z / 100.
cine::Mat4 orthographic() {
  cine::Mat4 m = identity();
  m.c[0][0] = 1.0f;
  m.c[1][1] = 96.0f / 54.0f;
  m.c[2][2] = -0.01f;
  m.c[3][2] = 0.5f;
  return m;
}

// A face row (0) whose cage draws in one flat grey: all palette slots the
// same colour, no program, no body shading, unit glow.
CineRecords face_records() {
  CineRecords r;
  r.frame.vp = r.frame.vp_nj = orthographic();
  r.frame.eye = {0.0f, 0.0f, 10.0f, 3.0f};
  r.frame.res = {kWireWidth, kWireHeight, 1.0f / kWireWidth, 1.0f / kWireHeight};
  cine::Elem& face = r.elems[0];
  face.m = identity();
  face.h = {1.0f, 2.0f, 3.0f, 0.0f};  // wire on, width 2 px, dots 3 px, no lift
  face.i = {0, 0, 0, 1.0f};
  face.a = {0, 0, 1.0f, 0};
  face.l = {1.0f, 1.0f, 1.0f, 0};
  face.d = {1.0f, 1.0f, 1.0f, 0};
  face.e = {0, -10.0f, 0, 0};
  face.t = {0, 0, 0, 1.0f};
  return r;
}

WireInst wire(WireKind kind, std::array<float, 3> a, std::array<float, 3> b, std::array<float, 4> s = {0.3f, 1, 0, 0}) {
  WireInst w;
  w.a = {a[0], a[1], a[2], 0.0f};
  w.b = {b[0], b[1], b[2], static_cast<float>(kind)};
  w.na = {0, 0, 1, 16.0f * 2.0f + 1.0f};
  w.nb = w.na;
  w.s = s;
  return w;
}

// A horizontal segment across the middle, its centre line on pixel row 27's centre.
WireInst across(float z = 0.0f) { return wire(WireKind::Segment, {-0.5f, -0.5f / 48.0f, z}, {0.5f, -0.5f / 48.0f, z}); }

struct Draw {
  std::string pipeline;
  std::vector<WireInst> wires;
};

class CineWireTest : public CineGpuTest {
 protected:
  // The draws in order into one HDR target with depth; RGBA floats back.
  std::vector<float> draw(const CineRecords& records, const std::vector<Draw>& draws) {
    using enum gpu::BufferUsageBit;
    const BoundRecords bound = bind(records);
    auto colour = make_target(kWireWidth, kWireHeight);
    auto colour_view = view_of(colour);
    auto depth = make_target(kWireWidth, kWireHeight, gpu::TextureFormat::Depth32Float);
    auto depth_view = view_of(depth);
    std::vector<gpu::Buffer> buffers;
    for (const Draw& d : draws) {
      if (!d.wires.empty()) buffers.push_back(buffer_of(std::as_bytes(std::span(d.wires)), Vertex));
    }
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_render_pass({"wire test",
                                           {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}},
                                           gpu::RenderPassDepthAttachment{&depth_view}});
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, bound.io_group);
    std::size_t buffer = 0;
    for (const Draw& d : draws) {
      pass.set_pipeline(set().pipeline(render::cine::pipeline_labelled(d.pipeline)));
      if (d.wires.empty()) {
        pass.draw(kEyeVertices, 2, 0, 1);  // the eyes of rows 1 and 2
        continue;
      }
      pass.set_vertex_buffer(0, buffers[buffer++]);
      pass.draw(6, static_cast<std::uint32_t>(d.wires.size()));
    }
    pass.end();
    submit(encoder);
    return read_half(colour);
  }
};

float red_at(const std::vector<float>& rgba, std::uint32_t x, std::uint32_t y) {
  return rgba[4 * (y * kWireWidth + x)];
}

float column_sum(const std::vector<float>& rgba, std::uint32_t x) {
  float sum = 0.0f;
  for (std::uint32_t y = 0; y < kWireHeight; ++y) sum += red_at(rgba, x, y);
  return sum;
}

float picture_sum(const std::vector<float>& rgba) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  return sum;
}

TEST_F(CineWireTest, ThinWiresDrawAtTheFloorWidthWithTheirCoverage) {
  CineRecords wide = face_records();
  CineRecords thin = wide;
  thin.elems[0].h[1] = 0.5f;
  const auto w = draw(wide, {{"cine wire", {across()}}});
  const auto t = draw(thin, {{"cine wire", {across()}}});
  const float peak_wide = red_at(w, 48, 27), peak_thin = red_at(t, 48, 27);
  ASSERT_GT(peak_wide, 0.05f);
  // A 0.5 px wire: 1.2 px at coverage 0.25 / 0.6, so its row sum is a quarter of the 2 px wire's.
  EXPECT_NEAR(column_sum(t, 48) / column_sum(w, 48), 0.25f, 0.04f);
  EXPECT_LE(peak_thin / peak_wide, 0.25f / 0.6f + 1e-3f);
  EXPECT_EQ(red_at(t, 48, 25), 0.0f) << "nothing two rows away";
  EXPECT_EQ(red_at(t, 48, 29), 0.0f);
}

TEST_F(CineWireTest, ACulledPrimitiveLeavesNoPixelAndNoDepth) {
  CineRecords records = face_records();
  WireInst burst = wire(WireKind::Burst, {0, 0, 0.5f}, {0, 0, 0.5f});  // bursts off: gain 0
  const auto alone = draw(records, {{"cine wire", {across(-0.5f)}}});
  const auto behind = draw(records, {{"cine wire burst", {burst}}, {"cine wire", {across(-0.5f)}}});
  EXPECT_EQ(picture_sum(behind), picture_sum(alone));
  EXPECT_GT(picture_sum(alone), 0.0f);
}

TEST_F(CineWireTest, TheLatePathTakesTheFramesJitterBackOut) {
  CineRecords still = face_records();
  CineRecords jittered = still;
  const float jx = 0.5f * 2.0f / kWireWidth, jy = -0.3f * 2.0f / kWireHeight;  // sub-pixel, in clip units
  jittered.frame.vp.c[3][0] += jx;
  jittered.frame.vp.c[3][1] += jy;
  jittered.frame.jit = {jx, jy, 0, 0};
  const WireInst slanted = wire(WireKind::Segment, {-0.5f, -0.2f, 0}, {0.5f, 0.3f, 0});
  const auto reference = draw(still, {{"cine wire", {slanted}}});
  EXPECT_EQ(draw(jittered, {{"cine wire late", {slanted}}}), reference);
  EXPECT_NE(draw(jittered, {{"cine wire", {slanted}}}), reference) << "the main path keeps the jitter";
}

// A face laser in slot 0 rooted at the centre, beam to the right, at `level`.
CineRecords laser_records(float level, bool twin = false) {
  CineRecords r = face_records();
  cine::Elem& face = r.elems[0];
  face.w[12] = {1.0f, 0.1f, 0.05f, 0};
  face.w[15] = {1.0f, 4.0f, 0.5f, 1.0f};  // gain, root width, length, hold
  face.lc[0] = {0, 0, 0, 1.0f};
  face.lc[1] = {0, 0, 1, level};
  face.lc[2] = {1, 0, 0, 0};
  face.lc[3] = {0, 0, 0, twin ? 1.0f : 0.0f};
  face.lc[4] = {0, 0, 1, 0};
  face.lc[5] = {-1, 0, 0, 0};
  face.lc[6] = {0.3f, 0, 0, 0};
  return r;
}

// Gear temples firing on kick event 0 while the armed piece is `armed`.
CineRecords gear_records(float armed) {
  CineRecords r = laser_records(0.0f);
  cine::Elem& face = r.elems[0];
  face.w[0] = {0.1f, 4.0f, 1.0f, 3.0f};
  face.w[1] = {0.9f, 0.9f, 0.9f, 0.9f};
  face.w[2] = {0.9f, 0, 0, 0};
  face.w[12][3] = 1.0f;  // gear laser gain
  face.w[13] = {0.1f, 1.0f, 0.1f, armed};
  face.w[14] = {0.1f, 0.1f, 1.0f, 0};
  return r;
}

TEST_F(CineWireTest, LasersFireOnlyAboveTheirLevelAndOnTheArmedPiece) {
  const WireInst face_root = wire(WireKind::Laser, {0, 0, 0}, {0, 0, 0}, {0.3f, 0, 0, 0});
  const WireInst face_twin = wire(WireKind::Laser, {0, 0, 0}, {0, 0, 0}, {0.3f, 1, 0, 0});
  WireInst temple = wire(WireKind::Laser, {0.1f, 0, 0}, {0.1f, 0, 0}, {0.3f, 1, 5, 0});
  temple.na = {1, 0, 0, 0};
  temple.nb = {0, 0, 0, 0};  // piece 0
  struct Case {
    const char* what;
    CineRecords records;
    WireInst laser;
    bool lit;
  };
  const std::vector<Case> table{
      {"band level 0.1", laser_records(0.1f), face_root, false},
      {"band level 0.8", laser_records(0.8f), face_root, true},
      {"the twin of a slot without one", laser_records(0.8f), face_twin, false},
      {"the twin of a mirrored slot", laser_records(0.8f, true), face_twin, true},
      {"no armed piece", gear_records(-1.0f), temple, false},
      {"piece 0 armed", gear_records(0.0f), temple, true},
  };
  for (const Case& c : table) {
    const float sum = picture_sum(draw(c.records, {{"cine wire", {c.laser}}}));
    if (c.lit) {
      EXPECT_GT(sum, 0.5f) << c.what;
    } else {
      EXPECT_EQ(sum, 0.0f) << c.what;
    }
  }
}

// An eyeball of radius 0.3 at the centre looking at the camera, row 1 of face row 0.
CineRecords eye_records() {
  CineRecords r = face_records();
  r.elems.resize(2);
  cine::Elem& eye = r.elems[1];
  eye.m = identity();
  eye.a = {0, 0, 0, 0.3f};
  eye.b = {0.12f, 0.4f, 1.0f, 0.0f};
  eye.c = {0.2f, 0.35f, 0.6f, 0.5f};
  eye.d = {-0.3f, 0, 0.3f, 0};
  eye.e = {0.2f, 0.2f, 0, 0};
  eye.f = {0.8f, 0.75f, 0.7f, 0.3f};
  eye.g = {0.05f, 1.0f, 1.0f, 0.5f};
  return r;
}

TEST_F(CineWireTest, AnEyeDrawsItsBallAndAZeroMatrixDrawsNothing) {
  const auto open = draw(eye_records(), {{"cine eyes", {}}});
  EXPECT_GT(picture_sum(open), 1.0f);
  float darkest = 1e9f;
  for (std::uint32_t x = 40; x < 56; ++x) darkest = std::min(darkest, red_at(open, x, 27));
  EXPECT_GE(darkest, 0.0f);
  CineRecords hidden = eye_records();
  hidden.elems[1].m = cine::Mat4{};
  EXPECT_EQ(picture_sum(draw(hidden, {{"cine eyes", {}}})), 0.0f);
}

// The committed cage fixture built into its primitives, with the bursts of
// its dots and one face laser, on face row 0 scaled to fill the frame.
std::vector<WireInst> fixture_cage(CineRecords& r) {
  const auto path = test_support::test_data() / "wire" / "face_cage.obj";
  const render::wire::ModelReader no_skin = [](const std::filesystem::path&) {
    return std::expected<render::models::MeshData, std::string>(std::unexpected(std::string("no skin")));
  };
  auto mesh = render::wire::build_wire_mesh({path, {}, 2, std::nullopt, 0.0f, 0.0f}, no_skin);
  EXPECT_TRUE(mesh.has_value());
  if (!mesh) return {};
  cine::Elem& face = r.elems[0];
  face.m = identity();
  for (int k = 0; k < 3; ++k) face.m.c[k][k] = 0.7f;
  face.u = {mesh->nose[0], mesh->nose[1], mesh->nose[2], 0};
  face.t = {1.0f, 1.0f, 1.0f, mesh->height};
  face.e[1] = mesh->nose[1];
  face.l = {0.2f, 0.7f, 1.0f, 0};
  face.d = {1.0f, 0.3f, 0.6f, 0};
  face.r = {1.0f, 0.15f, 0.3f, 0.7f};
  face.v = {1.0f, 1.5f, 1.0f, 1.0f};
  face.w[0] = {0.2f, 4.0f, 1.0f, 2.0f};
  face.w[1] = {0.8f, 0.7f, 0.8f, 0.6f};
  face.w[2] = {0.5f, 0, 0, 0};
  face.w[12] = {1.0f, 0.2f, 0.1f, 0};
  face.w[15] = {1.0f, 3.0f, 0.8f, 1.0f};
  face.lc[0] = {mesh->nose[0], mesh->nose[1], mesh->nose[2], 1.0f};
  face.lc[1] = {0, 0, 1, 0.9f};
  face.lc[2] = {0.8f, 0.3f, 0.5f, 0};
  face.lc[6] = {0.2f, 0, 0, 0};
  r.frame.au = {0.8f, 0.7f, 0.8f, 0.6f};
  r.frame.au2 = {0.5f, 0.0f, 0.0f, 0.3f};
  std::vector<WireInst> all = mesh->instances;
  const auto bursts = render::wire::wire_inputs(mesh->instances, {mesh->nose[0], mesh->nose[1], mesh->nose[2], mesh->height}, 64);
  all.insert(all.end(), bursts.begin(), bursts.end());
  all.push_back(wire(WireKind::Laser, {0, 0, 0}, {0, 0, 0}, {0.4f, 0, 0, 0}));
  return all;
}

struct CageCase {
  const char* name;
  float beat;
  float full_every;  // q.z: 1 shows the full cage every step; at 1000 step 100001 shows meter 0
};

class CineWireGolden : public CineWireTest, public ::testing::WithParamInterface<CageCase> {};

TEST_P(CineWireGolden, TheCageInItsMeterMode) {
  const CageCase& c = GetParam();
  CineRecords r = face_records();
  const auto cage = fixture_cage(r);
  r.elems[0].q = {1.0f, 1.0f, c.full_every, 0.1f};
  r.frame.jit[3] = c.beat;
  auto pixels = encoded(draw(r, {{"cine wire", cage}}));
  // The wire adds light at alpha 0 over what is there; shown here over black.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  EXPECT_TRUE(test_support::matches_golden(std::string("cine-wire-") + c.name, kWireWidth, kWireHeight, pixels,
                                           {.levels = 2, .share = 0.002}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CineWireGolden,
                         ::testing::Values(CageCase{"meter-0", 5.2f, 1000.0f}, CageCase{"full-3", 1.0f, 1.0f}),
                         [](const auto& info) { return info.index == 0 ? "Meter0" : "FullCage"; });

// The eye pair of a face as the scene preparation writes it, drawn open and mid-blink.
TEST_F(CineWireTest, AnEyePairOpenAndMidBlink) {
  core::scene::FaceLook look;
  core::eyes::EyesLook eyes;
  eyes.left.iris = {-0.065f, 0.0f, 0.1f};
  eyes.right.iris = {0.065f, 0.0f, 0.1f};
  eyes.glance = eyes.micro = eyes.drift = eyes.camera_lock = 0.0f;
  CineRecords r = face_records();
  for (int k = 0; k < 3; ++k) r.elems[0].m.c[k][k] = 5.0f;
  r.frame.cnt = {1, 0, 0, 0};
  r.frame.lights[0] = {{0, 0, 0, 2.0f}, {0.0f, -0.29f, -0.96f, 0}, {4.0f, 3.8f, 3.6f, 0}, {}};
  const auto still = [](float) { return render::cine::prep::Angles{}; };
  const auto rows = render::cine::prep::eye_pair_rows({look, eyes, {}, 1.0f, 0, r.elems[0]}, still, {1.0f, {}, {}});
  r.elems.push_back(rows[0]);
  r.elems.push_back(rows[1]);
  for (const float blink : {0.0f, 0.5f}) {
    r.elems[1].e[2] = r.elems[2].e[2] = blink;
    const auto pixels = encoded(draw(r, {{"cine eyes", {}}}));
    EXPECT_TRUE(test_support::matches_golden(blink == 0.0f ? "cine-eyes-open" : "cine-eyes-mid-blink", kWireWidth,
                                             kWireHeight, pixels, {.levels = 2, .share = 0.002}));
  }
}

}  // namespace
}  // namespace render_test
