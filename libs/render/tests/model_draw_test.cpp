// The model program drawn through its pipelines at 96 x 54 under an
// orthographic camera (the view along -z): a generated head with its face
// row, a gear part and a runway kit plate; what the window share, light
// bodies, alpha masks and glitch leave of them, and goldens of the looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/models/meshes.hpp"
#include "test_support/golden.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
using render::models::FractureVert;
using render::models::Vertex;
using cine::world::GInst;

// The projection, the exact plate count of 27 x 27 and the goldens all depend on this size, so
// changing it means revisiting them together.
constexpr std::uint32_t kDrawWidth = 96;
constexpr std::uint32_t kDrawHeight = 54;
// This is 2 to the power of -22. Floats between 1 and 2 are spaced 2 to the power of -23 apart, so
// small multiples of this step can be added to 1.0 without rounding.
constexpr float kPackStep = 1.0f / 4194304.0f;

// x and y in units to clip space (a unit is 27 pixels), depth 0.5 − z / 100.
cine::Mat4 draw_orthographic() {
  // The factor 54/96 makes a unit as wide as it is high: 96 / 2 x 0.5625 = 27 pixels across, and
  // 54 / 2 = 27 down. The first index of `c` is the column, so c[3][2] is the depth offset. A
  // larger z is nearer the lens and gets a smaller depth.
  cine::Mat4 m = identity();
  m.c[0][0] = 54.0f / 96.0f;
  m.c[1][1] = 1.0f;
  m.c[2][2] = -0.01f;
  m.c[3][2] = 0.5f;
  return m;
}

// A ball of radius 0.5 about the origin as a triangle list; with `pieces`
// every vertex carries the fracture cell it lies in.
struct Mesh {
  // The two arrays run in parallel and must have the same length, since they are bound as vertex
  // buffers 0 and 2 of one draw.
  std::vector<Vertex> vertices;
  std::vector<FractureVert> fracture;
};

// Triangles are written out without an index buffer, as the draw is not indexed: 24 x 32 quads of
// six vertices make 4,608.
Mesh head_mesh(bool pieces) {
  constexpr int kRings = 24, kSegs = 32;
  // Ring 0 is the top pole and segment 0 faces +z, towards the lens. Segment 32 repeats the place
  // of segment 0 but has u = 1, so the texture does not run backwards across the seam.
  const auto at = [](int ring, int seg) {
    const float theta = 3.14159265f * static_cast<float>(ring) / kRings;
    const float phi = 6.2831853f * static_cast<float>(seg) / kSegs;
    const std::array<float, 3> n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
    return Vertex{{0.5f * n[0], 0.5f * n[1], 0.5f * n[2]}, n, {static_cast<float>(seg) / kSegs,
                                                               static_cast<float>(ring) / kRings}};
  };
  Mesh mesh;
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegs; ++s) {
      // Two triangles for each quad, as steps in ring and segment. At the poles one of the two
      // shrinks to practically no area, which the rasteriser drops, so the caps need no special
      // case.
      for (const auto& [dr, ds] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
        mesh.vertices.push_back(at(r + dr, s + ds));
      }
    }
  }
  for (const Vertex& v : mesh.vertices) {
    // A record is appended even without `pieces`, because the pipeline reads the third vertex
    // buffer either way.
    FractureVert f{};
    if (pieces) {
      // Cells are 4/22 of a unit wide, and the result is the middle of the cell: 0.3 x 5.5 = 1.65,
      // floor 1, so 1.5 x 4/22 = 0.273. For x the magnitude is quantised and the sign put back, so
      // mirrored vertices get mirrored cells even on a cell edge. Each vertex is placed by itself,
      // so a triangle across an edge has corners in different cells.
      const auto centre = [](float x) { return (std::floor(x * 22.0f / 4.0f) + 0.5f) * 4.0f / 22.0f; };
      f.piece = {std::copysign(centre(std::abs(v.position[0])), v.position[0]), centre(v.position[1]),
                 centre(v.position[2]), 1.0f};
    }
    mesh.fracture.push_back(f);
  }
  return mesh;
}

// A plate one unit wide, facing the lens, uv across it.
Mesh plate_mesh() {
  Mesh mesh;
  // Subtracting 0.5 centres the plate on the origin while uv still runs from 0 to 1. At scale 1 it
  // is 27 x 27 pixels on the target.
  const auto v = [](float x, float y) { return Vertex{{x - 0.5f, y - 0.5f, 0.0f}, {0, 0, 1}, {x, y}}; };
  mesh.vertices = {v(0, 0), v(1, 0), v(1, 1), v(0, 0), v(1, 1), v(0, 1)};
  mesh.fracture.assign(mesh.vertices.size(), FractureVert{});
  return mesh;
}

