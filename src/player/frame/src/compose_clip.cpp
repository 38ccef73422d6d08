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
void blend_overlay(const OutRows& out, const FrameInputs& in, std::uint32_t first, std::uint32_t end) {
  const bool known = in.overlay_rows.size() == vcam_core::kOutputSize.height;
  for (std::uint32_t y = first; y < end; ++y)
    if (!known || in.overlay_rows[y]) blend_rgba_over(out.row_span(y), in.overlay.subspan(y * kRowBytes, kRowBytes));
}

// The rows of a covering picture, made again in the memory of the frame before's where they can be.
std::expected<void, std::string> cover_rows(std::optional<CoverRows>& rows, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, CoverMode mode) {
  if (rows && rows->retake(frame, opacity, mode)) return {};
  rows.reset();
  auto made = CoverRows::make(frame, opacity, mode);
  if (!made) return std::unexpected(made.error());
  rows.emplace(std::move(*made));
  return {};
}

}  // namespace

std::expected<bool, std::string> FrameLayers::prepare(const FrameInputs& in, frame::CameraLayer& layer) {
  if (!in.camera && in.overlay.empty() && !in.clip.frame) return false;
  in_ = in;
  // Each layer's rows are the last frame's, made again, or none.
  const auto failed = [&](std::string error) {
    camera_.reset(), card_.reset(), clip_.reset();
    return std::unexpected(std::move(error));
  };
  const bool has_back = in.back.size() == kBgraBytes;
  if (in.camera_shown && in.camera) {
    if (!in.camera->is_full_bgra()) return failed("camera layer needs a full BGRA frame");
    if (camera_)
      camera_->retake(*in.camera, layer, has_back);
    else
      camera_.emplace(*in.camera, layer, has_back);
  } else {
    camera_.reset();
  }
  if (in.camera_shown && !in.camera) {
    if (auto made = cover_rows(card_, standby_card(), 255, CoverMode::Plain); !made) return failed(made.error());
  } else {
    card_.reset();
  }
  if (in.clip.frame) {
    if (auto made = cover_rows(clip_, *in.clip.frame, in.clip.opacity, clip_mode(in.clip.key)); !made)
      return failed(made.error());
    clip_->keep_keys_in(clip_keys_, in.clip.number);
  } else {
    clip_.reset();
    clip_keys_.forget();
  }
  return true;
}

void FrameLayers::draw_camera_under_clip(const OutRows& out, std::uint32_t first, std::uint32_t end) {
  for (std::uint32_t y = first; y < end; ++y) {
    // An enlarged camera repeats its rows: a repeated one is still in the row of its own.
    if (y + kPrefetchRows < vcam_core::kOutputSize.height) prefetch_for_writing(out.row(y + kPrefetchRows));
    const std::size_t source = camera_->source_row(y);
    const bool camera_again = source == camera_source_;
    if (!camera_again) {
      camera_->draw({camera_row_.data(), 0}, y, y + 1);
      camera_source_ = source;
    }
    // Where the clip repeats its row too, the output row is the one above; in
    // this band only, as the rows of the band before may have been drawn over since.
    clip_->draw_row_over(out.row(y), camera_row_.data(), y, camera_again && y > first ? out.row(y - 1) : nullptr);
  }
}

void FrameLayers::draw(const OutRows& out, std::uint8_t* nv12) {
  camera_source_ = kNoRow;  // the camera's pixels are this frame's
  const bool has_back = in_.back.size() == kBgraBytes;
  const bool scene = in_.scene.size() == kBgraBytes, overlay = in_.overlay.size() == kBgraBytes;
  constexpr std::uint32_t width = vcam_core::kOutputSize.width, height = vcam_core::kOutputSize.height;
  for (std::uint32_t first = 0; first < height; first += kBandRows) {
    const std::uint32_t end = std::min(height, first + kBandRows);
    // Every pixel is written first: back, camera, card or black.
    if (has_back)
      for (std::uint32_t y = first; y < end; ++y) std::memcpy(out.row(y), in_.back.data() + y * kRowBytes, kRowBytes);
    if (camera_ && clip_ && camera_->rows_alone() && clip_->mixes()) {
      draw_camera_under_clip(out, first, end);
    } else {
      if (camera_) camera_->draw(out, first, end);
      else if (card_) card_->draw(out, first, end);
      else if (!has_back)
        for (std::uint32_t y = first; y < end; ++y) fill_opaque_black(out.row_span(y));
      if (clip_) clip_->draw(out, first, end);
    }
    if (scene)
      for (std::uint32_t y = first; y < end; ++y) blend_bgra_over(out.row_span(y), in_.scene.subspan(y * kRowBytes, kRowBytes));
    if (overlay) blend_overlay(out, in_, first, end);
    if (nv12)
      vcam_core::bgra_to_nv12_planes({out.row(first), out.stride}, width, end - first,
                                     {nv12 + std::size_t{first} * width, width},
                                     {nv12 + std::size_t{width} * height + std::size_t{first / 2} * width, width});
  }
}

std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, frame::CameraLayer& layer) {
  FrameLayers layers;
  auto ready = layers.prepare(in, layer);
  if (!ready || !*ready) return ready;
  bgra.resize(kBgraBytes);
  nv12.resize(kNv12Bytes);
  layers.draw(OutRows::packed(bgra), nv12.data());
  return true;
}

}  // namespace player::frame
