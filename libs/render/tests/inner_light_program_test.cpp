// The inner light programs on lavapipe: the shafts gathered from an open
// mask written by the test, the composite onto a frame and the dust motes,
// each drawn through its pipeline of the set with the head of the cinematic
// frame (a face row at the origin seen from 6 units in front), and the open
// mask drawn from a model; a golden of the light through a pattern of holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/models/meshes.hpp"
#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

using render::cine::Elem;
using render::cine::InnerU;
using render::cine::world::GInst;

// Runs the inner light's passes one at a time on inputs the tests make up, so each program can be
// checked without the frame driver. The light flows from a half-size mask of open skin to
// quarter-size shafts, then onto the full-size frame, and last to the dust motes drawn over it.
// `pass` holds the shared work of binding, drawing and reading back, and the thin wrappers above
// it choose the pipeline, the target and the inputs. The open mask itself is tested separately,
// drawn from a quad.
constexpr std::uint32_t kInnerW = 96, kInnerH = 54;          // the frame
constexpr std::uint32_t kMaskW = 48, kMaskH = 27;  // half
// 54 / 4 is 13.5, rounded down to 13.
constexpr std::uint32_t kShaftW = 24, kShaftH = 13;  // quarter

// The cases of the open mask test show what matters here: `a[1]` at 0 makes the row no face, and
// `keep` at 1 with `dh[0]` at 0 leaves the skin without holes.
Elem face_row(float keep = 0.0f) {
  Elem e{};
  e.m = identity();
  e.a = {8.0f, 1.0f, 1.0f, 0.0f};
  e.dk = {0.0f, 6.0f, keep, 0.0f};
  e.dh = {1.0f, 0.0f, 0.0f, 0.0f};
  return e;
}

CineRecords inner_records(Elem face = face_row()) {
  CineRecords r = world_camera({0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, -1.0f}, kInnerW, kInnerH);
  // Row 0 is a blank filler so that the face sits in row 1, the row that `light` and the drawn
  // instance name.
  r.elems = {Elem{}, face};
  return r;
}

// The light at the head centre (row 1), white, 48 samples, full reach, 64 motes.
InnerU light() {
  InnerU u;
  u.c = {0.0f, 0.0f, 0.0f, 1.0f};
  u.col = {1.0f, 1.0f, 1.0f, 0.0f};
  // The second value is the sample count. The first weights the samples along the way; at 1 they
  // count equally.
  u.p = {0.97f, 48.0f, 0.85f, 0.35f};
  u.q = {0.4f, 0.6f, 1.0f, 3.0f};
  // The third value is the number of motes, which `dust` also reads as its instance count.
  u.r = {0.25f, 1.1f, 64.0f, 0.0f};
  // Frame size, then mask size; they must match the textures that are bound.
  u.s = {kInnerW, kInnerH, kMaskW, kMaskH};
  u.t = {1.0f, 0.0f, 0.0f, 0.0f};
  return u;
}

// A mask of (open, skin) per half-size pixel.
using Mask = std::vector<std::array<float, 2>>;

// Skin over a disc around the centre, open in the cells `open` picks.
Mask disc_mask(bool (*open)(int x, int y)) {
  Mask m(kMaskW * kMaskH, {0.0f, 0.0f});
  for (int y = 0; y < static_cast<int>(kMaskH); ++y) {
    for (int x = 0; x < static_cast<int>(kMaskW); ++x) {
      // The centre of the mask: (48 - 1) / 2 is 23.5 and (27 - 1) / 2 is 13.
      const float dx = static_cast<float>(x) - 23.5f, dy = static_cast<float>(y) - 13.0f;
      // A radius of 10. On the middle row, x = 33 gives 9.5 squared, 90.25, and is inside; x = 34
      // gives 110.25 and stays (0, 0), neither skin nor open.
      if (dx * dx + dy * dy > 100.0f) continue;
      m[static_cast<std::size_t>(y) * kMaskW + static_cast<std::size_t>(x)] = {open(x, y) ? 1.0f : 0.0f, 1.0f};
    }
  }
  return m;
}
bool closed(int, int) { return false; }
// Cells of 3 x 3 pixels, with one diagonal of cells in three open. At (24, 12) the sum is 8 + 4 =
// 12, so open; at (27, 12) it is 13, so closed.
bool holes(int x, int y) { return (x / 3 + y / 3) % 3 == 0; }

