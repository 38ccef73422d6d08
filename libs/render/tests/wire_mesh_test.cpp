// The wire face records: the committed cage's counts, order and seeds, the
// edge and normal rules on small cages, snapping onto the skin, the face fit,
// and the bursts drawn from the finished list.
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "render/detail/wire/mesh.hpp"
#include "small_values.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"

namespace {

namespace fs = std::filesystem;
namespace wire = render::wire;
using wire::WireInst;
using wire::WireKind;

using render_test::kRingsAndSparks;

fs::path fixture(const char* name) { return test_support::test_data() / "wire" / name; }

wire::ModelReader unread_model_reader() {
  return [](const fs::path& path) -> std::expected<render::models::MeshData, std::string> {
    return std::unexpected(path.string() + ": not read here");
  };
}

float kind_of(const WireInst& w) { return w.b[3]; }
float seed(std::uint64_t key) { return wire::unit_hash(key, wire::kWireSeedStream); }

std::vector<WireInst> of_kind(const std::vector<WireInst>& list, WireKind kind) {
  std::vector<WireInst> out;
  for (const WireInst& w : list) {
    if (kind_of(w) == static_cast<float>(kind)) out.push_back(w);
  }
  return out;
}

class WireMeshTest : public ::testing::Test {
 protected:
  fs::path cage(const std::string& text) {
    const fs::path path = dir_ / "cage.obj";
    std::ofstream(path) << text;
    return path;
  }
  wire::WireMesh build(wire::WireMeshRequest request) {
    auto mesh = wire::build_wire_mesh(request, unread_model_reader());
    EXPECT_TRUE(mesh) << mesh.error();
    return mesh ? *mesh : wire::WireMesh{};
  }
  test_support::TempDir dir_;
};

TEST(UnitHash, TwentyFourBitsOfTheMixedKey) {
  EXPECT_EQ(seed(0), 0.5966468453407288f);
  EXPECT_EQ(seed(1), 0.45608508586883545f);
  EXPECT_EQ(seed(77777), 0.956494152545929f);
  EXPECT_EQ(wire::unit_hash(5, 0), wire::unit_hash(5, 0));
  EXPECT_NE(wire::unit_hash(5, 0), wire::unit_hash(5, 1));
}

// Seven vertices (nose, two mirrored pairs, top and bottom on the centre
// line), six triangles round the nose: twelve edges.
TEST_F(WireMeshTest, CommittedCageRecordsInOrder) {
  const auto mesh = build({fixture("face_cage.obj"), {}, 2, std::nullopt, 3.0f, 0.0f});
  const std::size_t edges = 12, vertices = 7;
  ASSERT_EQ(mesh.instances.size(), edges * 2 + 2 * vertices + kRingsAndSparks);
  for (std::size_t i = 0; i < mesh.instances.size(); ++i) {
    const WireInst& w = mesh.instances[i];
    const WireKind expected = i < 24 ? WireKind::Segment
                              : i < 38 ? ((i - 24) % 2 == 0 ? WireKind::Dot : WireKind::Ray)
                              : i < 38 + 192 ? WireKind::Ring
                                             : WireKind::Spark;
    EXPECT_EQ(kind_of(w), static_cast<float>(expected)) << i;
    EXPECT_EQ(w.a[3], 3.0f) << "row, record " << i;
    EXPECT_EQ(w.s[3], 0.0f) << i;
  }
  EXPECT_EQ(mesh.nose, (std::array<float, 3>{0, 0, 1}));
  EXPECT_FLOAT_EQ(mesh.height, 1.2f);

  // The first edge is 1-2 of the first triangle, in two pieces meeting at its middle.
  const WireInst& first = mesh.instances[0];
  const WireInst& second = mesh.instances[1];
  EXPECT_EQ((std::array<float, 3>{first.a[0], first.a[1], first.a[2]}), (std::array<float, 3>{0, 0, 1}));
  EXPECT_FLOAT_EQ(first.b[0], 0.25f);
  EXPECT_FLOAT_EQ(first.b[1], 0.15f);
  EXPECT_FLOAT_EQ(first.b[2], 0.75f);
  EXPECT_EQ(second.a[0], first.b[0]);
  // Twin keys 0 (nose) and 1: both pieces carry unit_hash(0 x 1000003 + 1).
  EXPECT_EQ(first.s[0], seed(1));
  EXPECT_EQ(first.s[2], seed(1));
  EXPECT_EQ(second.s[0], seed(1));
  // The nose has no region and distance 0; the edge end at vertex 2 is its
  // length away, at the temple: (0.5, 0.3) from the nose in heights of 1.2.
  EXPECT_FLOAT_EQ(first.na[3], 0.0f);
  EXPECT_NEAR(second.nb[3], 4 * 16 + std::sqrt(0.25f + 0.09f + 0.25f), 1e-5f);
  EXPECT_EQ(second.na[3], first.nb[3]) << "the middle point takes vertex 2's region at t = 0.5";

  // Rings: unit circle pieces, normal w the ring number, seeds from 10000, 10101, 10202.
  const auto rings = of_kind(mesh.instances, WireKind::Ring);
  ASSERT_EQ(rings.size(), 192u);
  EXPECT_EQ(rings[0].a[0], 1.0f);
  EXPECT_EQ(rings[0].s[0], seed(10000));
  EXPECT_EQ(rings[64].na[3], 1.0f);
  EXPECT_EQ(rings[64 + 5].s[2], seed(10106));
  EXPECT_EQ(rings[128].s[0], seed(10202));
  // Sparks: even and odd neighbours are twins on opposite sides.
  const auto sparks = of_kind(mesh.instances, WireKind::Spark);
  ASSERT_EQ(sparks.size(), 96u);
  EXPECT_EQ(sparks[0].s[0], sparks[1].s[0]);
  EXPECT_EQ(sparks[0].s[0], seed(20000));
  EXPECT_EQ(sparks[0].s[1], 1.0f);
  EXPECT_EQ(sparks[1].s[1], -1.0f);
  EXPECT_EQ(sparks[95].s[2], seed(30095));
}

TEST_F(WireMeshTest, MirrorTwinsShareTheirPairSeed) {
  const auto mesh = build({fixture("face_cage.obj"), {}, 1, std::nullopt, 0.0f, 0.0f});
  const auto dots = of_kind(mesh.instances, WireKind::Dot);
  ASSERT_EQ(dots.size(), 7u);
  struct Expect {
    std::size_t vertex;
    std::uint64_t twin_key;
    float side;
  };
  // Vertices 1 and 2, 3 and 4 are mirror pairs; 0, 5 and 6 lie on the centre line.
  for (const Expect& e : std::vector<Expect>{{0, 0, 0}, {1, 1, 1}, {2, 1, -1}, {3, 3, 1}, {4, 3, -1}, {5, 5, 0}, {6, 6, 0}}) {
    EXPECT_EQ(dots[e.vertex].s[0], seed(e.twin_key)) << e.vertex;
    EXPECT_EQ(dots[e.vertex].s[1], e.side) << e.vertex;
    EXPECT_EQ(dots[e.vertex].s[2], seed(77777 + e.vertex)) << e.vertex;
  }
  // The bottom vertex (0, -0.6) from the nose in head heights of 1.2: y -0.5 is not below -0.5,
  // and |x| < 0.14 with y < -0.4 makes it chin.
  EXPECT_EQ(std::floor(dots[6].na[3] / 16.0f + 0.001f), 5.0f);
}

TEST_F(WireMeshTest, LineFacesAndRepeatedIndices) {
  const auto lines = build({cage("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2\nf 2 3\nf 3 2\n"), {}, 1, std::nullopt, 0.0f, 0.0f});
  EXPECT_EQ(of_kind(lines.instances, WireKind::Segment).size(), 2u);
  EXPECT_EQ(of_kind(lines.instances, WireKind::Dot).size(), 3u);
  EXPECT_EQ(of_kind(lines.instances, WireKind::Ray).size(), 3u);

  const auto repeated = build({cage("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2 3\n"), {}, 3, std::nullopt, 0.0f, 0.0f});
  const auto segments = of_kind(repeated.instances, WireKind::Segment);
  EXPECT_EQ(segments.size(), 3u * 3u) << "three edges, three pieces each";
  for (const WireInst& s : segments) EXPECT_NE(s.a, s.b);
}

TEST_F(WireMeshTest, AVertexOfNoFaceGetsADotARayAndTheLargestDistance) {
  const auto mesh = build({cage("v 0 0 1\nv 3 0 0\nv 0 4 0\nv 9 9 -9\nf 1 2 3\n"), {}, 1, std::nullopt, 0.0f, 0.0f});
  const auto dots = of_kind(mesh.instances, WireKind::Dot);
  const auto rays = of_kind(mesh.instances, WireKind::Ray);
  ASSERT_EQ(dots.size(), 4u);
  ASSERT_EQ(rays.size(), 4u);
  EXPECT_EQ(dots[3].a, (std::array<float, 4>{9, 9, -9, 0}));
  const float largest = std::sqrt(16.0f + 1.0f);  // nose to (0, 4, 0)
  EXPECT_NEAR(std::fmod(dots[3].na[3], 16.0f), largest, 1e-5f);
  EXPECT_NEAR(std::fmod(dots[2].na[3], 16.0f), largest, 1e-5f);
}

TEST_F(WireMeshTest, TheFaceFitNormalizesOnlyWithAPositiveScale) {
  const fs::path path = cage("v 1 2 3\nv 3 2 3\nf 1 2\n");
  const auto raw = build({path, {{5, 5, 5}, 0.0f}, 1, std::nullopt, 0.0f, 0.0f});
  const auto fitted = build({path, {{1, 0, 1}, 2.0f}, 1, std::nullopt, 0.0f, 0.0f});
  const auto raw_dots = of_kind(raw.instances, WireKind::Dot);
  const auto fitted_dots = of_kind(fitted.instances, WireKind::Dot);
  EXPECT_EQ(raw_dots[1].a, (std::array<float, 4>{3, 2, 3, 0}));
  EXPECT_EQ(fitted_dots[1].a, (std::array<float, 4>{1, 1, 1, 0}));
  EXPECT_EQ(raw.nose, (std::array<float, 3>{3, 2, 3})) << "on a tie of z the later vertex is the nose";
  EXPECT_EQ(fitted.nose, (std::array<float, 3>{1, 1, 1}));
  // The distance of vertex 0 from the nose, 2, is in fit units too.
  EXPECT_FLOAT_EQ(std::fmod(raw_dots[0].na[3], 16.0f), 2.0f);
  EXPECT_FLOAT_EQ(std::fmod(fitted_dots[0].na[3], 16.0f), 1.0f);
}

// A triangle in the plane z = 0 under a skin plane at z = 0.05.
TEST_F(WireMeshTest, SnappingMovesInnerPointsOntoTheSkin) {
  const fs::path path = cage("v -1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const fs::path skin = dir_ / "skin.obj";
  std::ofstream(skin) << "v -5 -5 0.05\nv 5 -5 0.05\nv 5 5 0.05\nv -5 5 0.05\nf 1 2 3 4\n";
  const auto snapped = build({path, {}, 2, skin, 0.0f, 0.1f});
  const auto segments = of_kind(snapped.instances, WireKind::Segment);
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_FLOAT_EQ(segments[0].b[2], 0.05f) << "the middle of the first edge moved along its normal";
  EXPECT_FLOAT_EQ(segments[1].a[2], 0.05f);
  EXPECT_FLOAT_EQ(segments[1].b[2], 0.0f) << "edge ends stay";

  const auto too_far = build({path, {}, 2, skin, 0.0f, 0.04f});
  EXPECT_FLOAT_EQ(of_kind(too_far.instances, WireKind::Segment)[0].b[2], 0.0f);
}

TEST_F(WireMeshTest, TheSkinIsReadOnlyWhenSnappingIsOn) {
  const fs::path path = cage("v -1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const fs::path missing = dir_ / "missing.obj";
  for (auto [segments, snap] : {std::pair{1u, 0.1f}, {2u, 0.0f}, {0u, 0.1f}}) {
    EXPECT_TRUE(wire::build_wire_mesh({path, {}, segments, missing, 0.0f, snap}, unread_model_reader()))
        << segments << " " << snap;
  }
  EXPECT_TRUE(wire::build_wire_mesh({path, {}, 2, std::nullopt, 0.0f, 0.1f}, unread_model_reader()));
  auto failed = wire::build_wire_mesh({path, {}, 2, missing, 0.0f, 0.1f}, unread_model_reader());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), missing.string() + ": No such file or directory");
}

WireInst dot_at(float x, float y, float z, float region, float pair_seed) {
  return {{x, y, z, 0}, {x, y, z, 1}, {0, 0, 1, region * 16}, {0, 0, 1, region * 16}, {pair_seed, 1, 0.5f, 0}};
}

TEST(WireBursts, CopiesAndShareFollowTheCount) {
  std::vector<WireInst> dots;
  for (int i = 0; i < 600; ++i) dots.push_back(dot_at(0.5f, 0.0f, 0.0f, 0, static_cast<float>(i) / 600.0f));
  const auto bursts = wire::wire_inputs(dots, {0, 0, 0, 1}, 1000);
  // Two copies each; share 1000 / 1200 keeps seeds up to 0.8333: 501 dots, cut to 1000 records.
  ASSERT_EQ(bursts.size(), 1000u);
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    EXPECT_EQ(bursts[i].b[3], 5.0f);
    EXPECT_EQ(bursts[i].s[2], static_cast<float>(i % 2)) << "copy number";
    EXPECT_LE(bursts[i].s[0], 1000.0f / 1200.0f);
  }
  EXPECT_EQ(wire::wire_inputs(std::span(dots).first(300), {0, 0, 0, 1}, 5000).size(), 4u * 300u)
      << "at most four copies, all dots";
  EXPECT_TRUE(wire::wire_inputs(dots, {0, 0, 0, 1}, 0).empty());
}

TEST(WireBursts, OnlyDotsAtTheSideOrBackOfTheHead) {
  WireInst ray = dot_at(0.5f, 0, 0, 0, 0);
  ray.b[3] = 2.0f;
  const std::vector<WireInst> list{
      dot_at(0.5f, 0, 0, 0, 0),     // side: kept
      dot_at(0.0f, 0, -0.5f, 0, 0), // back: kept
      dot_at(0.0f, 0, 0, 0, 0),     // front middle: dropped
      dot_at(0.5f, -0.5f, 0, 0, 0), // below the chin line: dropped
      dot_at(0.5f, 0, 0, 1, 0),     // eyes
      dot_at(0.5f, 0, 0, 2, 0),     // lips
      dot_at(0.5f, 0, 0, 3, 0),     // neck
      dot_at(0.5f, 0, 0, 4, 0),     // temples: kept
      ray,
  };
  const auto bursts = wire::wire_inputs(list, {0, 0, 0, 1}, 3);
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_EQ(bursts[0].a, list[0].a);
  EXPECT_EQ(bursts[1].a, list[1].a);
  EXPECT_EQ(bursts[2].a, list[7].a);
}

}  // namespace
