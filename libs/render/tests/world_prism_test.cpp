// The prism field's program through the harness: the shard's local mesh and
// orientation, the lattice repeat and the rotation wave, the free and the
// mirror-fold placement, the lens formation, the keep-out and the glitch;
// then the field free and in lens formation drawn at 64 x 36 against goldens
// (rewritten with ZZ_UPDATE_GOLDENS=1, then looked at before they are committed).
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "render/detail/frame/math.hpp"
#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;

constexpr float kPi = std::numbers::pi_v<float>;
using render::frame::math::kTwoPi;
// Twenty-four triangles: twelve for the six side quads, then six for each tip.
constexpr std::uint32_t kVerts = 72;

// The row under test sits at index 1 behind an empty one, and the probes that read an element name
// that index.
CineRecords prism_scene(const cine::Elem& row, float eye_z = 0.0f) {
  CineRecords r = world_camera({0.0f, 0.0f, eye_z}, {0.0f, 0.0f, 1.0f});
  r.elems = {cine::Elem{}, row};
  return r;
}

// The remainder brings the difference into -π to π, so angles on either side of a full turn count
// as close: 0.1 and 2π - 0.1 are 0.2 apart.
float angle_gap(float a, float b) {
  const float d = std::remainder(a - b, kTwoPi);
  return std::abs(d);
}

class PrismTest : public WorldGpuTest {
 protected:
  // Runs the vertex program for the given indices on element 1. The tests read r[1] as the vertex
  // position, r[2] as the shard's centre with its fade in the last place, and r[4][3] as the
  // glitch drive.
  std::vector<WorldResult> vertices(const CineRecords& r, const std::vector<std::uint32_t>& indices) {
    std::vector<WorldCase> cases;
    for (const std::uint32_t i : indices) cases.push_back({{kPrzVertex, i, 1, 0}, {}, {}});
    return probe(r, cases);
  }
  // Every vertex of shard s in slice k.
  static std::vector<std::uint32_t> shard_vertices(const cine::Elem& e, std::uint32_t k, std::uint32_t s) {
    std::vector<std::uint32_t> v;
    // Shards are numbered slice by slice. With 6 shards a slice, shard 3 of slice 2 is number 15
    // and starts at vertex 1080.
    const std::uint32_t first = (k * static_cast<std::uint32_t>(e.a[2]) + s) * kVerts;
    for (std::uint32_t i = 0; i < kVerts; ++i) v.push_back(first + i);
    return v;
  }
  // Every vertex of each (slice, shard) of `shards`, in one probe, shard by shard.
  std::vector<std::vector<WorldResult>> shards_of(const CineRecords& r, const cine::Elem& e,
                                                  const std::vector<std::array<std::uint32_t, 2>>& shards) {
    std::vector<std::uint32_t> indices;
    for (const auto [k, s] : shards) std::ranges::copy(shard_vertices(e, k, s), std::back_inserter(indices));
    const auto got = vertices(r, indices);
    std::vector<std::vector<WorldResult>> out;
    // Cuts the flat result back into shards. The steps land exactly on the end because each shard
    // asked for adds exactly 72 results.
    for (auto at = got.begin(); at != got.end(); at += kVerts) out.emplace_back(at, at + kVerts);
    return out;
  }
  // The first vertex of every shard of the field.
  static std::vector<std::uint32_t> shard_firsts(const cine::Elem& e) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = 0; i < prism_verts(e); i += kVerts) v.push_back(i);
    return v;
  }
};

