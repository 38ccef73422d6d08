// The geometry program drawn through the pipeline set at 64 x 36: one pixel
// of the lighting against its formula, and the sky of every kind and a
// floor with a terrain world against goldens (rewritten with
// ZZ_UPDATE_GOLDENS=1, then looked at before they are committed).
#include <algorithm>
#include <cmath>
#include <string>

#include "cine_fixture.hpp"
#include "test_support/golden.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
namespace frame = render::frame;
using frame::math::Vec3;

// The aspect 64 / 36 is written out as literals in camera_records, so a change of size has to be
// made there too, and the goldens drawn at this size redone.
constexpr std::uint32_t kGeomW = 64;
constexpr std::uint32_t kGeomH = 36;

// Matrices are held by column: a point p lands at scale * p + at. Only the diagonal and the last
// column are written; the other entries keep what a new Mat4 holds.
cine::Mat4 scaled_at(Vec3 scale, Vec3 at) {
  cine::Mat4 m;
  m.c[0][0] = scale.x;
  m.c[1][1] = scale.y;
  m.c[2][2] = scale.z;
  m.c[3] = {at.x, at.y, at.z, 1.0f};
  return m;
}

// A flat grid over -0.5..0.5 in x and z facing up (counter-clockwise seen
// from above), `cells` squares a side, as an unindexed list of position and normal.
std::vector<float> flat_grid(int cells) {
  std::vector<float> v;
  // Appends one six-float vertex. Corners shared by neighbouring squares are repeated, so
  // flat_grid(1) gives 6 vertices and flat_grid(24) gives 24 * 24 * 6 = 3456.
  const auto corner = [&](int i, int j) {
    const float x = static_cast<float>(i) / static_cast<float>(cells) - 0.5f;
    const float z = static_cast<float>(j) / static_cast<float>(cells) - 0.5f;
    v.insert(v.end(), {x, 0.0f, z, 0.0f, 1.0f, 0.0f});
  };
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      // Two triangles a square. The first runs (0,0), (0,1), (1,1) in (x, z); its edges (0,0,1)
      // and (1,0,1) have the cross product (0,1,0), which is the upward normal stored in each
      // vertex. Swapping two corners would turn the face over.
      for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}}) corner(i + di, j + dj);
    }
  }
  return v;
}

// Spreads the matrix over four columns. `row` must be the position in the records' elems of the
// element the mesh belongs to.
cine::world::GInst instance(const cine::Mat4& m, float row) {
  cine::world::GInst g;
  g.m0 = m.c[0];
  g.m1 = m.c[1];
  g.m2 = m.c[2];
  g.m3 = m.c[3];
  g.col = {1, 1, 1, 1};
  g.prm = {row, 0.25f, 0, 0};
  return g;
}

// One mesh drawn with its instances.
struct Drawn {
  std::vector<float> vertices;
  std::vector<cine::world::GInst> instances;
};

class CineGeomTest : public CineGpuTest {
 protected:
  // The sky behind the meshes, drawn into an HDR target; RGBA floats back.
  std::vector<float> draw(const CineRecords& records, const std::vector<Drawn>& meshes) {
    using enum gpu::BufferUsageBit;
    const BoundRecords bound = bind(records);
    auto colour = make_target(kGeomW, kGeomH);
    auto colour_view = view_of(colour);
    auto depth = make_target(kGeomW, kGeomH, gpu::TextureFormat::Depth32Float);
    auto depth_view = view_of(depth);
    // Two buffers a mesh, vertices at 2 * i and instances at 2 * i + 1. They are all made before
    // the pass opens and live until the function returns, after the submit.
    std::vector<gpu::Buffer> buffers;
    for (const Drawn& mesh : meshes) {
      buffers.push_back(buffer_of(std::as_bytes(std::span(mesh.vertices)), Vertex));
      buffers.push_back(buffer_of(std::as_bytes(std::span(mesh.instances)), Vertex));
    }
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_render_pass(
        {"cine test", {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, gpu::RenderPassDepthAttachment{&depth_view}});
    // Set once, and used by both the mesh draws and the sky draw that follows.
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, bound.io_group);
    pass.set_pipeline(set().pipeline(render::cine::Pipeline::Geom));
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      pass.set_vertex_buffer(0, buffers[2 * i]);
      pass.set_vertex_buffer(1, buffers[2 * i + 1]);
      // Six floats make one vertex, so the count is in vertices and not in floats.
      pass.draw(static_cast<std::uint32_t>(meshes[i].vertices.size() / 6),
                static_cast<std::uint32_t>(meshes[i].instances.size()));
    }
    // Comes after the meshes, in the same pass, so the depth they wrote is already there. It needs
    // no vertex buffer, which is why an empty mesh list still gives a full sky.
    pass.set_pipeline(set().pipeline(render::cine::Pipeline::Sky));
    pass.draw(3);
    pass.end();
    submit(encoder);
    return read_half(colour);
  }
};

