/*
 * Turns a FreeType outline into triangles. build_glyph_mesh loads the glyph and lets FreeType
 * drive Flatten, which turns curves into points in em; mesh_from_contours then cleans the
 * contours, works out outward normals, and makes bevels and side walls edge by edge. The inset
 * contours go together through the GLU tessellator to become both caps. The front lies at z = 0
 * and the back at z = depth. Loading and tessellation errors are not reported: they give a mesh
 * with fewer triangles or none.
 */
#include "render_text/glyph_mesh.hpp"

#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace render_text::mesh {
namespace {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;

Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
float len(Vec2 a) { return std::hypot(a[0], a[1]); }
float dot(Vec2 a, Vec2 b) { return a[0] * b[0] + a[1] * b[1]; }
Vec3 normalize3(Vec3 v) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero or non-finite length returns the vector unchanged, avoiding a division that would give
  // NaN.
  return l > 0 && std::isfinite(l) ? Vec3{v[0] / l, v[1] / l, v[2] / l} : v;
}

// Shoelace sum, positive for counter-clockwise contours: the unit square from (0,0) through (1,0)
// gives 1, and reversed it gives -1. Summing in double limits cancellation between large terms.
float signed_area(const Contour& c) {
  double sum = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % c.size()];
    sum += double(a[0]) * b[1] - double(b[0]) * a[1];
  }
  return static_cast<float>(sum / 2);
}

void clean(std::vector<Contour>& contours) {
  // A squared distance, so points closer than 1e-5 em count as one.
  constexpr float kNear = 1e-10f;
  auto dist2 = [](Point a, Point b) { return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]); };
  for (Contour& c : contours) {
    Contour kept;
    for (const Point& p : c)
      if (kept.empty() || dist2(p, kept.back()) >= kNear) kept.push_back(p);
    while (kept.size() > 2 && dist2(kept.back(), kept.front()) < kNear) kept.pop_back();
    c = std::move(kept);
  }
  // Runs after the merging, which can shrink a contour below three points. What remains has some
  // area, so later steps can rely on a direction of travel.
  std::erase_if(contours, [](const Contour& c) { return c.size() < 3 || std::fabs(signed_area(c)) <= 1e-7f; });
}

struct Triangle {
  std::array<Vec3, 3> corner;
  std::array<Vec3, 3> normal;
  int kind;
};

struct Tessellation {
  std::vector<std::array<Vec2, 3>> triangles;
  // GLU keeps the raw pointers until the polygon ends. A deque does not move its elements on
  // push_back, whereas a vector could leave those pointers dangling.
  std::deque<std::array<GLdouble, 3>> extra;  // points the combine callback makes
  std::vector<Vec2> pending;
  bool failed = false;
};

void GLAPIENTRY on_vertex(void* vertex, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  const auto* p = static_cast<const GLdouble*>(vertex);
  t->pending.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
  if (t->pending.size() == 3) {
    t->triangles.push_back({t->pending[0], t->pending[1], t->pending[2]});
    t->pending.clear();
  }
}
void GLAPIENTRY on_begin(GLenum, void* data) { static_cast<Tessellation*>(data)->pending.clear(); }
void GLAPIENTRY on_end(void*) {}
// Merely registering an edge flag callback makes GLU send separate triangles instead of fans and
// strips. on_vertex depends on that when it groups vertices by three.
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}
void GLAPIENTRY on_error(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }
void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  // coords is GLU's own storage, so the new intersection point is copied before its address is
  // handed back.
  t->extra.push_back({coords[0], coords[1], coords[2]});
  *out = t->extra.back().data();
}

// Non-zero winding, self-intersections resolved; empty on a tessellator error.
std::vector<std::array<Vec2, 3>> tessellate(const std::vector<Contour>& contours) {
  Tessellation t;
  std::deque<std::array<GLdouble, 3>> points;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return {};
  using Callback = void(GLAPIENTRY*)();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(on_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(on_vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(on_end));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(on_edge_flag));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(on_error));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(on_combine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // Giving the normal fixes the plane, so GLU need not derive one from the points.
  gluTessNormal(tess, 0, 0, 1);
  gluTessBeginPolygon(tess, &t);
  for (const Contour& c : contours) {
    gluTessBeginContour(tess);
    for (const Point& p : c) {
      points.push_back({p[0], p[1], 0});
      gluTessVertex(tess, points.back().data(), points.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  // Triangles gathered before an error are dropped too, so the caller gets whole caps or none.
  if (t.failed) return {};
  return std::move(t.triangles);
}

}  // namespace

int curve_segments(float length) {
  // The count grows with the square root of the length: 0.06 em gives sqrt(40) = 6.3, so 7
  // segments. The negated test below also catches NaN.
  float n = std::ceil(std::sqrt(length / 0.0015f));
  if (!(n >= 1)) return 1;
  return static_cast<int>(std::min(n, 24.0f));
}

void Flatten::finish() {
  if (current.size() > 2) contours.push_back(std::move(current));
  // Leaves a known empty state after the move and discards contours that are too short, so calling
  // finish twice does no harm.
  current.clear();
}
void Flatten::move_to(float x, float y) {
  finish();
  current.push_back({x * scale, y * scale});
}
void Flatten::line_to(float x, float y) { current.push_back({x * scale, y * scale}); }
void Flatten::close() { finish(); }

void Flatten::quad_to(float x1, float y1, float x, float y) {
  // The start point is copied before the loop, because push_back changes current.back(). It is
  // already in the contour, so i starts at 1, and t = 1 lands exactly on the end point.
  Point p0 = current.empty() ? Point{0, 0} : current.back();
  Point p1{x1 * scale, y1 * scale}, p2{x * scale, y * scale};
  int n = curve_segments(len(sub(p1, p0)) + len(sub(p2, p1)));
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / n, u = 1 - t;
    current.push_back({u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]});
  }
}