class InnerLightProgramTest : public CineGpuTest {
 protected:
  // `texel` is the size of one pixel in bytes and must fit `format`, since the rows are packed
  // without gaps: a mask row is 48 x 4 = 192 bytes.
  gpu::Texture texture_of(std::uint32_t w, std::uint32_t h, gpu::TextureFormat format, std::span<const std::byte> bytes,
                          std::uint32_t texel) {
    gpu::Texture t = make_target(w, h, format);
    must(queue_.write_texture({&t}, bytes, {0, w * texel, h}, {w, h, 1}));
    return t;
  }
  gpu::Texture mask_texture(const Mask& m) {
    std::vector<std::uint16_t> halves;
    // Two halves per pixel, open first and then skin, the channel order of the mask target.
    for (const auto& [open, skin] : m) halves.insert(halves.end(), {float_to_half(open), float_to_half(skin)});
    return texture_of(kMaskW, kMaskH, gpu::TextureFormat::Rg16Float, std::as_bytes(std::span(halves)), 4);
  }
  gpu::Texture shaft_texture(const std::vector<float>& values) {
    std::vector<std::uint16_t> halves;
    for (float v : values) halves.push_back(float_to_half(v));
    return texture_of(kShaftW, kShaftH, gpu::TextureFormat::R16Float, std::as_bytes(std::span(halves)), 2);
  }
  // The same depth at every pixel, so a test places the whole scene in front of the head or far
  // behind it with one number.
  gpu::Texture depth_texture(float depth) {
    const std::vector<float> d(kInnerW * kInnerH, depth);
    return texture_of(kInnerW, kInnerH, gpu::TextureFormat::R32Float, std::as_bytes(std::span(d)), 4);
  }
  gpu::Texture frame_texture(float level) {
    gpu::Texture t = make_target(kInnerW, kInnerH);
    std::vector<float> rgba(kInnerW * kInnerH * 4, level);
    // Alpha starts at index 3 and is set to 1 whatever the level.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 1.0f;
    write_half(t, rgba);
    return t;
  }

