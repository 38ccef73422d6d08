#include "player/frame/compose_clip.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "player/frame/blend.hpp"
#include "player/frame/camera_draw.hpp"
#include "player/frame/card.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/nv12.hpp"

namespace player::frame {
namespace {

// Rows made together, layer after layer, while they are still in the cache:
// 32 rows of output are 138 KB.
constexpr std::uint32_t kBandRows = 32;

CoverMode clip_mode(ClipKey key) {
  switch (key) {
    case ClipKey::LightOnBlack: return CoverMode::LightOnBlack;
    case ClipKey::Green: return CoverMode::Keyed;
    case ClipKey::None: break;
  }
  return CoverMode::Plain;
}

// The overlay over the rows [first, end), skipping the rows where it is known to be clear.
void blend_overlay(std::span<std::uint8_t> bgra, const FrameInputs& in, std::uint32_t first, std::uint32_t end) {
  const std::size_t row_bytes = std::size_t{vcam_core::kOutputSize.width} * 4;
  const bool known = in.overlay_rows.size() == vcam_core::kOutputSize.height;
  for (std::uint32_t y = first; y < end;) {
    if (known && !in.overlay_rows[y]) {
      ++y;
      continue;
    }
    std::uint32_t stop = y + 1;  // a run of painted rows in one go
    while (stop < end && (!known || in.overlay_rows[stop])) ++stop;
    const std::size_t offset = y * row_bytes, bytes = (stop - y) * row_bytes;
    blend_rgba_over(bgra.subspan(offset, bytes), in.overlay.subspan(offset, bytes));
    y = stop;
  }
}

}  // namespace

std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, frame::CameraLayer& layer) {
  if (!in.camera && in.overlay.empty() && !in.clip.frame) return false;
  const bool has_back = in.back.size() == kBgraBytes;

  // Every layer is made ready (and checked) before a byte is drawn.
  std::optional<CameraRows> camera;
  std::optional<CoverRows> card;
  if (in.camera_shown && in.camera) {
    if (!in.camera->is_full_bgra()) return std::unexpected(std::string("camera layer needs a full BGRA frame"));
    camera.emplace(*in.camera, layer, has_back);
  } else if (in.camera_shown) {
    auto made = CoverRows::make(standby_card(), 255, CoverMode::Plain);
    if (!made) return std::unexpected(made.error());
    card.emplace(std::move(*made));
  }
  std::optional<CoverRows> clip;
  if (in.clip.frame) {
    auto made = CoverRows::make(*in.clip.frame, in.clip.opacity, clip_mode(in.clip.key));
    if (!made) return std::unexpected(made.error());
    clip.emplace(std::move(*made));
  }
  const bool scene = in.scene.size() == kBgraBytes, overlay = in.overlay.size() == kBgraBytes;

  bgra.resize(kBgraBytes);  // every pixel is written below: back, camera, card or black
  nv12.resize(kNv12Bytes);
  const std::size_t row_bytes = std::size_t{vcam_core::kOutputSize.width} * 4;
  for (std::uint32_t first = 0; first < vcam_core::kOutputSize.height; first += kBandRows) {
    const std::uint32_t end = std::min(vcam_core::kOutputSize.height, first + kBandRows);
    const std::size_t offset = first * row_bytes, bytes = (end - first) * row_bytes;
    const std::span<std::uint8_t> band(bgra.data() + offset, bytes);
    if (has_back) std::memcpy(band.data(), in.back.data() + offset, bytes);
    if (camera) camera->draw(bgra, first, end);
    else if (card) card->draw(bgra, first, end);
    else if (!has_back) fill_opaque_black(band);
    if (clip) clip->draw(bgra, first, end);
    if (scene) blend_bgra_over(band, in.scene.subspan(offset, bytes));
    if (overlay) blend_overlay(bgra, in, first, end);
    vcam_core::bgra_to_nv12_rows(bgra.data(), vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, first, end,
                                 nv12.data());
  }
  return true;
}

}  // namespace player::frame