void Flatten::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
  Point p0 = current.empty() ? Point{0, 0} : current.back();
  Point p1{x1 * scale, y1 * scale}, p2{x2 * scale, y2 * scale}, p3{x * scale, y * scale};
  int n = curve_segments(len(sub(p1, p0)) + len(sub(p2, p1)) + len(sub(p3, p2)));
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / n, u = 1 - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    current.push_back({a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]});
  }
}

GlyphMesh mesh_from_contours(std::vector<Contour> contours, float advance, float depth, float bevel) {
  GlyphMesh mesh;
  mesh.advance = advance;
  bool first = true;
  for (const Contour& c : contours)
    for (const Point& p : c) {
      // Bounds are taken before cleaning and from the full outline, not the inset one. With no
      // points, as for a space, they stay zero and only the advance matters.
      mesh.min = first ? p : Point{std::min(mesh.min[0], p[0]), std::min(mesh.min[1], p[1])};
      mesh.max = first ? p : Point{std::max(mesh.max[0], p[0]), std::max(mesh.max[1], p[1])};
      first = false;
    }
  clean(contours);
  if (contours.empty()) return mesh;

  // Capping at 0.3 of the depth keeps both bevels from meeting: depth 0.1 with bevel 0.05 gives
  // 0.03, leaving 0.04 of straight wall.
  const float b = std::min({0.06f, bevel, 0.3f * depth});
  const float D = depth;
  float largest = -1, sigma = 1;
  for (const Contour& c : contours) {
    float area = signed_area(c);
    // The largest contour is taken as an outer one, and its direction sets the sign for all, since
    // font formats differ in which way outer contours run. Holes run the other way, so the same
    // sign makes their normals point into the hole, away from the solid.
    if (std::fabs(area) >= largest) {
      largest = std::fabs(area);
      sigma = area >= 0 ? 1.0f : -1.0f;
    }
  }

  std::vector<Triangle> triangles;
  std::vector<Contour> insets;
  for (const Contour& P : contours) {
    const std::size_t n = P.size();
    std::vector<Vec2> e(n), v(n);
    Contour Q(n);
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 d = sub(P[(i + 1) % n], P[i]);
      float l = len(d);
      // Edge direction turned by 90 degrees. On a counter-clockwise square the bottom edge (1,0)
      // gives (0,-1), which points outward.
      Vec2 normal{sigma * d[1] / l, -sigma * d[0] / l};
      e[i] = l > 0 && std::isfinite(normal[0]) && std::isfinite(normal[1]) ? normal : Vec2{0, 0};
    }
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 prev = e[(i + n - 1) % n];
      Vec2 s{prev[0] + e[i][0], prev[1] + e[i][1]};
      float l = len(s);
      v[i] = l > 0 && std::isfinite(l) ? Vec2{s[0] / l, s[1] / l} : e[i];
      // Moving along the corner's bisector by b / cos keeps the inset edges b away from the
      // originals: a right angle gives about 1.41 b. The floor of 0.35 limits sharp spikes to
      // about 2.86 b.
      float k = b / std::max(dot(v[i], e[i]), 0.35f);
      Q[i] = {P[i][0] - v[i][0] * k, P[i][1] - v[i][1] * k};
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::size_t k = (j + 1) % n;
      // 0.77 is the cosine of about 40 degrees. Gentler turns, as along a flattened curve, share
      // the averaged normal and shade smoothly; sharper corners use the edge's own normal and stay
      // crisp.
      Vec2 ns = dot(e[(j + n - 1) % n], e[j]) > 0.77f ? v[j] : e[j];
      Vec2 ne = dot(e[j], e[k]) > 0.77f ? v[k] : e[j];
      // The bevel goes b inward over b of depth, so its normal leans 45 degrees: equal parts
      // outline normal and z, negative at the front and positive at the back.
      Vec3 ns1 = normalize3({ns[0], ns[1], -1}), ne1 = normalize3({ne[0], ne[1], -1});
      Vec3 ns3 = normalize3({ns[0], ns[1], 1}), ne3 = normalize3({ne[0], ne[1], 1});
      auto at = [](Point p, float z) { return Vec3{p[0], p[1], z}; };
      // With no bevel these triangles would have no area; the walls then run from 0 to D.
      if (b > 0) {
        triangles.push_back({{at(Q[j], 0), at(Q[k], 0), at(P[k], b)}, {ns1, ne1, ne1}, kFrontBevel});
        triangles.push_back({{at(Q[j], 0), at(P[k], b), at(P[j], b)}, {ns1, ne1, ns1}, kFrontBevel});
        triangles.push_back({{at(P[j], D - b), at(P[k], D - b), at(Q[k], D)}, {ns3, ne3, ne3}, kBackBevel});
        triangles.push_back({{at(P[j], D - b), at(Q[k], D), at(Q[j], D)}, {ns3, ne3, ns3}, kBackBevel});
      }
      Vec3 ws{ns[0], ns[1], 0}, we{ne[0], ne[1], 0};
      triangles.push_back({{at(P[j], b), at(P[k], b), at(P[k], D - b)}, {ws, we, we}, kSideWall});
      triangles.push_back({{at(P[j], b), at(P[k], D - b), at(P[j], D - b)}, {ws, we, ws}, kSideWall});
    }
    insets.push_back(std::move(Q));
  }
  // All insets go in one call so that holes are cut and overlapping contours merge. Both caps
  // reuse the same corner order; normal and kind tell them apart.
  for (const auto& t : tessellate(insets)) {
    auto at = [&](int i, float z) { return Vec3{t[i][0], t[i][1], z}; };
    triangles.push_back({{at(0, 0), at(1, 0), at(2, 0)}, {Vec3{0, 0, -1}, Vec3{0, 0, -1}, Vec3{0, 0, -1}}, kFrontFace});
    triangles.push_back({{at(0, D), at(1, D), at(2, D)}, {Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{0, 0, 1}}, kBackFace});
  }

  mesh.vertices.reserve(triangles.size() * 3);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const Triangle& tri = triangles[t];
    // Seeding with the triangle's index makes the value repeatable between builds, but changing
    // the order in which triangles are added changes it.
    float r = unit_value(seeded_hash(t, 0x53484152));
    std::array<float, 4> centroid{0, 0, 0, r};
    for (const Vec3& c : tri.corner)
      for (int a = 0; a < 3; ++a) centroid[a] += c[a] / 3;
    for (int i = 0; i < 3; ++i) {
      const Vec3& p = tri.corner[i];
      const Vec3& nrm = tri.normal[i];
      // The letter index is left at 0, since a glyph does not know its place in a word.
      mesh.vertices.push_back({{p[0], p[1], p[2], 0}, {nrm[0], nrm[1], nrm[2], float(tri.kind)}, centroid});
    }
  }
  return mesh;
}

