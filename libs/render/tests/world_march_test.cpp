// The raymarched block cube: its distance map through the harness (grid,
// hidden inner blocks, gap, round, layer turns), the slot codes of the motion
// row, the march's tiles with and without codes, missing rays with and
// without the halo, its written depth against other worlds, and the cube
// with a turning layer, the playhead and the halo against a golden
// (rewritten with ZZ_UPDATE_GOLDENS=1, then looked at before it is committed).
#include <algorithm>
#include <cmath>
#include <string>

#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;

constexpr float kMissed = 1.0e9f;

CineRecords march_scene(const cine::Elem& row, const cine::Elem& motion) {
  CineRecords r = world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  r.frame.sky = {0, 1.0f, 0.5f, 0.2f};
  r.frame.sky1 = {0.9f, 0.45f, 0.2f, 0};
  r.frame.sky2 = {0.2f, 0.35f, 0.9f, 0};
  r.frame.bg = {0.05f, 0.06f, 0.09f, 0};
  r.elems = {cine::Elem{}, row, motion};
  return r;
}

// Centre of block cell `id` of an n-grid with the given pitch.
Vec4 cell_centre(std::array<int, 3> id, int n, float pitch) {
  Vec4 p{};
  for (std::size_t k = 0; k < 3; ++k) p[k] = (static_cast<float>(id[k]) - 0.5f * static_cast<float>(n - 1)) * pitch;
  return p;
}

// The world point of clip position (x, y, z).
std::array<float, 3> unproject(const render::frame::math::Mat4& m, float x, float y, float z) {
  std::array<float, 4> p{};
  for (int row = 0; row < 4; ++row) p[row] = m.c[0][row] * x + m.c[1][row] * y + m.c[2][row] * z + m.c[3][row];
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

// Entry `slot` of the motion row's codes: entry slot mod 4 of vector slot / 4 of m's columns, then a to l.
float& code_entry(cine::Elem& e, std::size_t slot) {
  const std::size_t v = slot / 4, k = slot % 4;
  if (v < 4) return e.m.c[v][k];
  cine::Vec4* const fields[] = {&e.a, &e.b, &e.c, &e.d, &e.e, &e.f, &e.g, &e.h, &e.i, &e.j, &e.k, &e.l};
  return (*fields[v - 4])[k];
}

class MarchTest : public WorldGpuTest {
 protected:
  std::vector<WorldResult> map_at(const CineRecords& r, const std::vector<Vec4>& points) {
    std::vector<WorldCase> cases;
    for (const Vec4& p : points) cases.push_back({{kMarMap, 0, 1, 0}, p, {}});
    return probe(r, cases);
  }
  // The march of rays from the eye through clip positions (x, y).
  std::vector<WorldResult> march(const CineRecords& r, const std::vector<std::array<float, 2>>& ndc) {
    std::vector<WorldCase> cases;
    for (const auto& [x, y] : ndc) {
      const auto far = unproject(r.frame.inv_vp, x, y, 0.7f), near = unproject(r.frame.inv_vp, x, y, 0.3f);
      cases.push_back({{kMarFrag, 0, 1, 0}, {far[0] - near[0], far[1] - near[1], far[2] - near[2], 0.002f}, {}});
    }
    return probe(r, cases);
  }
};

TEST_F(MarchTest, TheGridHidesOnlyTheInnerBlocksAndStopsAtEight) {
  struct Case {
    float grid;
    int n;
  };
  const float pitch = march_row().a[3];
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{8, 8}, Case{12.7f, 8}, Case{0, 1}}) {
    cine::Elem e = march_row();
    e.k[3] = c.grid;
    std::vector<Vec4> centres;
    std::vector<bool> hidden;
    for (int z = 0; z < c.n; ++z) {
      for (int y = 0; y < c.n; ++y) {
        for (int x = 0; x < c.n; ++x) {
          centres.push_back(cell_centre({x, y, z}, c.n, pitch));
          const auto inner = [&](int v) { return v > 0 && v < c.n - 1; };
          hidden.push_back(inner(x) && inner(y) && inner(z));
        }
      }
    }
    const auto got = map_at(march_scene(e, march_motion()), centres);
    int blocks = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (hidden[i]) {
        EXPECT_EQ(got[i].r[0][0], kMissed) << "grid " << c.grid << ", cell " << i;
      } else {
        EXPECT_LT(got[i].r[0][0], 0.0f) << "grid " << c.grid << ", cell " << i;
        ++blocks;
      }
    }
    const int shell = c.n == 1 ? 1 : c.n * c.n * c.n - std::max(c.n - 2, 0) * std::max(c.n - 2, 0) * std::max(c.n - 2, 0);
    EXPECT_EQ(blocks, shell) << "grid " << c.grid;
  }
}

