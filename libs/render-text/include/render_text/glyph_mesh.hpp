#pragma once
// One glyph of a face as a solid: its outline flattened, cleaned, extruded
// with bevels on both edges and closed with tessellated caps.
#include <array>
#include <cstdint>
#include <vector>

#include "render_text/word_mesh.hpp"

typedef struct FT_FaceRec_* FT_Face;

namespace render_text::mesh {

using Point = std::array<float, 2>;
using Contour = std::vector<Point>;

// Receives the outline walk in font units and keeps contours in em.
struct Flatten {
  std::vector<Contour> contours;
  Contour current;
  float scale = 1;

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float x1, float y1, float x, float y);
  void curve_to(float x1, float y1, float x2, float y2, float x, float y);
  void close();
  // Keeps the contour in hand when it has three points or more.
  void finish();
};

// Segments of a curve whose control polygon is `length` em long: 1 to 24.
int curve_segments(float length);

struct GlyphMesh {
  std::vector<TVertex> vertices;
  Point min{0, 0};
  Point max{0, 0};
  float advance = 0;
};

// The mesh of flattened contours (em), as `build_glyph_mesh` makes it.
GlyphMesh mesh_from_contours(std::vector<Contour> contours, float advance, float depth, float bevel);

// `face` carries its variation coordinates already.
GlyphMesh build_glyph_mesh(FT_Face face, std::uint16_t glyph, float depth, float bevel);

}  // namespace render_text::mesh