TEST_F(PrismTest, TheLocalShardIsAHexagonalCrystalOfSixQuadsAndTwoTips) {
  // Half the body's length and the length of a tip: the body's corners lie at heights of ±1.5 and
  // the tips at ±2.5, with the corners 0.5 from the axis.
  const float hl = 1.5f, tl = 1.0f;
  std::vector<WorldCase> cases;
  for (std::uint32_t li = 0; li < kVerts; ++li) cases.push_back({{kPrzLocal, li, 0, 0}, {hl, tl, 0, 0}, {}});
  const auto got = probe(cases);
  for (std::uint32_t li = 0; li < kVerts; ++li) {
    const auto& p = got[li].r[0];
    const auto& n = got[li].r[1];
    const std::uint32_t triangle = li / 3;
    // Triangles 0 to 11 are the sides and 12 to 23 the tips. In a tip triangle the third corner is
    // the apex.
    const bool apex = triangle >= 12 && li % 3 == 2;
    const float radial = std::hypot(p[0], p[2]);
    if (apex) {
      EXPECT_NEAR(radial, 0.0f, 1e-6f) << li;
      EXPECT_NEAR(std::abs(p[1]), hl + tl, 1e-6f) << li;
      EXPECT_EQ(p[1] > 0, triangle < 18) << li << ": the upper tip first";
    } else {
      EXPECT_NEAR(radial, 0.5f, 1e-6f) << li;
      EXPECT_NEAR(std::abs(p[1]), hl, 1e-6f) << li;
    }
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0f, 1e-5f) << li;
    // The face's normal, the same at its three corners, lies across both of its edges.
    const std::size_t first = triangle * 3;
    // Flat shading needs one normal for the whole triangle. The dot product with each edge from
    // this corner must vanish; for the corner itself it is trivially 0.
    for (std::size_t other = first; other < first + 3; ++other) {
      float along = 0.0f;
      for (int k = 0; k < 3; ++k) along += n[k] * (got[other].r[0][k] - p[k]);
      EXPECT_NEAR(along, 0.0f, 1e-5f) << li << " towards " << other;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[other].r[1][k], n[k], 1e-5f) << li << " and " << other;
    }
    const auto& uv = got[li].r[2];
    // A tip maps its base to v = 0 and its apex to the middle at v = 1. The edge distance on a tip
    // is worked out from this layout.
    if (triangle >= 12) {
      const float want[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
      EXPECT_EQ(uv[0], want[li % 3][0]) << li;
      EXPECT_EQ(uv[1], want[li % 3][1]) << li;
    }
  }
}

TEST_F(PrismTest, OrientationRollsPitchesAndLaysTheShardRadially) {
  struct Case {
    std::array<float, 3> p;
    float angle, pitch, roll;
    std::array<float, 3> expected;
  };
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  // The first five cases turn by one angle at a time and fix the directions. The last uses all
  // three, and so it alone tells the order: roll, then pitch, then laying along the angle.
  const std::vector<Case> cases{
      {{0, 1, 0}, 0.7f, 0, 0, {c, s, 0}},              // local y lies along the angle
      {{1, 0, 0}, 0.7f, 0, 0, {-s, c, 0}},             // local x turns with it
      {{0, 0, 1}, 0.7f, 0, 0, {0, 0, 1}},              // the axis of flight stays
      {{0, 1, 0}, 0, kPi / 2, 0, {0, 0, 1}},           // a quarter pitch stands y along z
      {{1, 0, 0}, 0, 0, kPi / 2, {0, 0, -1}},          // a quarter roll turns x to -z
      {{0, 0, 1}, kPi / 2, kPi / 2, kPi / 2, {-1, 0, 0}}};  // rolled to x, pitch keeps it, laid to -x
  std::vector<WorldCase> probes;
  for (const Case& k : cases) probes.push_back({{kPrzOrient, 0, 0, 0}, {k.p[0], k.p[1], k.p[2], 0}, {k.angle, k.pitch, k.roll, 0}});
  const auto got = probe(probes);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[n].r[0][k], cases[n].expected[k], 1e-5f) << "case " << n << ", axis " << k;
  }
}

TEST_F(PrismTest, TheRotationWaveStepsAQuarterTurnEachBeatThroughTheSlices) {
  struct Case {
    float beat, id, expected;
  };
  const float part = 0.352f;  // smoothstep over a quarter of a beat at 0.1 beats in
  // The values fit a clock of beat - id / 4, with a step that rises on even counts and falls on
  // odd ones, each within a quarter of a beat. Beat 2.3 at slice 4 reads 1.3, an odd step already
  // finished, hence 0. At beat 2.1 slice 0 is 0.4 of the way: 0.16 × 2.2 = 0.352.
  const std::vector<Case> cases{{2.3f, 0, 1}, {2.3f, 4, 0}, {2.1f, 0, part}, {3.1f, 0, 1 - part},
                                {0, 1, 0},    {0.25f, 1, 0}, {0.5f, 1, 1}, {-3.6f, -2, 1}};
  std::vector<WorldCase> probes;
  for (const Case& c : cases) probes.push_back({{kPrzWave, 0, 0, 0}, {c.beat, c.id, 0, 0}, {}});
  const auto got = probe(probes);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    EXPECT_NEAR(got[n].r[0][0], cases[n].expected, 1e-3f) << "beat " << cases[n].beat << ", slice " << cases[n].id;
  }
}

