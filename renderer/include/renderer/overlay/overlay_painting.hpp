#pragma once
// The painting the overlay painter thread does for one request: the layout
// screen or the classic battle screen in software, with pictures from the
// painter's own picture cache.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "renderer/battle3d/picture_cache.hpp"
#include "renderer/overlay/overlay_request.hpp"
#include "stage_overlay/frame.hpp"

namespace renderer::overlay {

class OverlayPainting {
 public:
  virtual ~OverlayPainting() = default;
  // The canvas-sized picture of `request` at `now_ms`, or the painting's error text.
  virtual std::expected<OverlayPicture, std::string> paint(const OverlayRequest& request, std::uint64_t now_ms) = 0;
  // True while pictures are still being fetched.
  virtual bool fetching() const = 0;
};

// Made on the painter thread, which then alone uses it.
using OverlayPaintingFactory = std::function<std::unique_ptr<OverlayPainting>()>;

// The stage's painting: 512-pixel pictures, no RGBA copies kept.
std::unique_ptr<OverlayPainting> make_stage_painting();

// The overlay's picture callback: the cache's picture of a link, queuing its
// fetch when it has none yet.
stage_overlay::PictureLookup picture_lookup(battle3d::PictureCache& cache);

}  // namespace renderer::overlay