GInst instance(float kind, std::array<float, 3> at = {}, float scale = 1.0f) {
  GInst g;
  // The first three entries of m0 to m3 hold scale and position. The fourth ones stay 0 here and
  // are free for other data, which the gear test puts there.
  g.m0 = {scale, 0, 0, 0};
  g.m1 = {0, scale, 0, 0};
  g.m2 = {0, 0, scale, 0};
  g.m3 = {at[0], at[1], at[2], 0};
  g.col = {1, 1, 1, 2.0f};  // opaque
  g.prm = {0.0f, 1.0f, 1.0f, kind};
  return g;
}

// A face row (0) under one light from the front: its face grid of eight cells a unit.
CineRecords head_records() {
  // Each test takes a fresh copy as its baseline and changes elems[0] at most, so a difference
  // between two draws comes from the fields that test sets.
  CineRecords r;
  r.frame.vp = r.frame.vp_nj = draw_orthographic();
  // The shadow map uses the same projection as the view, so pixel counts of shadow draws can be
  // held to the same thresholds as the colour draws.
  r.frame.shadow_vp = draw_orthographic();
  r.frame.eye = {0.0f, 0.0f, 10.0f, 3.0f};
  r.frame.res = {kDrawWidth, kDrawHeight, 1.0f / kDrawWidth, 1.0f / kDrawHeight};
  r.frame.jit = {0, 0, 0, 0.3f};
  r.frame.cnt = {1, 0, 0, 0};
  r.frame.lights[0] = {{0, 0, 0, 2.0f}, {0.3f, -0.3f, -0.9f, 0}, {6.0f, 6.0f, 6.0f, 0}, {}};
  cine::Elem& face = r.elems[0];
  face.m = identity();
  face.a = {0, 1.0f, 1.0f, 8.0f};
  face.b = {0.2f, 0.6f, 1.0f, 0.6f};
  face.c = {0.8f, 0.7f, 0.6f, 0.0f};
  face.d = {1.0f, 0.3f, 0.1f, 0.0f};
  face.e = {1.0f, 0.0f, 1.0f, 0.0f};  // roughness factor, centre height, fully shown
  face.t = {0, 0, 0, 1.0f};
  face.u = {0, 0, 0.5f, 0};
  face.dy = {0.2f, 0.8f, 1.0f, 1.5f};
  return r;
}

class ModelDrawTest : public CineGpuTest {
 protected:
  struct Drawn {
    std::vector<float> rgba;
    std::vector<float> depth;
  };

  // One draw of `mesh` with `instances`; `base` is the part's base texture (one texel).
  Drawn draw(const CineRecords& records, const Mesh& mesh, const std::vector<GInst>& instances,
             std::array<float, 4> base = {1, 1, 1, 1}, bool shadow = false) {
    using enum gpu::BufferUsageBit;
    const BoundRecords bound = bind(records);
    // With a single texel, sampling gives the same value at any uv, so `base` applies to the whole
    // mesh and its alpha alone decides a mask.
    auto texel = make_target(1, 1);
    write_half(texel, base);
    auto texel_view = view_of(texel);
    const gpu::TextureView* dummy = &set().dummy.view;
    // A bind group has to fill each binding of its layout, so the inputs this draw has nothing for
    // get dummy views. The texel goes into the first two.
    auto io = must(cine::create_frame_bind_group(
        device_, set(), nullptr,
        {&texel_view, &texel_view, dummy, &set().dummy_depth.view, dummy, dummy, dummy}));
    auto colour = make_target(kDrawWidth, kDrawHeight);
    auto colour_view = view_of(colour);
    auto depth = make_target(kDrawWidth, kDrawHeight, gpu::TextureFormat::Depth32Float);
    auto depth_view = view_of(depth);
    const auto vb = buffer_of(std::as_bytes(std::span(mesh.vertices)), Vertex);
    const auto ib = buffer_of(std::as_bytes(std::span(instances)), Vertex);
    const auto fb = buffer_of(std::as_bytes(std::span(mesh.fracture)), Vertex);
    auto encoder = device_.create_command_encoder();
    std::vector<gpu::RenderPassColorAttachment> targets;
    // The shadow pass has no colour attachment, matching its depth-only pipeline. `rgba` then
    // stays empty and just `depth` may be looked at.
    if (!shadow) targets.push_back({&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}});
    auto pass = encoder.begin_render_pass({"model test", targets, gpu::RenderPassDepthAttachment{&depth_view}});
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, io);
    pass.set_pipeline(set().pipeline(shadow ? render::cine::Pipeline::ShadowModel : render::cine::Pipeline::GeomModel));
    // Slot order is part of the pipeline's vertex layout: mesh vertices, instances, then fracture
    // records.
    pass.set_vertex_buffer(0, vb);
    pass.set_vertex_buffer(1, ib);
    pass.set_vertex_buffer(2, fb);
    pass.draw(static_cast<std::uint32_t>(mesh.vertices.size()), static_cast<std::uint32_t>(instances.size()));
    pass.end();
    submit(encoder);
    Drawn out;
    if (!shadow) out.rgba = read_half(colour);
    const auto bytes = read_bytes(depth);
    // Depth32Float is four bytes a pixel; the bytes are copied into floats rather than read
    // through a cast pointer.
    out.depth.resize(bytes.size() / 4);
    std::memcpy(out.depth.data(), bytes.data(), bytes.size());
    return out;
  }
};