TEST_F(MarchTest, GapAndRoundShapeEachBlock) {
  struct Case {
    float gap, round;
    float along;      // distance from the block's centre, along the diagonal, in block half sizes
    float expected;   // distance to the block's surface, in block half sizes
  };
  const float diagonal = 1.0f / std::sqrt(3.0f);
  const std::vector<Case> cases{
      {0.9f, 0.2f, 0, -1},                     // a block of a tenth of the pitch
      {1.5f, 0.2f, 0, -1},                     // as 0.9
      {0.5f, 0.0f, 1.0f, -(1 - diagonal)},     // a sharp box reaches its corner
      {0.5f, 0.49f, 1.0f, -0.0153f},           // nearly a sphere of the half size
      {0.5f, 0.8f, 1.0f, -0.0153f}};           // as 0.49
  const float pitch = march_row().a[3];
  CineRecords r = march_scene(march_row(), march_motion());
  std::vector<WorldCase> probes;
  for (const Case& c : cases) {
    cine::Elem e = march_row();
    e.c[0] = c.gap;
    e.c[1] = c.round;
    const float half = 0.5f * pitch * (1.0f - std::min(c.gap, 0.9f));
    r.elems.push_back(e);
    r.elems.push_back(march_motion());
    const float s = c.along * half * diagonal;
    probes.push_back({{kMarMap, 0, static_cast<std::uint32_t>(r.elems.size() - 2), 0}, {s, s, s - pitch, 0}, {}});
  }
  const auto got = probe(r, probes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const float half = 0.5f * pitch * (1.0f - std::min(cases[i].gap, 0.9f));
    EXPECT_NEAR(got[i].r[0][0] / half, cases[i].expected, 2e-3f) << "gap " << cases[i].gap << ", round " << cases[i].round;
  }
  EXPECT_EQ(got[0].r[0][0], got[1].r[0][0]);
}

TEST_F(MarchTest, ALayerTurnOfAnOuterLayerReachesPastTheCube) {
  struct Case {
    float first, last, x;
    bool turning;
  };
  const std::vector<Case> cases{{0, 0, -20.0f, true},  {0, 0, 0.0f, false}, {1, 1, -20.0f, false},
                                {1, 1, 0.0f, true},    {1, 1, 20.0f, false}, {2, 2, 20.0f, true},
                                {0, 2, 0.3f, true}};
  CineRecords r = march_scene(march_row(), march_motion());
  std::vector<WorldCase> probes;
  for (const Case& c : cases) {
    cine::Elem motion = march_motion();
    motion.n = {0, c.first, c.last, 0.3f};
    r.elems.push_back(march_row());
    r.elems.push_back(motion);
    probes.push_back({{kMarMap, 0, static_cast<std::uint32_t>(r.elems.size() - 2), 0}, {c.x, 0.1f, 0.2f, 0}, {}});
  }
  const auto got = probe(r, probes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(got[i].r[0][3], cases[i].turning ? 1.0f : 0.0f)
        << "layers " << cases[i].first << ".." << cases[i].last << " at x " << cases[i].x;
    if (cases[i].turning) {
      // The point is turned back with its layer about x.
      const float c = std::cos(-0.3f), s = std::sin(-0.3f);
      EXPECT_NEAR(got[i].r[3][1], c * 0.1f - s * 0.2f, 1e-5f) << i;
      EXPECT_NEAR(got[i].r[3][2], s * 0.1f + c * 0.2f, 1e-5f) << i;
    }
  }
}

TEST_F(MarchTest, SlotCodesAreReadInRowOrderAndSlotsPastSixtyThreeReadZero) {
  cine::Elem motion = march_motion();
  for (std::size_t slot = 0; slot < 64; ++slot) code_entry(motion, slot) = static_cast<float>(slot) + 0.3f;
  // The fields after l hold no codes.
  motion.n = motion.o = motion.p = motion.q = motion.r = {999, 999, 999, 999};
  code_entry(motion, 5) = -4.0f;
  code_entry(motion, 6) = 2.5f;
  CineRecords r = march_scene(march_row(), motion);
  std::vector<WorldCase> probes;
  for (std::uint32_t slot = 0; slot < 125; ++slot) probes.push_back({{kMarCode, slot, 2, 0}, {}, {}});
  const auto got = probe(r, probes);
  for (std::uint32_t slot = 0; slot < 125; ++slot) {
    const float want = slot >= 64 ? 0.0f : slot == 5 ? 0.0f : slot == 6 ? 3.0f : static_cast<float>(slot);
    EXPECT_EQ(got[slot].r[0][0], want) << "slot " << slot;
  }
}