TEST_F(PrismTest, RepeatFourBringsTheSameShardsBackEveryFourSpacings) {
  struct Case {
    float repeat, wave;
    bool same;
  };
  // The repeat brings shards back only while the wave is off. With the wave on, slices 0 and 4
  // turn at different times and no longer match.
  for (const Case c : {Case{4, 0, true}, Case{0, 0, false}, Case{4, 1, false}}) {
    cine::Elem e = prism_row();
    e.c[1] = c.repeat;
    e.d[1] = c.wave;
    e.i[2] = 0;
    constexpr std::array<std::uint32_t, 3> kShards{0, 3, 5};
    std::vector<std::array<std::uint32_t, 2>> wanted;  // slices 0 and 4 of each shard
    // Each shard adds slice 0 and then slice 4, so its two results lie side by side at 2n and 2n +
    // 1.
    for (const std::uint32_t s : kShards) wanted.insert(wanted.end(), {{0, s}, {4, s}});
    const auto got = shards_of(prism_scene(e), e, wanted);
    for (std::size_t n = 0; n < kShards.size(); ++n) {
      const std::uint32_t s = kShards[n];
      const auto& first = got[2 * n];
      const auto& later = got[2 * n + 1];
      float largest = 0.0f;
      for (std::uint32_t i = 0; i < kVerts; ++i) {
        // The depth is left out here because it differs by design; it is checked apart, as exactly
        // four spacings.
        for (const int k : {0, 1}) largest = std::max(largest, std::abs(first[i].r[1][k] - later[i].r[1][k]));
        for (const int k : {0, 1, 2}) largest = std::max(largest, std::abs(first[i].r[3][k] - later[i].r[3][k]));
        if (c.same) {
          EXPECT_NEAR(later[i].r[1][2] - first[i].r[1][2], 4 * e.a[3], 1e-4f) << "shard " << s;
        }
      }
      if (c.same) {
        EXPECT_LT(largest, 1e-4f) << "shard " << s;
      } else {
        // One vertex that differs clearly is enough to show that the shard is another one, whereas
        // a repeated shard must match at all its vertices.
        EXPECT_GT(largest, 1e-2f) << "repeat " << c.repeat << ", wave " << c.wave << ", shard " << s;
      }
    }
  }
}

TEST_F(PrismTest, MirrorOrdersBelowOneAndAHalfAreFreeAndSixMirrorsAGroupOfSix) {
  const std::array<float, 4> radii{0.6f, 1.8f, 0.5f, 6};  // inner, outer, tilt, shards per slice
  std::vector<WorldCase> probes;
  const std::uint32_t slice = 7, seed = 23;
  // Twelve shards make two groups of six, so the second group's extra turn of 0.37 is tested as
  // well.
  for (std::uint32_t s = 0; s < 12; ++s) {
    // Three probes a shard in a fixed order: 3s and 3s + 1 are free, 3s + 2 is folded.
    for (const float order : {0.0f, 1.2f, 6.0f}) probes.push_back({{kPrzShard, slice, s, seed}, {order, 0, 0, 0}, radii});
  }
  const auto got = probe(probes);
  const float segment = kTwoPi / 6.0f;
  for (std::uint32_t s = 0; s < 12; ++s) {
    const WorldResult& free = got[3 * s];
    EXPECT_EQ(got[3 * s + 1].r, free.r) << "order 1.2 is free, shard " << s;
    EXPECT_EQ(free.r[1][1], 1.0f) << s;
    const WorldResult& fold = got[3 * s + 2];
    const std::uint32_t base = s - s % 6, j = s % 6;
    // The first shard of a group is the pattern that the other five copy or mirror.
    const WorldResult& first = got[3 * base + 2];
    const float group = static_cast<float>(base / 6) * 0.37f;
    const float a0 = first.r[0][0] - group;
    const bool even = j % 2 == 0;
    // Even members repeat the pattern's angle in their own segment, odd ones reflect it. Shard 9
    // is member 3 of its group, so it lies at 4 × 60 degrees minus the pattern's angle, plus the
    // group's turn.
    const float want = even ? static_cast<float>(j) * segment + a0 : static_cast<float>(j + 1) * segment - a0;
    EXPECT_NEAR(angle_gap(fold.r[0][0], want + group), 0.0f, 1e-4f) << "shard " << s;
    // Held to half a segment, the pattern does not cross the line it is mirrored on.
    EXPECT_LE(a0, 0.5f * segment) << s;
    EXPECT_EQ(fold.r[1][1], even ? 1.0f : -1.0f) << "sign of shard " << s;
    EXPECT_EQ(fold.r[0][1], first.r[0][1]) << "radius of shard " << s;
    EXPECT_EQ(fold.r[0][2], first.r[0][2]) << "pitch of shard " << s;
    // A reflection reverses the sense of rotation, so the roll changes sign with the shard while
    // radius, pitch and size are shared unchanged.
    EXPECT_NEAR(fold.r[0][3], fold.r[1][1] * first.r[0][3], 1e-6f) << "roll of shard " << s;
    EXPECT_EQ(fold.r[1][0], first.r[1][0]) << "size of shard " << s;
    EXPECT_GE(fold.r[0][1], radii[0]);
    EXPECT_LE(fold.r[0][1], radii[1]);
  }
}