namespace {

Flatten& walker(void* user) { return *static_cast<Flatten*>(user); }
float fx(const FT_Vector* p) { return static_cast<float>(p->x); }
float fy(const FT_Vector* p) { return static_cast<float>(p->y); }

// Returning 0 tells FreeType to carry on. The final zeros are shift and delta, so coordinates
// arrive unaltered. There is no close callback: a contour ends at the next move_to or at the
// finish after the walk.
const FT_Outline_Funcs kWalk{
    [](const FT_Vector* to, void* u) { walker(u).move_to(fx(to), fy(to)); return 0; },
    [](const FT_Vector* to, void* u) { walker(u).line_to(fx(to), fy(to)); return 0; },
    [](const FT_Vector* c, const FT_Vector* to, void* u) { walker(u).quad_to(fx(c), fy(c), fx(to), fy(to)); return 0; },
    [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
      walker(u).curve_to(fx(c1), fy(c1), fx(c2), fy(c2), fx(to), fy(to));
      return 0;
    },
    0, 0};

}  // namespace

// The face is sized so one pixel is one font unit: the outline comes in
// 1/64 font units, unhinted, and keeps the fractions of interpolated outlines.
GlyphMesh build_glyph_mesh(FT_Face face, std::uint16_t glyph, float depth, float bevel) {
  const float upem = face->units_per_EM ? face->units_per_EM : 1000;
  Flatten flat;
  // With 1000 units per em, a coordinate of 500 units arrives as 32000 and becomes 32000 / 64000 =
  // 0.5 em.
  flat.scale = 1.0f / (upem * 64.0f);
  float advance = 0;
  // If sizing or loading fails, the result is an empty mesh with advance 0.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(upem)) == 0 &&
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    // linearHoriAdvance is in 16.16 pixels, which are font units at this size: 600 units in a
    // 1000-unit em give 0.6.
    advance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f / upem;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&face->glyph->outline, &kWalk, &flat);
  }
  // Stores the last contour, which no further move_to would end.
  flat.finish();
  return mesh_from_contours(std::move(flat.contours), advance, depth, bevel);
}

}  // namespace render_text::mesh
