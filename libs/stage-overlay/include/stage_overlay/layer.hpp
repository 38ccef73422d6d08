#pragma once
// Costly element pictures drawn once into an offscreen layer and stamped onto
// the surface every frame, moved, faded, scaled and softened instead of drawn
// again. Each rendering thread keeps its own cache of 16 layers, its own use
// clock and its own once-per-render work flag: nothing here is shared
// between threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::layer {

// How a layer is put on the surface; (1, 1, 0, 0) puts it back as drawn.
struct StampSettings {
  float opacity = 1;
  float scale = 1;  // about the box centre
  float dy = 0;     // pixels down
  float blur = 0;   // 0..1: a cross-fade towards the quarter-size copy
};

// Draws an element (or a part of one) in the box given, on any surface.
using Painter = std::function<void(draw::Surface& surface, draw::Rect box)>;

class Layer {
 public:
  // `offset`: where the pixmap's top-left corner lies from the whole-pixel
  // corner of the box it was drawn for.
  Layer(draw::Image pixmap, draw::Point offset) : pixmap_(std::move(pixmap)), offset_(offset) {}

  const draw::Image& pixmap() const { return pixmap_; }
  draw::Point offset() const { return offset_; }

  // The pixmap cropped to the rows and columns that hold a pixel with alpha
  // above 0, the offset moved with it; a 1 × 1 transparent pixmap at the same
  // offset when nothing was drawn.
  std::optional<Layer> trimmed() const;
  // The quarter-size copy: per channel the integer mean of each 4 × 4 block
  // (fewer pixels at the right and bottom edges). Made on first demand and
  // kept; none when it cannot be made.
  const draw::Image* soft() const;
  bool has_soft() const { return soft_made_; }

  // Puts the layer back at `box` with the motion given.
  void stamp(draw::Surface& target, draw::Rect box, const StampSettings& motion) const;
  // A copy with `painter` drawing the changing parts over it at the place the
  // cached picture was drawn; it shares this layer's soft copy.
  std::optional<Layer> over(const draw::Surface& target, draw::Rect box, const Painter& painter) const;

 private:
  draw::Image pixmap_;
  draw::Point offset_;
  mutable bool soft_made_ = false;
  mutable std::optional<draw::Image> soft_;
};

struct Entry {
  std::shared_ptr<const Layer> layer;
  std::uint64_t key = 0;
  std::uint64_t last_use = 0;
};

inline constexpr std::size_t kCacheEntries = 16;

// This thread's cache, its use clock, and whether this render already built a
// layer or made a soft copy (the render clears it at its start).
extern thread_local std::vector<Entry> CACHE;
extern thread_local std::uint64_t TICK;
extern thread_local bool BUSY;

// The transparent margin around a box of height h: ceil(max(0.4 h, 24)).
std::uint32_t margin(float h);

// Draws `painter` into a fresh layer around `box` (the fraction of the box's
// corner kept), on a surface with `theme` and `unit`; trimmed when asked.
// None when the picture cannot be allocated.
std::optional<Layer> build(const themes::Theme& theme, float unit, draw::Rect box, bool trim, const Painter& painter);
// The layer under `key` (refreshing its use) or a new one kept under it;
// without a key a new layer that is not kept.
std::shared_ptr<const Layer> layer_for(const draw::Surface& surface, std::optional<std::uint64_t> key, draw::Rect box,
                                       bool trim, const Painter& painter);
// Stores a layer, evicting the least recently used of 16.
void keep(std::uint64_t key, std::shared_ptr<const Layer> layer);
// One piece of work ahead of need, and none in a render that already did
// some: the soft copy of a cached layer, or the layer itself. Draws nothing.
void prewarm(const draw::Surface& surface, std::optional<std::uint64_t> key, draw::Rect box, bool trim,
             const Painter& painter);

}  // namespace stage_overlay::layer