TEST_F(PrismTest, LensFormationLaysEveryShardOnOneRingPerSlice) {
  cine::Elem e = prism_row();
  // Shatter and wave are off and the formation is fully on, so no other displacement mixes with
  // the ring.
  e.d = {0, 0, 1, 0.2f};
  e.i[2] = 0;
  const CineRecords r = prism_scene(e);
  const auto firsts = shard_firsts(e);
  const auto got = vertices(r, firsts);
  const std::uint32_t per = static_cast<std::uint32_t>(e.a[2]);
  for (std::size_t n = 0; n < firsts.size(); ++n) {
    const auto& centre = got[n].r[2];
    const std::uint32_t slice = static_cast<std::uint32_t>(n) / per, s = static_cast<std::uint32_t>(n) % per;
    EXPECT_NEAR(centre[2], static_cast<float>(slice) * e.a[3], 1e-4f) << "no depth jitter, shard " << n;
    const float radius = std::hypot(centre[0] - e.i[0], centre[1] - e.i[1]);
    EXPECT_GE(radius, e.k[3] - 1e-4f) << n;
    // The radius may vary by up to 8 percent outwards, which keeps the shards off a perfect circle
    // but not inside it.
    EXPECT_LE(radius, 1.08f * e.k[3] + 1e-4f) << n;
    // Shards sit at the middle of equal sectors, all turned by half of c[2]. With six to a slice
    // the first would lie at 30 degrees before that turn.
    const float la = (static_cast<float>(s) + 0.5f) / static_cast<float>(per) * kTwoPi + e.c[2] * 0.5f;
    EXPECT_NEAR(angle_gap(std::atan2(centre[1] - e.i[1], centre[0] - e.i[0]), la), 0.0f, 1e-4f) << n;
  }
}