// A camera 1.5 above the floor looking slightly down along -z.
CineRecords camera_records() {
  CineRecords r;
  const Vec3 eye{0.0f, 1.5f, 6.0f};
  const auto vp = frame::math::perspective(1.0f, 64.0f / 36.0f, 0.1f, 200.0f) *
                  frame::math::look_to(eye, Vec3{0.0f, -0.12f, -1.0f}, Vec3{0.0f, 1.0f, 0.0f});
  r.frame.vp = r.frame.vp_nj = vp;
  r.frame.eye = {eye.x, eye.y, eye.z, 5.0f};
  r.frame.res = {kGeomW, kGeomH, 1.0f / kGeomW, 1.0f / kGeomH};
  // tan(0.5) is the tangent of half the 1.0 radian field of view given to perspective; near, far
  // and aspect repeat its other arguments. Change them together.
  r.frame.cam = {0.1f, 200.0f, std::tan(0.5f), 64.0f / 36.0f};
  // The view direction (0, -0.12, -1) is about 1.007 long, so it is divided by that to make fwd a
  // unit vector.
  const float length = std::hypot(0.12f, 1.0f);
  r.frame.fwd = {0.0f, -0.12f / length, -1.0f / length, 0.0f};
  r.frame.inv_vp = render::frame::math::inverse(vp);
  // The first number is the kind of sky, which the tests overwrite.
  r.frame.sky = {0, 1.0f, 0.5f, 0.2f};
  r.frame.sky1 = {0.9f, 0.45f, 0.2f, 0};
  r.frame.sky2 = {0.2f, 0.35f, 0.9f, 0};
  r.frame.bg = {0.05f, 0.06f, 0.09f, 0};
  r.env.p = {0, 1, 0, 0};
  return r;
}

TEST_F(CineGeomTest, APointLitFloorPixelFollowsTheLightingFormula) {
  // Looking straight down on the floor through an orthographic projection:
  // clip x = world x / 4, clip y = -world z / 4, depth 0.5.
  CineRecords r;
  // Column 1 is left alone: every floor point has y = 0, so it adds nothing to the result.
  r.frame.vp.c[0] = {0.25f, 0, 0, 0};
  r.frame.vp.c[2] = {0, -0.25f, 0, 0};
  r.frame.vp.c[3] = {0, 0, 0.5f, 1};
  r.frame.eye = {0, 5, 0, 0};
  r.frame.res = {kGeomW, kGeomH, 1.0f / kGeomW, 1.0f / kGeomH};
  r.frame.cam = {0.1f, 100, 0.5f, 1};
  r.frame.flrc = {0.5f, 0.4f, 0.3f, 0};
  r.frame.flr = {0, 0.6f, 0, 0};
  r.frame.cnt = {1, 0, 0, 0};
  const Vec3 light{1.0f, 2.0f, 0.5f};
  r.frame.lights[0] = {{light.x, light.y, light.z, 1}, {}, {6, 6, 6, 0}, {}};
  r.elems[0].m = scaled_at({1, 1, 1}, {0, 0, 0});
  r.elems[0].a = {7, 0, 1, 0};
  // Scaled by 8, the unit square spans -4..4, which is -1..1 in clip space, so the floor fills the
  // target.
  const auto pixels = draw(r, {{flat_grid(1), {instance(scaled_at({8, 1, 8}, {0, 0, 0}), 0)}}});

  const int px = 40, py = 12;
  // Half a pixel is added to reach the centre: pixel (40, 12) gives ndc (0.2656, 0.3056) and so
  // the floor point (1.0625, 0, -1.2222).
  const float ndc_x = (px + 0.5f) / kGeomW * 2.0f - 1.0f, ndc_y = 1.0f - (py + 0.5f) / kGeomH * 2.0f;
  const Vec3 p{4.0f * ndc_x, 0.0f, -4.0f * ndc_y};
  const Vec3 n{0, 1, 0};
  const Vec3 v = frame::math::normalize_or(Vec3{0, 5, 0} - p, n);
  const Vec3 to_light = light - p;
  const float d2 = frame::math::dot(to_light, to_light);
  const Vec3 l = to_light * (1.0f / std::sqrt(d2));
  const Vec3 h = frame::math::normalize_or(l + v, n);
  // nl needs no clamp here, as the light is above the floor: 2 / sqrt(6.97) is about 0.76.
  const float nv = std::max(frame::math::dot(n, v), 0.001f), nl = frame::math::dot(n, l);
  // 0.36 is the square of the 0.6 set in flr, so the two must change together.
  const float a = 0.36f, a2 = a * a, x = frame::math::dot(n, h) * frame::math::dot(n, h) * (a2 - 1.0f) + 1.0f;
  const float distribution = a2 / (3.14159265f * x * x + 1e-6f);
  const float k = (a + 1.0f) * (a + 1.0f) / 8.0f;
  const float geometry = nv / (nv * (1.0f - k) + k) * (nl / (nl * (1.0f - k) + k));
  const float fresnel = 0.04f + 0.96f * std::pow(1.0f - std::max(frame::math::dot(h, v), 0.0f), 5.0f);
  const float specular = distribution * geometry * fresnel / (4.0f * nv * nl + 0.0001f);
  const std::array<float, 3> base{0.5f, 0.4f, 0.3f};
  for (int c = 0; c < 3; ++c) {
    const float diffuse = (1.0f - fresnel) * base[static_cast<std::size_t>(c)] / 3.14159265f;
    const float expected = (diffuse + specular) * 6.0f / d2 * nl;
    // Rows of four floats a pixel: red of pixel (40, 12) is at (12 * 64 + 40) * 4 = 3232. Alpha is
    // not compared.
    const float drawn = pixels[(static_cast<std::size_t>(py) * kGeomW + px) * 4 + static_cast<std::size_t>(c)];
    EXPECT_NEAR(drawn, expected, 0.01f * expected) << "channel " << c;
  }
}

