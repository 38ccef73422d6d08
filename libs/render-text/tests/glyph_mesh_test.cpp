/*
 * Checks how outlines become solid letters: curves are flattened into contours, and contours are
 * turned into front and back caps joined by walls. Most tests pass hand-made squares to
 * mesh_from_contours, so that areas and triangle counts can be worked out by hand; the last one
 * walks real outlines through FreeType. The vertex list has no indices: three vertices in a row
 * make one triangle, and the fourth component of the normal says which kind of surface it belongs
 * to. The helpers count triangles and sum areas from that layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fixture_fonts.hpp"
#include "render_text/glyph_mesh.hpp"

namespace mesh = render_text::mesh;
using mesh::Contour;

namespace {

// The contour is left open, without repeating its first point. Reversing the list turns the
// winding and keeps the same four corners.
Contour square(float x0, float y0, float x1, float y1, bool clockwise) {
  Contour ccw{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (clockwise) std::reverse(ccw.begin(), ccw.end());
  return ccw;
}

// Steps by three and reads the kind from a triangle's first vertex, so the result counts
// triangles, not vertices.
int count_kind(const mesh::GlyphMesh& m, int kind) {
  int n = 0;
  for (std::size_t i = 0; i < m.vertices.size(); i += 3) n += m.vertices[i].normal[3] == kind;
  return n;
}

// Sums half the absolute cross product of two sides of each front triangle. The absolute value
// makes the winding irrelevant, and it also means that caps lying on top of each other are counted
// twice instead of cancelling.
float cap_area(const mesh::GlyphMesh& m) {
  float area = 0;
  for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
    if (m.vertices[i].normal[3] != mesh::kFrontFace) continue;
    const auto &a = m.vertices[i].pos, &b = m.vertices[i + 1].pos, &c = m.vertices[i + 2].pos;
    area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  return area;
}

}  // namespace

TEST(Flatten, CurvesAreCutByTheirControlPolygon) {
  struct Case {
    float length;
    int segments;
  };
  // The count stays at 1 for a zero length, a very short one and NaN, so a curve still yields its
  // end point. Length 2 gives 24.
  for (auto c : {Case{0, 1}, Case{0.0015f, 1}, Case{0.06f, 7}, Case{2, 24}, Case{NAN, 1}})
    EXPECT_EQ(mesh::curve_segments(c.length), c.segments) << c.length;

  mesh::Flatten f;
  f.scale = 0.5f;
  f.move_to(0, 0);
  f.quad_to(0.06f, 0, 0.06f, 0.06f);  // 0.03 + 0.03 em of control polygon: 7 segments
  // One starting point and seven segment ends. The contour has to be read here, while it is still
  // the current one, because the next move_to begins another.
  EXPECT_EQ(f.current.size(), 1u + 7u);
  // Points are stored already scaled: 0.06 x 0.5 = 0.03.
  EXPECT_FLOAT_EQ(f.current.back()[0], 0.03f);
  f.move_to(1, 1);  // a contour of more than two points is kept
  f.line_to(2, 2);
  f.close();        // two points: dropped
  f.finish();
  EXPECT_EQ(f.contours.size(), 1u);
}

TEST(GlyphMesh, NoOutlineGivesNoVerticesAndKeepsTheAdvance) {
  auto m = mesh::mesh_from_contours({}, 0.25f, 0.2f, 0.02f);
  EXPECT_TRUE(m.vertices.empty());
  // With no points to measure, the bounds are a plain zero and not the leftover start values of a
  // min/max search.
  EXPECT_EQ(m.min, (mesh::Point{0, 0}));
  EXPECT_EQ(m.max, (mesh::Point{0, 0}));
  EXPECT_FLOAT_EQ(m.advance, 0.25f);
}

TEST(GlyphMesh, CleanUpDropsClosingDuplicatesAndEmptyContours) {
  Contour closed = square(0, 0, 1, 1, false);
  closed.push_back(closed.front());
  // Three distinct points on one line: the point count alone would keep it, but it encloses no
  // area and must give no walls.
  Contour flat{{0, 0}, {1, 0}, {2, 0}};
  // Removing the repeated last point leaves two points, too few for a region.
  Contour two{{5, 5}, {6, 6}, {5, 5}};
  auto m = mesh::mesh_from_contours({closed, flat, two}, 1, 0.2f, 0);
  EXPECT_EQ(count_kind(m, mesh::kSideWall), 4 * 2);  // four edges, none of zero length
  EXPECT_EQ(m.max, (mesh::Point{6, 6}));             // bounds are taken before the clean-up
}

TEST(GlyphMesh, NormalsPointOutwardForBothWindings) {
  for (bool clockwise : {true, false}) {
    Contour outer = square(0, 0, 1, 1, clockwise);
    Contour hole = square(0.25f, 0.25f, 0.75f, 0.75f, !clockwise);
    auto m = mesh::mesh_from_contours({outer, hole}, 1, 0.2f, 0);
    for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
      // The first vertex can speak for its triangle, since the normal and the centroid are the
      // same kind of per-triangle data here.
      const auto& v = m.vertices[i];
      if (v.normal[3] != mesh::kSideWall) continue;
      const auto& c = v.centroid;
      // Hole walls lie at 0.25 and 0.75, inside this window; outer walls have one coordinate at 0
      // or 1 and fall outside it.
      bool on_hole = c[0] > 0.2f && c[0] < 0.8f && c[1] > 0.2f && c[1] < 0.8f;
      // Positive when the normal points away from the centre. A hole wall must face the empty
      // middle: at x = 0.75 with normal -1 this gives 0.25 x -1 = -0.25.
      float outward = (c[0] - 0.5f) * v.normal[0] + (c[1] - 0.5f) * v.normal[1];
      EXPECT_EQ(outward > 0, !on_hole) << "clockwise " << clockwise;
    }
  }
}

TEST(GlyphMesh, EffectiveBevelAndTriangleCounts) {
  struct Case {
    float depth, bevel, inset;
    int per_edge;
  };
  // b = min(0.06, bevel, 0.3 depth); six triangles per edge with a bevel, two without.
  for (auto c : {Case{0.5f, 0.1f, 0.06f, 6}, Case{0.1f, 0.05f, 0.03f, 6}, Case{0, 0.05f, 0, 2}, Case{0.3f, 0, 0, 2}}) {
    auto m = mesh::mesh_from_contours({square(0, 0, 1, 1, false)}, 1, c.depth, c.bevel);
    // The three wall kinds are summed, so a bevelled edge shows three strips of two triangles and
    // a plain edge one strip.
    int walls = count_kind(m, 1) + count_kind(m, 2) + count_kind(m, 3);
    EXPECT_EQ(walls, 4 * c.per_edge) << c.depth;
    // The cap shrinks by the inset on both sides. For an inset of 0.06 the side is 0.88 and the
    // area 0.7744.
    EXPECT_NEAR(cap_area(m), (1 - 2 * c.inset) * (1 - 2 * c.inset), 1e-5) << c.depth;
    EXPECT_EQ(count_kind(m, mesh::kFrontFace), count_kind(m, mesh::kBackFace));
    for (const auto& v : m.vertices) {
      if (v.normal[3] == mesh::kFrontFace) {
        EXPECT_EQ(v.pos[2], 0);
      }
      if (v.normal[3] == mesh::kBackFace) {
        EXPECT_FLOAT_EQ(v.pos[2], c.depth);
      }
    }
  }
}

TEST(GlyphMesh, OverlappingOuterContoursFillAsOneRegion) {
  // The squares share a 1 x 1 corner. One merged region has area 7; caps stacked on each other
  // would measure 8, and a fill that leaves the overlap out would measure 6.
  auto m = mesh::mesh_from_contours({square(0, 0, 2, 2, false), square(1, 1, 3, 3, false)}, 1, 0.2f, 0);
  EXPECT_NEAR(cap_area(m), 4 + 4 - 1, 1e-4);
}

TEST(GlyphMesh, ThinStrokesWithALargeBevelAreStillCapped) {
  // By the rule min(0.06, 0.1, 0.3) the bevel would be 0.06, yet the stroke is 0.02 wide, so
  // insetting both long sides by that much would turn the cap inside out.
  auto m = mesh::mesh_from_contours({square(0, 0, 0.02f, 1, false)}, 1, 1, 0.1f);
  EXPECT_GT(count_kind(m, mesh::kFrontFace), 0);
  EXPECT_EQ(count_kind(m, mesh::kSideWall), 8);
}

TEST(GlyphMesh, TriangleValuesAreSeededAndShared) {
  auto a = mesh::mesh_from_contours({square(0, 0, 1, 1, false)}, 1, 0.2f, 0.02f);
  auto b = mesh::mesh_from_contours({square(0, 0, 1, 1, false)}, 1, 0.2f, 0.02f);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (std::size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i].centroid, b.vertices[i].centroid);
  // The fourth component of the centroid holds a value hashed from the triangle's index: vertex 0
  // is in triangle 0, vertex 5 in triangle 1. All three corners must agree on it.
  EXPECT_EQ(a.vertices[0].centroid[3], mesh::unit_value(mesh::seeded_hash(0, 0x53484152)));
  EXPECT_EQ(a.vertices[5].centroid[3], mesh::unit_value(mesh::seeded_hash(1, 0x53484152)));
  EXPECT_EQ(a.vertices[3].centroid[3], a.vertices[5].centroid[3]);
}

namespace {

// A fixture face opened with FreeType for the length of one test.
class FixtureFace {
 public:
  // A font that cannot be opened leaves face_ null, which the test checks through get() before it
  // asks for glyphs.
  explicit FixtureFace(const std::string& file) {
    FT_Init_FreeType(&library_);
    FT_New_Face(library_, (fixture_fonts() / file).c_str(), 0, &face_);
  }
  // The face goes first: closing the library also destroys the faces that belong to it, so the
  // reverse order would release the face twice.
  ~FixtureFace() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FT_Face get() const { return face_; }
  // FreeType answers 0, the missing glyph, for a character the font does not map.
  std::uint16_t glyph(char32_t c) const { return static_cast<std::uint16_t>(FT_Get_Char_Index(face_, c)); }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

TEST(GlyphMesh, RealOutlinesOfBothWindingsGiveTheSameSolid) {
  for (std::string file : {"fixture-regular.ttf", "cff.otf"}) {
    FixtureFace face(file);
    ASSERT_TRUE(face.get()) << file;
    auto v = mesh::build_glyph_mesh(face.get(), face.glyph('V'), 0.2f, 0);
    // Two closed contours of four edges each: the closing point the outline
    // walk repeats is dropped, so no wall has zero length.
    EXPECT_EQ(count_kind(v, mesh::kSideWall), 8 * 2) << file;
    // The fixture's V is a 0.6 square with a 0.3 square hole, so the area is 0.27 whichever way
    // the font winds its contours.
    EXPECT_NEAR(cap_area(v), 0.36f - 0.09f, 1e-5) << file;
    EXPECT_EQ(v.min, (mesh::Point{0, 0})) << file;
    EXPECT_EQ(v.max, (mesh::Point{0.6f, 0.6f})) << file;
    EXPECT_FLOAT_EQ(v.advance, 0.7f) << file;
    for (std::size_t i = 0; i < v.vertices.size(); i += 3) {
      const auto& n = v.vertices[i];
      if (n.normal[3] != mesh::kSideWall) continue;
      bool on_hole = n.centroid[0] > 0.1f && n.centroid[0] < 0.5f && n.centroid[1] > 0.1f && n.centroid[1] < 0.5f;
      float outward = (n.centroid[0] - 0.3f) * n.normal[0] + (n.centroid[1] - 0.3f) * n.normal[1];
      EXPECT_EQ(outward > 0, !on_hole) << file;
    }
    auto space = mesh::build_glyph_mesh(face.get(), face.glyph(' '), 0.2f, 0.02f);
    EXPECT_TRUE(space.vertices.empty()) << file;
    EXPECT_EQ(space.max, (mesh::Point{0, 0})) << file;
    EXPECT_FLOAT_EQ(space.advance, 0.25f) << file;
  }
}