TEST_F(PrismTest, KeepOutHoldsEveryShardBeyondItsReachAndFadesThoseItPushed) {
  cine::Elem e = prism_row();
  e.a[1] = 6;
  e.d[0] = 0.3f;  // shatter throws some shards towards the eye
  // Heights of the body's corners and of the tips in units of the shard's width. A length of 4
  // with a tip share of 0.25 gives 1.5 and 1.
  const float hl = 0.5f * e.b[3] * (1 - e.c[0]), tl = e.b[3] * e.c[0];
  const auto reach_of = [&](const std::vector<WorldResult>& shard) {
    float apex = 0.0f;
    for (const WorldResult& v : shard) {
      apex = std::max(apex, std::hypot(v.r[1][0] - v.r[2][0], v.r[1][1] - v.r[2][1], v.r[1][2] - v.r[2][2]));
    }
    // The farthest vertex is the apex, at hl + tl widths, so dividing by that sum gives one width.
    // With 1.5 and 1 the reach is the apex distance times 1.4.
    return apex * (1.0f + 1.0f / (hl + tl));  // the apex lies (hl + tl) widths out; the keep-out adds one width
  };
  int nearer = 0, pushed = 0;
  // The run without keep-out counts the shards that lie nearer than the limit; the run with it
  // counts those held there. The two counts can then be compared.
  for (const float keep_out : {0.0f, 2.5f}) {
    e.l[2] = keep_out;
    const CineRecords r = prism_scene(e);
    std::vector<std::array<std::uint32_t, 2>> every;
    for (std::uint32_t k = 0; k < 6; ++k) {
      for (std::uint32_t s = 0; s < 6; ++s) every.push_back({k, s});
    }
    const auto shards = shards_of(r, e, every);
    for (std::uint32_t k = 0; k < 6; ++k) {
      for (std::uint32_t s = 0; s < 6; ++s) {
        const auto& shard = shards[k * 6 + s];
        // The distance along z serves as the depth because the camera looks straight down that
        // axis.
        const float depth = shard[0].r[2][2] - r.frame.eye[2];
        // Uses 2.5 in both runs, not the current setting, so that the first run counts against the
        // limit of the second.
        const float limit = 2.5f + reach_of(shard);
        if (keep_out == 0.0f) {
          EXPECT_EQ(shard[0].r[2][3], 1.0f) << "no fade without keep-out, slice " << k << " shard " << s;
          nearer += depth < limit ? 1 : 0;
        } else {
          EXPECT_GE(depth, limit - 1e-3f) << "slice " << k << " shard " << s;
          if (depth < limit + 1e-3f) {
            ++pushed;
            EXPECT_EQ(shard[0].r[2][3], 0.0f) << "a shard held at the limit is faded out";
          }
        }
      }
    }
  }
  EXPECT_GT(nearer, 0) << "some shards come nearer than the keep-out would allow";
  // Equal counts show that the keep-out moved the shards that were too near and gathered no others
  // at the limit.
  EXPECT_EQ(pushed, nearer);
}

TEST_F(PrismTest, GlitchDrivesOfZeroMoveNothingWhateverTheStep) {
  cine::Elem quiet = prism_row();
  cine::Elem loud = prism_row();
  loud.n = {1, 0.8f, 0.6f, 0.9f};
  CineRecords r = prism_scene(quiet);
  std::vector<WorldCase> probes;
  const std::vector<float> steps{0, 1, 7, 1000};
  for (const float step : steps) {
    for (auto* row : {&quiet, &loud}) {
      // The row is changed first and then copied into the scene, so each copy keeps its own step.
      row->p[0] = step;
      r.elems.push_back(*row);
    }
  }
  const std::uint32_t rows = static_cast<std::uint32_t>(r.elems.size());
  // Rows 2 to 9 alternate quiet and loud for the four steps. With 16 probes a row, an odd n / 16
  // marks a loud one.
  for (std::uint32_t row = 2; row < rows; ++row) {
    for (std::uint32_t s = 0; s < 16; ++s) {
      // Sixteen points spread from -1.8 to 1.8 across the field, four to each of four slices, so
      // that some fall where the glitch acts.
      probes.push_back({{kPrzGlitch, s / 4, row, s}, {-1.8f + 0.24f * static_cast<float>(s), 0.2f, 0, 0}, {}});
    }
  }
  const auto got = probe(r, probes);
  int moved = 0;
  for (std::size_t n = 0; n < got.size(); ++n) {
    const bool is_loud = (n / 16) % 2 == 1;
    if (!is_loud) {
      EXPECT_EQ(got[n].r[0], (Vec4{0, 0, 0, 0})) << "case " << n;
    } else {
      moved += got[n].r[0] != Vec4{0, 0, 0, 0} ? 1 : 0;
    }
  }
  EXPECT_GT(moved, 0) << "with drives the glitch moves shards";
  // Picks change only with the step: the same step gives the same offsets at another beat.
  cine::Elem later = loud;
  // Step 7 is the third in the list, so its loud results are the sixth block of 16. The new row
  // gets index rows, which was the size before it was added.
  later.p[0] = 7;
  later.k[2] = 9.75f;
  r.elems.push_back(later);
  std::vector<WorldCase> again;
  for (std::uint32_t s = 0; s < 16; ++s) {
    again.push_back({{kPrzGlitch, s / 4, rows, s}, {-1.8f + 0.24f * static_cast<float>(s), 0.2f, 0, 0}, {}});
  }
  const auto repeat = probe(r, again);
  for (std::uint32_t s = 0; s < 16; ++s) EXPECT_EQ(repeat[s].r[0], got[(2 * 2 + 1) * 16 + s].r[0]) << s;
}