TEST_F(MarchTest, WithoutSlotCodesEveryTileKeepsItsCellsColour) {
  const std::vector<std::array<float, 2>> rays{{0, 0}, {0.1f, 0.05f}, {-0.15f, 0.12f}, {0.2f, -0.2f}, {-0.05f, -0.3f}};
  cine::Elem identity = march_motion();
  cine::Elem moved = march_motion();
  for (std::size_t slot = 0; slot < 27; ++slot) {
    // Part i in slot i with its +x along +x and its +y along +y; then every part moved on by five and turned.
    code_entry(identity, slot) = static_cast<float>(slot * 36 + 1 * 6 + 3);
    code_entry(moved, slot) = static_cast<float>(((slot + 5) % 27) * 36 + 5 * 6 + 1);
  }
  identity.p[3] = moved.p[3] = 1;
  const auto plain = march(march_scene(march_row(), march_motion()), rays);
  const auto same = march(march_scene(march_row(), identity), rays);
  const auto other = march(march_scene(march_row(), moved), rays);
  float largest = 0.0f;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    EXPECT_EQ(plain[i].r[1][0], 1.0f) << "ray " << i << " meets the cube";
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(same[i].r[0][k], plain[i].r[0][k], 1e-5f + 1e-5f * plain[i].r[0][k]) << "ray " << i;
      largest = std::max(largest, std::abs(other[i].r[0][k] - plain[i].r[0][k]));
    }
  }
  EXPECT_GT(largest, 0.01f) << "moved parts carry their own tiles";
}

TEST_F(MarchTest, WithoutAHaloMissingRaysLeaveTheTargetAsItWas) {
  const gpu::Color clear{0.25, 0.5, 0.75, 1};
  for (const float halo : {0.0f, 1.0f}) {
    cine::Elem e = march_row();
    e.p[2] = halo;
    e.p[3] = 2;  // a wide halo, reaching the corners
    const auto pixels = draw_worlds(march_scene(e, march_motion()), {{World::March, 3, 1}}, kWorldWidth, kWorldHeight, clear);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &pixels[(y * kWorldWidth + x) * 4]; };
    const float* corner = at(1, 1);
    const float* middle = at(kWorldWidth / 2, kWorldHeight / 2);
    const bool kept = corner[0] == 0.25f && corner[1] == 0.5f && corner[2] == 0.75f && corner[3] == 1.0f;
    EXPECT_EQ(kept, halo == 0.0f) << "halo " << halo;
    EXPECT_EQ(middle[3], 0.0f) << "the cube is drawn with alpha 0, halo " << halo;
  }
}

TEST_F(MarchTest, AWhollyGlitchedCubeDrawsNothing) {
  const gpu::Color clear{0.25, 0.5, 0.75, 1};
  cine::Elem e = march_row();
  e.p[2] = 1;
  e.gx = {1, 7, 0, 0};
  const auto pixels = draw_worlds(march_scene(e, march_motion()), {{World::March, 3, 1}}, kWorldWidth, kWorldHeight, clear);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(pixels[i + 3], 1.0f) << "pixel " << i / 4;
    ASSERT_EQ(pixels[i + 1], 0.5f) << "pixel " << i / 4;
  }
}

TEST_F(MarchTest, TheCubesDepthHidesWhatLiesBehindAndIsHiddenByWhatLiesInFront) {
  cine::Elem behind = march_row();
  behind.b = {0, 0, 9, 1};
  behind.k[3] = 5;
  behind.f = {1, 0, 0, 0};
  behind.g = {1, 0, 0, 0};
  cine::Elem front = march_row();
  front.b = {0, 0, 3, 1};
  front.a[3] = 0.15f;
  front.f = {0, 0, 1, 0};
  front.g = {0, 0, 1, 0};
  CineRecords r = march_scene(behind, march_motion());
  r.elems.push_back(front);
  r.elems.push_back(march_motion());
  const auto far_first = draw_worlds(r, {{World::March, 3, 1}, {World::March, 3, 3}});
  const auto near_first = draw_worlds(r, {{World::March, 3, 3}, {World::March, 3, 1}});
  const auto front_alone = draw_worlds(r, {{World::March, 3, 3}});
  const std::size_t middle = (kWorldHeight / 2 * kWorldWidth + kWorldWidth / 2) * 4;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(far_first[middle + k], front_alone[middle + k]) << "the near cube covers the far one, channel " << k;
    EXPECT_EQ(near_first[middle + k], front_alone[middle + k]) << "the far cube stays hidden, channel " << k;
  }
  EXPECT_EQ(far_first, near_first) << "either order gives one picture";
}

TEST_F(MarchTest, TheCubeWithATurningLayerThePlayheadAndItsHalo) {
  cine::Elem e = march_row();
  e.l[0] = 1;
  e.p[2] = 0.8f;
  cine::Elem motion = march_motion();
  motion.n = {1, 2, 2, 0.5f};
  motion.o = {0.5f, 1, 0, -1};
  motion.p = {0, 0, -1, 0};
  const auto pixels = opaque_picture(draw_worlds(march_scene(e, motion), {{World::March, 3, 1}}));
  EXPECT_TRUE(test_support::matches_golden("world-march-cube", kWorldWidth, kWorldHeight, pixels, {.levels = 2, .share = 0.01}));
}

}  // namespace
}  // namespace render_test
