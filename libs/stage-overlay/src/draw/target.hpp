#pragma once
// The rasterizer's view of a surface's pixels (private to the draw module).
//
// Our pixels are R, G, B, A bytes, premultiplied; the rasterizer's 32-bit
// format is the same bytes read as B, G, R, A on this machine. The target
// views our bytes as its format and hands it every colour with red and blue
// exchanged, so that what it writes lands in our order; pictures it samples
// are in our order already and come out right because every operation used
// treats red and blue alike.
//
// One target belongs to one thread: band threads make targets of their own.
#include <cstdint>
#include <memory>
#include <span>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/shader.hpp"

namespace stage_overlay::draw {

class Target {
 public:
  // Rows of a picture starting at `first_row`; drawing takes whole-picture
  // coordinates. A target the rasterizer refuses (no pixels, too large, bytes
  // not 4-aligned, no memory) draws nothing.
  Target(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::uint32_t first_row);
  ~Target();

  bool usable() const;
  void fill(const Path& path, const Shader& shader, bool anti_alias, bool even_odd);
  void stroke(const Path& path, const Shader& shader, float width);
  // Fills the path anti-aliased at `opacity` (0..1).
  void fill_faded(const Path& path, const Shader& shader, float opacity);
  // The picture's rectangle placed by `transform`, at `opacity`.
  void draw_image(const Image& image, const Affine& transform, Filter filter, float opacity);

  // Around pixel work of our own: hands pending drawing to the bytes, then
  // tells the rasterizer the bytes changed.
  void flush();
  void mark_dirty();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stage_overlay::draw