TEST_F(PrismTest, AQuietFieldGivesNoDriveToWidenTheFringe) {
  cine::Elem e = prism_row();
  e.a[1] = 3;
  // The widening itself is switched on, so a result of 0 must come from the missing drives and not
  // from a fringe that is turned off.
  e.o[2] = 1;
  const auto got = vertices(prism_scene(e), shard_firsts(e));
  for (std::size_t n = 0; n < got.size(); ++n) EXPECT_EQ(got[n].r[4][3], 0.0f) << "shard " << n;
}

// The glass's light at a point seen from the eye at the origin, for footprints px (edge distance) and cw (uv.x).
std::array<float, 3> glass_light(const cine::Elem& e, const Vec4& world, const Vec4& normal, const Vec4& uv_drive,
                                 int part, float px, float cw) {
  const float nl = std::hypot(normal[0], normal[1], normal[2]), wl = std::hypot(world[0], world[1], world[2]);
  float ndv = 0.0f;
  // The cosine between the normal and the direction to the eye, which is why the product is
  // subtracted. The absolute value lights both sides of the glass alike.
  for (int k = 0; k < 3; ++k) ndv -= normal[k] / nl * world[k] / wl;
  ndv = std::abs(ndv);
  // 0 when seen head on and 1 at grazing sight; the cube keeps the rim narrow.
  const float fres = (1 - ndv) * (1 - ndv) * (1 - ndv);
  const float u = uv_drive[0], v = uv_drive[1], drive = uv_drive[2], assembly = uv_drive[3];
  // Distance to the nearest edge in uv: four sides on a face, three on a tip, whose slanted sides
  // close in by half of v each. The point (0.5, 0.3) on a tip gives min(0.3, 0.35, 0.35) = 0.3.
  const float ed = part == 0 ? std::min({u, 1 - u, v, 1 - v}) : std::min({v, u - 0.5f * v, 1 - 0.5f * v - u});
  // How far the fringe reaches past the line, in line widths. It grows at grazing angles and with
  // the glitch drive, and is 0 for a quiet shard seen head on.
  const float ew = e.f[3], off = (e.j[2] * (1 - ndv) * 1.5f + e.o[2] * drive * 3) * ew;
  // The line and a wider copy of it, each softened over 1.5 footprints. Their difference, lo - lm,
  // is the fringe that shows beyond the line.
  const float lm = 1 - smooth_step(ew, ew + 1.5f * px, ed), lo = 1 - smooth_step(ew + off, ew + off + 1.5f * px, ed);
  const float t = e.l[0] * (1 - ndv) + normal[3];
  // The hue wraps round and picks one of three legs, f to g, g to h and h back to f. A shard hue
  // of 0.3 seen head on gives 0.9, close to the end of the first leg.
  const float x = (t - std::floor(t)) * 3;
  const auto ramp = [&](std::size_t k) {
    const float a = x < 1 ? e.f[k] : x < 2 ? e.g[k] : e.h[k], b = x < 1 ? e.g[k] : x < 2 ? e.h[k] : e.f[k];
    return std::lerp(a, b, smooth_step(0, 1, x - std::floor(x)));
  };
  // A thin line down the middle of a side face; tips have none.
  const float core = part == 0 ? 1 - smooth_step(0.02f, 0.02f + 1.5f * cw, std::abs(u - 0.5f)) : 0.0f;
  const float total = e.a[1] * e.a[3], ds = std::clamp(world[3] / total, 0.0f, 1.0f);
  // With j[3] at 0 the weight falls from 1 near the eye to 0.25 at the far end; at 1 it rises the
  // other way.
  const float weight = std::lerp(1 - 0.75f * ds, 0.25f + 0.75f * ds, e.j[3]);
  // Reaches 0 at the end of the field's depth, so the last slices do not stop abruptly.
  const float fade = 1 - smooth_step(e.i[3] * total, total, world[3]);
  std::array<float, 3> out{};
  for (std::size_t k = 0; k < 3; ++k) {
    const float c = (e.f[k] * lm + e.h[k] * (lo - lm) * 0.8f) * e.j[0] + ramp(k) * e.g[3] * (0.1f + 0.9f * fres) +
                    e.g[k] * e.g[3] * 1.5f * core + e.h[k] * fres * e.h[3] * (part == 1 ? 1.0f : 0.6f) + e.g[k] * e.l[1];
    out[k] = c * weight * fade * e.k[1] * assembly;
  }
  return out;
}