// Untouched pixels keep the cleared depth of 1, while the ball lies between 0.495 and 0.505 under
// this projection, so any value below 1 means something was drawn.
std::size_t covered(const std::vector<float>& depth) {
  return static_cast<std::size_t>(std::ranges::count_if(depth, [](float d) { return d < 1.0f; }));
}

std::size_t lit(const std::vector<float>& rgba) {
  std::size_t n = 0;
  // The sum is compared with 0.01 first and the resulting 0 or 1 is added to the count. Alpha is
  // left out, so an opaque black pixel is not lit.
  for (std::size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0.01f;
  return n;
}

TEST_F(ModelDrawTest, TheWindowShareDrawsNothingAtZeroAndEverythingAtOne) {
  CineRecords records = head_records();
  const Mesh head = head_mesh(false);
  const std::size_t whole = covered(draw(records, head, {instance(0.0f)}).depth);
  EXPECT_GT(whole, 300u) << "the ball is about 730 pixels";
  // Coverage is read from depth, so a share of 0 must discard the fragments and not just paint
  // them black.
  records.elems[0].e[2] = 0.0f;
  EXPECT_EQ(covered(draw(records, head, {instance(0.0f)}).depth), 0u);
  records.elems[0].e[2] = 0.5f;
  const std::size_t half = covered(draw(records, head, {instance(0.0f)}).depth);
  // The bounds are loose because half a share need not remove exactly half the pixels: with 600
  // for the whole, 151 to 449 would pass.
  EXPECT_GT(half, whole / 4);
  EXPECT_LT(half, whole * 3 / 4);
}

TEST_F(ModelDrawTest, ADotLightBodyLightsItsDotsByTheLitShare) {
  CineRecords records = head_records();
  records.elems[0].a[1] = 0.0f;
  records.elems[0].c = {1.0f, 0.5f, 0.2f, 0.0f};
  records.elems[0].bd = {1.0f, 1.0f, 1.0f, 2.0f};   // on, dots, dot emit 2
  records.elems[0].be = {6.0f, 0.35f, 1.0f, 0.0f};  // six cells a unit, radius 0.35, all lit
  const Mesh head = head_mesh(false);
  const auto all = draw(records, head, {instance(0.0f)});
  const std::size_t dots = covered(all.depth);
  EXPECT_GT(dots, 50u);
  EXPECT_LT(dots, covered(draw(head_records(), head, {instance(0.0f)}).depth)) << "gaps between the dots";
  // Equal counts mean an unlit dot is discarded and leaves no depth, instead of being drawn dark.
  EXPECT_EQ(lit(all.rgba), dots) << "every drawn pixel glows";
  records.elems[0].be[2] = 0.0f;
  EXPECT_EQ(covered(draw(records, head, {instance(0.0f)}).depth), 0u);
  records.elems[0].bd[1] = 2.0f;  // off
  // The share goes back to 1 so that the empty result can come from the off mode alone.
  records.elems[0].be[2] = 1.0f;
  EXPECT_EQ(covered(draw(records, head, {instance(0.0f)}).depth), 0u);
}

TEST_F(ModelDrawTest, AMaskCutsTexelsBelowItsCutoff) {
  CineRecords records = head_records();
  records.elems[0].a[1] = 0.0f;
  const Mesh plate = plate_mesh();
  GInst part = instance(0.0f);
  // A negative alpha in `col` marks a mask, with its magnitude as the cutoff: at 0.5, a texel
  // alpha of 0.4 is cut and 0.6 is kept.
  part.col[3] = -0.5f;
  EXPECT_EQ(covered(draw(records, plate, {part}, {1, 1, 1, 0.4f}).depth), 0u);
  // The count can be exact: the plate's sides fall on pixel centres, 34.5 and 61.5 across, and the
  // fill rule keeps one of two opposite sides, giving 27 columns and not 28.
  EXPECT_EQ(covered(draw(records, plate, {part}, {1, 1, 1, 0.6f}).depth), 27u * 27u);
}

TEST_F(ModelDrawTest, AGlitchedOutElementLeavesTheShadowMap) {
  CineRecords records = head_records();
  const Mesh head = head_mesh(false);
  // Without glitch the ball must reach the shadow map first, or the zero below would prove
  // nothing.
  EXPECT_GT(covered(draw(records, head, {instance(0.0f)}, {1, 1, 1, 1}, true).depth), 300u);
  records.elems[0].gx = {0.999f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(covered(draw(records, head, {instance(0.0f)}, {1, 1, 1, 1}, true).depth), 0u);
}

// The looks, with alpha set to 1 for the comparison.
void expect_golden(const std::string& name, const std::vector<float>& rgba) {
  // Alpha is overwritten in the encoded copy, so whatever the pass stores there cannot fail the
  // comparison.
  auto pixels = encoded(rgba);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  EXPECT_TRUE(test_support::matches_golden(name, kDrawWidth, kDrawHeight, pixels, {.levels = 2, .share = 0.004}));
}

TEST_F(ModelDrawTest, GoldenHeadWithItsFaceGrid) {
  expect_golden("model-head-grid", draw(head_records(), head_mesh(false), {instance(0.0f)}, {0.5f, 0.4f, 0.35f, 1}).rgba);
}

TEST_F(ModelDrawTest, GoldenHeadExplodedWithHolesOpen) {
  CineRecords records = head_records();
  records.elems[0].dv = {0.6f, 0.5f, 0.0f, 0.0f};
  records.elems[0].dt = {0.5f, 1.0f, 0.0f, 0.0f};
  records.elems[0].dh = {0.6f, 0.0f, 0.0f, 0.0f};
  records.elems[0].dk = {1.0f, 6.0f, 0.5f, 0.0f};
  expect_golden("model-head-exploded",
                draw(records, head_mesh(true), {instance(0.0f)}, {0.5f, 0.4f, 0.35f, 1}).rgba);
}

TEST_F(ModelDrawTest, GoldenGearPartWithTransmission) {
  CineRecords records = head_records();
  records.elems[0].a[1] = 0.0f;
  // 15 << 7 is 1,920, so the kind is 1 + 1,920 steps, about 1.000458, and the float holds it
  // exactly. The whole part and the packed number can thus both be recovered.
  GInst visor = instance(1.0f + (15u << 7u) * kPackStep, {0.0f, 0.0f, 0.0f}, 1.4f);
  visor.m0[3] = 0.1f;  // emissive rgb in the spare row
  visor.m1[3] = 0.4f;
  visor.m2[3] = 0.9f;
  visor.m3[3] = -1.0f;  // no normal map
  // The last value replaces the 2.0 with which `instance` marks a part opaque.
  visor.col = {0.6f, 0.8f, 1.0f, 1.0f};
  expect_golden("model-gear-glass", draw(records, plate_mesh(), {visor}, {1, 1, 1, 1}).rgba);
}

TEST_F(ModelDrawTest, GoldenRunwayKitPlateWithStrips) {
  CineRecords records = head_records();
  cine::Elem& kit = records.elems[0];
  // The row comes from `head_records`, so `a` is zeroed to drop the head's settings; b to e, t, u
  // and dy keep the head's values.
  kit.a = {0, 0, 0, 0};
  kit.j = {0.25f, 0.25f, 0.27f, 0.6f};
  kit.k = {0.0f, 0.25f, 0.5f, 0.0f};
  kit.l = {1.0f, 0.35f, 0.1f, 0.5f};
  kit.r = {2.0f, 1.0f, 0.4f, 4.0f};  // chase, once a bar, lit share 0.4, four segments
  kit.s = {0.0f, 0.37f, 0.0f, 2.0f};
  expect_golden("model-runway-strips", draw(records, plate_mesh(), {instance(0.0f, {}, 1.6f)}).rgba);
}

}  // namespace
}  // namespace render_test