  // Bound as bindings 1 to 4 in this order. The names are neutral because each pipeline is given
  // different pictures in `a`, `b` and `c`. These are references, so the textures must live until
  // `pass` returns.
  struct Inputs {
    const gpu::Texture& a;
    const gpu::Texture& b;
    const gpu::Texture& c;
    const gpu::Texture& depth;
  };
  // One pass of `pipeline` into a target of `format`, cleared to zero or
  // starting as `start`; `draw` records the draw. The target's half floats back.
  template <typename Draw>
  std::vector<float> pass(const CineRecords& r, const InnerU& u, const char* pipeline, Inputs in,
                          gpu::TextureFormat format, std::uint32_t w, std::uint32_t h, Draw draw,
                          const gpu::Texture* start = nullptr) {
    // Kept in a local for the whole pass, because its groups are set on the encoder further down.
    const BoundRecords bound = bind(r);
    const gpu::Buffer uniform = uniform_with(std::as_bytes(std::span(&u, 1)));
    const gpu::TextureView a = view_of(in.a), b = view_of(in.b), c = view_of(in.c), depth = view_of(in.depth);
    const gpu::BindGroup inner = must(device_.create_bind_group(
        {"inner light", &set().inner_layout, {{0, gpu::BufferBinding{&uniform}}, {1, &a}, {2, &b}, {3, &c}, {4, &depth}}}));
    gpu::Texture target = make_target(w, h, format);
    // `start` is copied and the copy drawn on, so the caller's texture keeps its content. It must
    // have the target's size and format.
    if (start) {
      auto copy = device_.create_command_encoder();
      copy.copy_texture_to_texture({start}, {&target}, {w, h, 1});
      // Submitted before the pass is recorded, so the copy is done by the time the pass loads the
      // target.
      submit(copy);
    }
    const gpu::TextureView view = view_of(target);
    auto encoder = device_.create_command_encoder();
    // Load keeps the copied picture under the draw; Clear starts from zero, so what is read back
    // is the draw's own output.
    auto p = encoder.begin_render_pass(
        {"inner test", {{&view, nullptr, start ? gpu::LoadOp::Load : gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}});
    p.set_bind_group(0, bound.frame_group);
    p.set_bind_group(1, bound.io_group);
    p.set_bind_group(2, inner);
    // The pipeline is looked up by its label, and its colour format has to be the `format` passed
    // in.
    p.set_pipeline(set().pipeline(render::cine::pipeline_labelled(pipeline)));
    draw(p);
    p.end();
    submit(encoder);
    return read_half(target);
  }
  std::vector<float> shafts(const CineRecords& r, const InnerU& u, const gpu::Texture& mask) {
    // Zeros in both remaining slots, so the result owes nothing to an earlier shaft picture.
    const gpu::Texture last = shaft_texture(std::vector<float>(kShaftW * kShaftH, 0.0f));
    // 10000 units away, far behind the head at 6, so no surface gets in the way.
    const gpu::Texture depth = depth_texture(1e4f);
    // Three vertices and no vertex buffer: one triangle for the whole target.
    return pass(r, u, "inner shaft", {mask, last, last, depth}, gpu::TextureFormat::R16Float, kShaftW, kShaftH,
                [](gpu::RenderPassEncoder& p) { p.draw(3, 1); });
  }
  std::vector<float> composite(const CineRecords& r, const InnerU& u, const gpu::Texture& frame,
                               const gpu::Texture& shaft, const gpu::Texture& mask) {
    const gpu::Texture depth = depth_texture(1e4f);
    // The frame is an input and not the target; the combined picture goes to a new texture, read
    // back as four floats per pixel.
    return pass(r, u, "inner comp", {frame, shaft, mask, depth}, gpu::TextureFormat::Rgba16Float, kInnerW, kInnerH,
                [](gpu::RenderPassEncoder& p) { p.draw(3, 1); });
  }
  std::vector<float> dust(const CineRecords& r, const InnerU& u, const gpu::Texture& shaft, float depth_at,
                          const gpu::Texture* onto = nullptr) {
    const gpu::Texture depth = depth_texture(depth_at);
    // Taken from the uniform, so the count drawn and the count the program reads cannot drift
    // apart.
    const auto motes = static_cast<std::uint32_t>(u.r[2]);
    // Six vertices, two triangles, for each mote. Without `onto` the target starts black and the
    // sum is the motes' light alone.
    return pass(r, u, "inner dust", {shaft, shaft, shaft, depth}, gpu::TextureFormat::Rgba16Float, kInnerW, kInnerH,
                [&](gpu::RenderPassEncoder& p) { p.draw(6, motes); }, onto);
  }
};

float total(const std::vector<float>& values) {
  float s = 0.0f;
  for (float v : values) s += v;
  return s;
}

float sum_red(const std::vector<float>& rgba) {
  float s = 0.0f;
  // Red alone, because an alpha of 1 would add 96 x 54 = 5184 to the sum and swamp the light.
  for (std::size_t i = 0; i < rgba.size(); i += 4) s += rgba[i];
  return s;
}

TEST_F(InnerLightProgramTest, ClosedSkinGivesNoShaftsAndLeavesTheFrameAsItWas) {
  const CineRecords r = inner_records();
  const gpu::Texture mask = mask_texture(disc_mask(closed));
  const std::vector<float> s = shafts(r, light(), mask);
  EXPECT_EQ(total(s), 0.0f);
  const gpu::Texture frame = frame_texture(0.25f);
  // Read back from the texture, so both sides of the exact comparison have been through half
  // floats.
  const std::vector<float> before = read_half(frame);
  EXPECT_EQ(composite(r, light(), frame, shaft_texture(s), mask), before);
}

TEST_F(InnerLightProgramTest, OpenHolesCastShaftsUnlessTheCentreIsBehindTheCamera) {
  const CineRecords r = inner_records();
  const gpu::Texture mask = mask_texture(disc_mask(holes));
  const std::vector<float> front = shafts(r, light(), mask);
  EXPECT_GT(total(front), 1.0f);

  InnerU behind = light();
  behind.c[2] = 10.0f;  // past the camera at z = 6
  const std::vector<float> none = shafts(r, behind, mask);
  EXPECT_EQ(total(none), 0.0f);
  // The holes still glow.
  const gpu::Texture frame = frame_texture(0.0f);
  // The frame is black and the shafts are zero, so the light found here comes from the open cells
  // of the mask.
  const std::vector<float> lit = composite(r, behind, frame, shaft_texture(none), mask);
  EXPECT_GT(sum_red(lit), 1.0f);
}

TEST_F(InnerLightProgramTest, TheSampleCountIsHeldToFourThroughSixtyFour) {
  const CineRecords r = inner_records();
  const gpu::Texture mask = mask_texture(disc_mask(holes));
  const auto with = [&](float samples) {
    InnerU u = light();
    u.p[1] = samples;
    u.p[0] = 1.0f;  // equal weights: the mean depends on every sample
    return shafts(r, u, mask);
  };
  // 1 is raised to 4 and 500 lowered to 64, so the pictures match exactly. The last check shows
  // that the count does change the result between those limits.
  EXPECT_EQ(with(1.0f), with(4.0f));
  EXPECT_EQ(with(500.0f), with(64.0f));
  EXPECT_NE(with(4.0f), with(64.0f));
}

TEST_F(InnerLightProgramTest, MotesShineOnlyInShaftsAndNeverBehindASurface) {
  const CineRecords r = inner_records();
  // Shafts at full strength everywhere, so where the motes happen to lie does not matter.
  const gpu::Texture lit_air = shaft_texture(std::vector<float>(kShaftW * kShaftH, 1.0f));
  const gpu::Texture dark = shaft_texture(std::vector<float>(kShaftW * kShaftH, 0.0f));
  EXPECT_GT(sum_red(dust(r, light(), lit_air, 1e4f)), 0.5f);
  EXPECT_EQ(sum_red(dust(r, light(), dark, 1e4f)), 0.0f);
  // A surface 1 unit from the camera hides the motes around the head, 6 away.
  EXPECT_EQ(sum_red(dust(r, light(), lit_air, 1.0f)), 0.0f);
}

// The open mask drawn from a quad of the face model, as the open pass draws it.
class InnerOpenTest : public InnerLightProgramTest {
 protected:
  std::vector<float> open_mask(const CineRecords& r, float scene_depth) {
    using render::models::Vertex;
    const auto v = [](float x, float y) { return Vertex{{x, y, 0.0f}, {0, 0, 1}, {0, 0}}; };
    // Two triangles covering -1 to 1 in x and y at z = 0, with normals towards the camera at z =
    // 6.
    const std::vector<Vertex> quad = {v(-1, -1), v(1, -1), v(1, 1), v(-1, -1), v(1, 1), v(-1, 1)};
    // Default entries, one for each vertex, because the third vertex buffer is read in step with
    // the first.
    const std::vector<render::models::FractureVert> pieces(quad.size());
    GInst inst{};
    // Identity, one column at a time with the position last, so the quad stays at the origin.
    inst.m0 = {1, 0, 0, 0};
    inst.m1 = {0, 1, 0, 0};
    inst.m2 = {0, 0, 1, 0};
    inst.m3 = {0, 0, 0, 1};
    inst.prm = {1.0f, 0.0f, 0.0f, 0.0f};  // row 1, the head's own skin
    using enum gpu::BufferUsageBit;
    // From here `Vertex` is the buffer usage bit and hides the vertex struct, so the quad has to
    // be built above.
    const gpu::Buffer vertices = buffer_of(std::as_bytes(std::span(quad)), Vertex | CopyDst);
    const gpu::Buffer instances = buffer_of(std::as_bytes(std::span(&inst, 1)), Vertex | CopyDst);
    const gpu::Buffer fracture = buffer_of(std::as_bytes(std::span(pieces)), Vertex | CopyDst);
    // Fills the three picture slots, since the bind group needs a texture in each; only the depth
    // varies between cases.
    const gpu::Texture none = shaft_texture(std::vector<float>(kShaftW * kShaftH, 0.0f));
    const gpu::Texture depth = depth_texture(scene_depth);
    return pass(r, light(), "inner open", {none, none, none, depth}, gpu::TextureFormat::Rg16Float, kMaskW, kMaskH,
                [&](gpu::RenderPassEncoder& p) {
                  p.set_vertex_buffer(0, vertices);
                  p.set_vertex_buffer(1, instances);
                  p.set_vertex_buffer(2, fracture);
                  p.draw(6, 1);
                });
  }
};

// (open, skin) sums over the mask.
std::array<float, 2> sums(const std::vector<float>& rg) {
  std::array<float, 2> s{};
  // Two floats per pixel; the comma keeps both additions inside the loop.
  for (std::size_t i = 0; i < rg.size(); i += 2) s[0] += rg[i], s[1] += rg[i + 1];
  return s;
}

TEST_F(InnerOpenTest, TheMaskMarksOpenSkinWhereTheHeadIsNearest) {
  struct Case {
    const char* what;
    Elem row;
    float scene_depth;
    bool skin, open;
  };
  // Differs from the first case in one value, so a blank mask here is due to the row not being a
  // face.
  Elem not_face = face_row();
  not_face.a[1] = 0.0f;
  Elem kept = face_row(1.0f);
  kept.dh[0] = 0.0f;  // no holes at all
  // The quad is 6 units from the camera: a scene depth of 10000 leaves it nearest, while 2 puts a
  // surface in front and both channels stay zero. With the skin kept, the skin channel is still
  // written and the open one is not.
  const Case cases[] = {{"holes open", face_row(), 1e4f, true, true},
                        {"skin kept", kept, 1e4f, true, false},
                        {"a surface in front", face_row(), 2.0f, false, false},
                        {"not a face", not_face, 1e4f, false, false}};
  for (const Case& c : cases) {
    const std::array<float, 2> s = sums(open_mask(inner_records(c.row), c.scene_depth));
    EXPECT_EQ(s[1] > 0.0f, c.skin) << c.what;
    EXPECT_EQ(s[0] > 0.0f, c.open) << c.what;
  }
}

TEST_F(InnerLightProgramTest, TheLightThroughAPatternOfHolesWithDust) {
  const CineRecords r = inner_records();
  const gpu::Texture mask = mask_texture(disc_mask(holes));
  // Uses the programs' own results from one pass to the next, where the tests above feed in
  // made-up pictures.
  const gpu::Texture shaft = shaft_texture(shafts(r, light(), mask));
  const gpu::Texture frame = frame_texture(0.02f);
  const std::vector<float> comp = composite(r, light(), frame, shaft, mask);
  // The composite was read back as floats, so it is written to a texture again for the motes to be
  // drawn over.
  gpu::Texture onto = make_target(kInnerW, kInnerH);
  write_half(onto, comp);
  InnerU u = light();
  u.q[2] = 40.0f;  // bright motes, so that they show in the picture
  // Also raises the number of instances drawn from 64 to 400, as `dust` takes its count from here.
  u.r[2] = 400.0f;
  const std::vector<float> picture = dust(r, u, shaft, 1e4f, &onto);
  // The motes add light to the composite, so the golden is known to contain them.
  EXPECT_GT(sum_red(picture), sum_red(comp));
  EXPECT_TRUE(test_support::matches_golden("inner-light-holes", kInnerW, kInnerH, opaque_picture(picture)));
}

}  // namespace
}  // namespace render_test
