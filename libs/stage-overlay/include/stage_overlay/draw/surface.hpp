#pragma once
// The drawing surface every overlay painter draws on: borrowed premultiplied
// RGBA pixels, the active theme, and the themed primitives (panels, shadows,
// halos, frosted glass, edges, glows, avatar placeholders, pictures, layers).
//
// A surface is used by one thread at a time. A band surface covers some rows
// of a taller picture and takes drawing in the whole picture's coordinates.
// No primitive fails: what the rasterizer cannot draw is left out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/draw/shader.hpp"
#include "stage_overlay/draw/text.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::glitch {
struct Frame;
}

namespace stage_overlay::draw {

// Pixel columns text may write: [max(ceil(left), 0), min(floor(right), width)).
struct ColumnRange {
  float left = 0;
  float right = 0;
};

class Target;

class Surface {
 public:
  // `pixels` holds exactly width·height·4 bytes (rows top to bottom) and
  // outlives the surface; unit = min(width, height) / 135.
  Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, const themes::Theme& theme);
  // Rows first_row .. first_row + height of a taller picture.
  Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, const themes::Theme& theme,
          std::uint32_t first_row);
  // An offscreen picture drawn at another surface's unit.
  Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, const themes::Theme& theme,
          std::uint32_t first_row, float unit);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t first_row() const { return first_row_; }
  float unit() const { return unit_; }
  const themes::Theme& theme() const { return *theme_; }
  std::span<std::uint8_t> pixels() { return pixels_; }

  // Plain drawing.
  void paint(const MaybePath& path, const Shader& shader, bool anti_alias = true, bool even_odd = false);
  // Anti-aliased, at `opacity` (clamped to 0..1) over the whole fill.
  void paint_faded(const MaybePath& path, const Shader& shader, float opacity);
  // Butt caps, miter joins (limit 4), anti-aliased.
  void stroke(const MaybePath& path, const Shader& shader, float width);

  // The theme's panel outline; the radius is scaled by the theme's "round"
  // and snapped to whole units (at least one unit when positive).
  MaybePath shape(float x, float y, float w, float h, float radius) const;
  float snapped_radius(float radius) const;
  // The panel fill; `lift` raises its opacity up to a limit.
  Shader body(float y0, float y1, float lift) const;
  // The fill of a team-coloured area.
  Shader side_fill(themes::Rgb rgb, float y0, float y1) const;

  // Themed panel parts.
  void shadow(float x, float y, float w, float h, float radius, float size);
  void halo(themes::Rgb rgb, float x, float y, float w, float h, float radius);
  void frost(float x, float y, float w, float h, float radius);
  void edge(float x, float y, float w, float h, float radius, float alpha);
  void panel(float x, float y, float w, float h, float radius);

  // A soft disc of light fading to nothing at `radius`.
  void glow(themes::Rgb rgb, float cx, float cy, float radius, float alpha);
  // The placeholder person for a missing avatar.
  void silhouette(themes::Rgb rgb, float cx, float cy, float size);

  // The picture covering the circle (cropped), or fitted inside the box.
  void image_circle(const Image& image, float cx, float cy, float r);
  void image_fit(const Image& image, float x, float y, float w, float h);
  // A pre-rendered layer at `rect`, scaled about the rectangle's centre.
  // Unscaled layers land on whole pixels, unfiltered; large draws are split
  // into bands drawn in parallel.
  void layer(const Image& pixmap, Rect rect, float opacity, float scale);
  // A picture placed by any transform, drawn in bands when it covers many pixels.
  void picture(const Image& image, const Affine& place, Filter filter, float opacity);

  // Text, rasterised by the overlay itself and blended into the bytes (text.hpp).
  // y is the vertical centre of the capitals; each returns the text's width.
  //
  // Plain text in integer arithmetic; nothing is drawn when the alpha byte
  // is 0, and only `columns` are written when given.
  float text_in(const Type& type, std::string_view text, Align align, std::optional<ColumnRange> columns, float x,
                float y);
  // With the theme's outline (eight copies around it) when it has one, else a
  // drop shadow.
  float text(const Type& type, std::string_view text, Align align, float x, float y);
  // A glitch frame (glitch.hpp): colours come from the frame; face, size,
  // alpha and tabular digits from `type`.
  void text_glitch(const Type& type, const glitch::Frame& frame, Align align, float x, float y);

  // Runs our own per-pixel code on the pixels: the rasterizer's pending work
  // is written out first and it rereads the bytes after.
  void with_pixels(const std::function<void(std::span<std::uint8_t>)>& work);

  // The frosted-glass grain over a pixel box (part of `frost`).
  void grain(float x, float y, float w, float h, int strength);

 private:
  std::span<std::uint8_t> pixels_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::uint32_t first_row_;
  float unit_;
  const themes::Theme* theme_;
  std::unique_ptr<Target> target_;  // the rasterizer's view of the pixels

  friend std::function<void(Surface&)> picture_painter(const Image&, const Affine&, Filter, float);
};

// What `Surface::layer` draws on each band (or on the whole surface), in the
// whole picture's coordinates.
std::function<void(Surface&)> layer_painter(const Image& pixmap, Rect rect, float opacity, float scale);
// What `Surface::picture` draws on each band.
std::function<void(Surface&)> picture_painter(const Image& image, const Affine& place, Filter filter, float opacity);

// The 32 points of the avatar placeholder's shoulders: an ellipse below the
// centre clipped to the circle of radius 0.97·size.
std::vector<Point> silhouette_points(float cx, float cy, float size);

}  // namespace stage_overlay::draw
