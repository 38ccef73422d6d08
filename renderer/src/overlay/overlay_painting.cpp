/*
 * Turns an overlay request into pixels, either as the classic battle screen or as a layout of
 * elements. One object keeps the picture and blur caches from paint to paint, and the lookup
 * handed to the renderers draws on that picture cache. After each paint the caller asks whether
 * pictures are still being fetched, to decide how soon to paint again.
 */
#include "renderer/overlay/overlay_painting.hpp"

#include <vector>

#include "renderer/battle3d/picture_fetch.hpp"
#include "renderer/overlay/repaint.hpp"
#include "stage_overlay/classic/render.hpp"
#include "stage_overlay/render.hpp"

namespace renderer::overlay {
namespace {

// Bounds the pixel buffer at 4096 * 4096 * 4 bytes, 64 MiB.
constexpr std::uint32_t kLargestCanvasSide = 4096;

class StagePainting final : public OverlayPainting {
 public:
  std::expected<OverlayPicture, std::string> paint(const OverlayRequest& request, std::uint64_t now_ms) override {
    cache_.pump(false);
    const auto [width, height] = std::pair{request.layout.canvas.w, request.layout.canvas.h};
    // Checked before the buffer is made; the settings reader refuses such
    // canvases already.
    if (width == 0 || height == 0 || width > kLargestCanvasSide || height > kLargestCanvasSide)
      return std::unexpected("canvas size is out of range");
    // Starts zeroed, that is fully transparent.
    OverlayPicture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    const auto pictures = picture_lookup(cache_);
    // A classic request without a battle is painted as a layout; repaint_wait tests the same pair,
    // so the two must change together.
    if (request.classic && request.battle) {
      auto painted = stage_overlay::classic::render(*request.battle, classic_clock(request, now_ms), pictures, blurs_,
                                                    width, height, picture.rgba);
      if (!painted) return std::unexpected(painted.error());
    } else {
      auto painted = stage_overlay::render_playing(request.layout, request.battle, request.now_playing, now_ms,
                                                   pictures, picture.rgba);
      if (!painted) return std::unexpected(painted.error().message);
    }
    return picture;
  }

  bool fetching() const override { return cache_.fetching(); }

 private:
  battle3d::PictureCache cache_{battle3d::fetch_overlay_picture, {}};
  stage_overlay::classic::BlurCache blurs_;  // the classic screen's blurred backdrops, kept between frames
};

}  // namespace

std::unique_ptr<OverlayPainting> make_stage_painting() { return std::make_unique<StagePainting>(); }

// The lookup keeps a reference, so the cache must outlive it. A link for which the cache has no
// picture yields none, and the renderer has to paint without it.
stage_overlay::PictureLookup picture_lookup(battle3d::PictureCache& cache) {
  return [&cache](std::string_view link) -> std::optional<stage_overlay::draw::Image> {
    if (battle3d::SharedPicture picture = cache.want(link)) return picture->image;
    return std::nullopt;
  };
}

}  // namespace renderer::overlay