TEST_F(PrismTest, GlassLightFollowsEdgesFilmCoreAndRims) {
  struct Case {
    const char* name;
    Vec4 world;   // xyz, then metres ahead
    Vec4 normal;  // xyz, then the shard's hue
    Vec4 uv_drive;  // uv, glitch drive, assembly
    int part;
  };
  // Cases 3 and 4 differ only in the drive, which lets the last check compare them directly.
  const std::vector<Case> cases{
      {"face middle, head on", {0.2f, 0.1f, 3, 3}, {0, 0, -1, 0.3f}, {0.5f, 0.5f, 0, 1}, 0},
      {"on the face's edge", {0.2f, 0.1f, 3, 3}, {0, 0, -1, 0.3f}, {0.02f, 0.5f, 0, 1}, 0},
      {"grazing: the split widens", {0.2f, 0.1f, 3, 3}, {1, 0, -0.15f, 0.7f}, {0.075f, 0.5f, 0, 1}, 0},
      {"quiet just past the edge", {0.2f, 0.1f, 3, 3}, {0, 0, -1, 0.3f}, {0.06f, 0.5f, 0, 1}, 0},
      {"glitched just past the edge", {0.2f, 0.1f, 3, 3}, {0, 0, -1, 0.3f}, {0.06f, 0.5f, 1, 1}, 0},
      {"a tip", {-0.4f, 0.6f, 7, 7}, {0.3f, 0.2f, -1, 0.9f}, {0.5f, 0.3f, 0, 0.6f}, 1},
      {"far, faded", {0.1f, 0.1f, 13, 13}, {0, 0.5f, -1, 0.1f}, {0.3f, 0.7f, 0, 1}, 0}};
  cine::Elem e = prism_row();
  e.o[2] = 1;
  CineRecords r = prism_scene(e);
  std::vector<WorldCase> probes;
  for (const Case& c : cases) {
    // The footprints given to the program must be the same 0.01 that is passed to the reference
    // below, or the softened edges would not agree.
    probes.push_back({{kPrzShade, 0, 1, static_cast<std::uint32_t>(c.part)}, c.world, c.normal, c.uv_drive, {0.01f, 0.01f, 0, 0}});
  }
  const auto got = probe(r, probes);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const auto want = glass_light(e, cases[n].world, cases[n].normal, cases[n].uv_drive, cases[n].part, 0.01f, 0.01f);
    for (std::size_t k = 0; k < 3; ++k) {
      // Part of the tolerance grows with the value, so bright channels are not held to the
      // absolute error of dark ones.
      EXPECT_NEAR(got[n].r[0][k], want[k], 1e-3f + 1e-3f * want[k]) << cases[n].name << ", channel " << k;
    }
  }
  // Past the edge a quiet shard shows no fringe; a glitched one's fringe reaches there.
  EXPECT_GT(got[4].r[0][0], got[3].r[0][0] + 0.05f);
}

class PrismGoldenTest : public PrismTest, public ::testing::WithParamInterface<float> {};

TEST_P(PrismGoldenTest, TheFieldDrawnFreeAndInLensFormation) {
  cine::Elem e = prism_row();
  // Eight slices of ten shards, 80 shards or 5760 vertices, over a depth of 8 × 1.4 = 11.2. The
  // values are set here so that a change to the fixture's own row does not alter them in the
  // picture.
  e.a = {42, 8, 10, 1.4f};
  e.b = {0.5f, 2.2f, 0.2f, 4};
  e.d[2] = GetParam();
  e.k[0] = 0.9f;
  e.k[1] = 0.35f;
  const auto pixels = opaque_picture(draw_worlds(prism_scene(e, -0.5f), {{World::Prism, prism_verts(e), 1}}));
  // Each formation needs its own golden, since the two parameters draw different pictures.
  const std::string name = GetParam() > 0 ? "world-prism-lens" : "world-prism-free";
  EXPECT_TRUE(test_support::matches_golden(name, kWorldWidth, kWorldHeight, pixels, {.levels = 2, .share = 0.01}));
}

INSTANTIATE_TEST_SUITE_P(Formations, PrismGoldenTest, ::testing::Values(0.0f, 1.0f));

}  // namespace
}  // namespace render_test