class CineSkyGoldenTest : public CineGeomTest, public ::testing::WithParamInterface<int> {};

TEST_P(CineSkyGoldenTest, TheSkyOfEachKind) {
  CineRecords r = camera_records();
  r.frame.sky[0] = static_cast<float>(GetParam());
  // No meshes, so the picture is the sky alone.
  const auto pixels = encoded(draw(r, {}));
  EXPECT_TRUE(test_support::matches_golden("cine-sky-" + std::to_string(GetParam()), kGeomW, kGeomH,
                                           pixels, {.levels = 2, .share = 0.0}));
}

// Each value has a golden of its own, cine-sky-0 to cine-sky-5; a new kind needs one as well.
INSTANTIATE_TEST_SUITE_P(Kinds, CineSkyGoldenTest, ::testing::Values(0, 1, 2, 3, 4, 5));

TEST_F(CineGeomTest, AFloorWithATerrainWorld) {
  CineRecords r = camera_records();
  r.frame.sky[0] = 5;
  r.frame.flr = {0, 0.4f, 0.5f, 0.3f};
  r.frame.flr2 = {0.3f, 1, 0, 1};
  r.frame.flrc = {0.35f, 0.37f, 0.4f, 0};
  r.frame.flr3 = {1.2f, 1.0f, 0.5f, 2.0f};
  r.frame.pd = {0, 0.6f, 0.3f, 0.2f};
  r.frame.au = {0.5f, 0.3f, 0.4f, 0.2f};
  r.frame.jit[3] = 2.25f;
  r.frame.cnt = {2, 0, 0, 0};
  // The length of (0.3, -1, -0.4), about 1.118, which makes the first light's direction a unit
  // vector.
  const float sun = std::hypot(0.3f, 1.0f, 0.4f);
  r.frame.lights[0] = {{0, 0, 0, 2}, {0.3f / sun, -1.0f / sun, -0.4f / sun, 0}, {3, 2.8f, 2.6f, 0}, {}};
  r.frame.lights[1] = {{-3, 2, -4, 1}, {}, {20, 10, 5, 0}, {}};
  cine::Elem floor;
  floor.m = scaled_at({1, 1, 1}, {0, 0, 0});
  floor.a = {7, 0, 1, 0};
  cine::Elem terrain;
  terrain.m = scaled_at({1, 1, 1}, {0, 0, -20});
  terrain.a = {0, 3, 30, 4};
  terrain.b = {0.5f, 0, 0.5f, 0};
  terrain.c = {0.3f, 0.35f, 0.3f, 1.0f};
  terrain.d = {0.2f, 0.8f, 1.0f, 0.1f};
  terrain.e = {0.6f, 1, 0, 0};
  // The order matters: the instances below name the floor as row 0 and the terrain as row 1.
  r.elems = {floor, terrain};
  const auto pixels = encoded(draw(r, {{flat_grid(1), {instance(scaled_at({80, 1, 80}, {0, 0, 0}), 0)}},
                                       {flat_grid(24), {instance(scaled_at({1, 1, 1}, {0, 0, 0}), 1)}}}));
  EXPECT_TRUE(test_support::matches_golden("cine-floor-terrain", kGeomW, kGeomH, pixels,
                                           {.levels = 2, .share = 0.0}));
}

}  // namespace
}  // namespace render_test
