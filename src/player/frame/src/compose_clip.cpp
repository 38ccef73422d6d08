/*
 * Builds one output picture, and its NV12 copy if wanted, from a list of layers ordered bottom
 * first. add_layers turns a frame's inputs into that list, and FrameLayers::prepare sets up camera
 * or cover rows in one slot per layer, reusing what the same slot held for the frame before.
 * FrameLayers::draw then finishes one band of rows through all layers before it starts the next.
 * It needs a prepare that returned true, with the layers and their pictures still in place.
 * compose_clip does both steps once, with fresh slots.
 */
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

// A layer whose picture can be drawn: pictures of another length than the output's are left out.
bool drawable(const Layer& layer) {
  // An empty fill passes because it stands for black. Preparing and drawing both ask this
  // function, so they leave out the same layers.
  switch (layer.kind) {
    case Layer::Kind::Camera:
    case Layer::Kind::Cover: return layer.frame != nullptr;
    case Layer::Kind::Fill: return layer.pixels.empty() || layer.pixels.size() == kBgraBytes;
    case Layer::Kind::Over:
    case Layer::Kind::OverRgba: return layer.pixels.size() == kBgraBytes;
  }
  return false;
}

// Whether a layer, drawn first, writes every pixel of the output.
bool writes_every_pixel(const Layer& layer) {
  // A camera counts even if it covers only part of the output: the first drawable layer is
  // prepared with over_layers false, and its rows then fill black or the backdrop around it. A
  // cover with a key or an opacity below 255 lets what is behind show through.
  return layer.kind == Layer::Kind::Fill || layer.kind == Layer::Kind::Camera ||
         (layer.kind == Layer::Kind::Cover && layer.key == ClipKey::None && layer.opacity == 255);
}

// An RGBA picture over the rows [first, end), skipping the rows where it is known to be clear.
void blend_rgba_rows(const OutRows& out, const Layer& layer, std::uint32_t first, std::uint32_t end) {
  // Row flags count only if there is one for each output row; otherwise every row is blended,
  // which gives the same picture more slowly.
  const bool known = layer.rows.size() == vcam_core::kOutputSize.height;
  for (std::uint32_t y = first; y < end; ++y)
    if (!known || layer.rows[y]) blend_rgba_over(out.row_span(y), layer.pixels.subspan(y * kRowBytes, kRowBytes));
}

// The rows of a covering picture, made again in the memory of the frame before's where they can be.
std::expected<void, std::string> cover_rows(std::optional<CoverRows>& rows, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, CoverMode mode) {
  // When the old rows cannot be retaken they are dropped first, so a failed make leaves the
  // optional empty.
  if (rows && rows->retake(frame, opacity, mode)) return {};
  rows.reset();
  auto made = CoverRows::make(frame, opacity, mode);
  if (!made) return std::unexpected(made.error());
  rows.emplace(std::move(*made));
  return {};
}

}  // namespace

// A shown camera without a frame is replaced by the standby card. A hidden camera adds no picture
// of its own if a layer is already there, but its frame still marks the topmost layer as showing,
// so that prepare accepts the list. With no layer yet, a black fill takes that part and shows only
// if a camera frame exists.
void add_camera(std::vector<Layer>& layers, const vcam_core::DecodedFrame* camera, bool shown, CameraLayer& look) {
  if (shown && camera) {
    layers.push_back(Layer::camera_of(*camera, look));
  } else if (shown) {
    layers.push_back(Layer::cover_of(standby_card(), 255, ClipKey::None).standing_in());
  } else if (layers.empty()) {
    Layer black = Layer::fill_of({});
    black.shows = camera != nullptr;
    layers.push_back(black);
  } else if (camera) {
    layers.back().shows = true;
  }
}

// The order of these lines is the drawing order, bottom first. A background or scene of the wrong
// length is left out here; an overlay of the wrong length is added and passed over later by
// drawable.
void add_layers(const FrameInputs& in, frame::CameraLayer& camera, std::vector<Layer>& layers) {
  if (in.back.size() == kBgraBytes) layers.push_back(Layer::fill_of(in.back).standing_in());
  add_camera(layers, in.camera, in.camera_shown, camera);
  if (in.clip.frame) layers.push_back(Layer::cover_of(*in.clip.frame, in.clip.opacity, in.clip.key, in.clip.number));
  if (in.scene.size() == kBgraBytes) layers.push_back(Layer::over_of(in.scene).standing_in());
  if (!in.overlay.empty()) layers.push_back(Layer::over_rgba_of(in.overlay, in.overlay_rows));
}

std::expected<bool, std::string> FrameLayers::prepare(const FrameInputs& in, frame::CameraLayer& layer) {
  // A background or scene alone makes no picture.
  if (!in.camera && in.overlay.empty() && !in.clip.frame) return false;
  // The list is a member because the other prepare keeps a view of it that draw reads later.
  inputs_.clear();
  add_layers(in, layer, inputs_);
  return prepare(inputs_);
}

// A slot may have held another kind of layer for the frame before, so whatever this layer does not
// use is reset. `over_layers` tells the camera that something is already drawn beneath it and must
// be kept.
std::expected<void, std::string> FrameLayers::prepare_layer(const Layer& layer, Drawn& drawn, bool over_layers) {
  if (layer.kind == Layer::Kind::Camera) {
    if (!layer.frame->is_full_bgra()) return std::unexpected(std::string("camera layer needs a full BGRA frame"));
    if (drawn.camera)
      drawn.camera->retake(*layer.frame, *layer.camera, over_layers);
    else
      drawn.camera.emplace(*layer.frame, *layer.camera, over_layers);
  } else {
    drawn.camera.reset();
  }
  if (layer.kind == Layer::Kind::Cover) {
    if (auto made = cover_rows(drawn.cover, *layer.frame, layer.opacity, clip_mode(layer.key)); !made) return made;
    drawn.cover->keep_keys_in(drawn.keys, layer.number);
  } else {
    drawn.cover.reset();
    drawn.keys.forget();
  }
  return {};
}

std::expected<bool, std::string> FrameLayers::prepare(std::span<const Layer> layers) {
  // Layers that do not count as showing make no frame by themselves.
  if (std::ranges::none_of(layers, [](const Layer& layer) { return layer.shows && drawable(layer); })) return false;
  // Only a view is kept, so the caller's layers must outlive the draw. The slots are then grown
  // but not shrunk, so that layer i finds the rows of the last frame's layer i.
  layers_ = layers;
  while (drawn_.size() < layers.size()) drawn_.emplace_back();
  bool over_layers = false;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Layer& layer = layers[i];
    Drawn& drawn = drawn_[i];
    if (!drawable(layer)) {
      // camera_under_cover looks only at the slots, so rows left from an earlier frame would be
      // taken for this layer's.
      drawn.camera.reset(), drawn.cover.reset(), drawn.keys.forget();
      continue;
    }
    if (auto made = prepare_layer(layer, drawn, over_layers); !made) {
      // Each layer's rows are the last frame's, made again, or none.
      for (Drawn& d : drawn_) d.camera.reset(), d.cover.reset();
      // With an empty list a later draw gives plain black and does not touch the slots just reset.
      layers_ = {};
      return std::unexpected(made.error());
    }
    over_layers = true;
  }
  return true;
}

// True if layer i is a camera that fills the whole output and needs nothing from beneath, and the
// very next entry is a cover that mixes. Any entry between them, even one that is not drawable,
// means the two are drawn separately.
bool FrameLayers::camera_under_cover(std::size_t i) const {
  if (i + 1 >= layers_.size()) return false;
  const Drawn &camera = drawn_[i], &cover = drawn_[i + 1];
  return camera.camera && cover.cover && camera.camera->rows_alone() && cover.cover->mixes();
}

// The camera goes into a small row of its own and the cover is mixed from there into the output,
// so the camera's pixels are not first written to the output and read back.
void FrameLayers::draw_camera_under_cover(std::size_t i, const OutRows& out, std::uint32_t first, std::uint32_t end) {
  CameraRows& camera = *drawn_[i].camera;
  CoverRows& cover = *drawn_[i + 1].cover;
  // One row buffer serves all camera layers, so a change of layer makes its contents useless.
  if (camera_row_layer_ != i) camera_source_ = kNoRow, camera_row_layer_ = i;
  for (std::uint32_t y = first; y < end; ++y) {
    // An enlarged camera repeats its rows: a repeated one is still in the row of its own.
    if (y + kPrefetchRows < vcam_core::kOutputSize.height) prefetch_for_writing(out.row(y + kPrefetchRows));
    // A 540 x 960 camera filling the output uncropped gives the same source row for y = 0 and 1,
    // and the next for 2 and 3, so it is drawn 960 times instead of 1920.
    const std::size_t source = camera.source_row(y);
    const bool camera_again = source == camera_source_;
    if (!camera_again) {
      // With stride 0 any y lands in this one row. Asking for a single row also makes it the first
      // of its band, so the camera does not try to copy the row above, which here would be the row
      // itself.
      camera.draw({camera_row_.data(), 0}, y, y + 1);
      camera_source_ = source;
    }
    // Where the cover repeats its row too, the output row is the one above; in
    // this band only, as the rows of the band before may have been drawn over since.
    cover.draw_row_over(out.row(y), camera_row_.data(), y, camera_again && y > first ? out.row(y - 1) : nullptr);
  }
}

void FrameLayers::draw_layer(std::size_t i, const OutRows& out, std::uint32_t first, std::uint32_t end) {
  // The caller has passed over layers that are not drawable, so camera and cover slots are filled
  // and pictures have the full length; only a fill may be empty.
  const Layer& layer = layers_[i];
  Drawn& drawn = drawn_[i];
  switch (layer.kind) {
    case Layer::Kind::Camera: drawn.camera->draw(out, first, end); break;
    case Layer::Kind::Cover: drawn.cover->draw(out, first, end); break;
    case Layer::Kind::Fill:
      for (std::uint32_t y = first; y < end; ++y)
        if (layer.pixels.empty())
          fill_opaque_black(out.row_span(y));
        else
          std::memcpy(out.row(y), layer.pixels.data() + y * kRowBytes, kRowBytes);
      break;
    case Layer::Kind::Over:
      for (std::uint32_t y = first; y < end; ++y)
        blend_bgra_over(out.row_span(y), layer.pixels.subspan(y * kRowBytes, kRowBytes));
      break;
    case Layer::Kind::OverRgba: blend_rgba_rows(out, layer, first, end); break;
  }
}

void FrameLayers::draw(const OutRows& out, std::uint8_t* nv12) {
  camera_source_ = kNoRow;  // the camera's pixels are this frame's
  camera_row_layer_ = kNoRow;
  const auto first_drawn = std::ranges::find_if(layers_, drawable);
  // Without this, blending layers would mix with whatever the output memory held before.
  const bool black_first = first_drawn == layers_.end() || !writes_every_pixel(*first_drawn);
  constexpr std::uint32_t width = vcam_core::kOutputSize.width, height = vcam_core::kOutputSize.height;
  for (std::uint32_t first = 0; first < height; first += kBandRows) {
    const std::uint32_t end = std::min(height, first + kBandRows);
    // Every pixel is written first.
    if (black_first)
      for (std::uint32_t y = first; y < end; ++y) fill_opaque_black(out.row_span(y));
    for (std::size_t i = 0; i < layers_.size(); ++i) {
      if (!drawable(layers_[i])) continue;
      if (camera_under_cover(i)) {
        draw_camera_under_cover(i, out, first, end);
        // The cover above was drawn together with the camera.
        ++i;
      } else {
        draw_layer(i, out, first, end);
      }
    }
    // Converted after the band's last layer, while its rows are still in the cache. A chroma row
    // covers two picture rows, so each band must start on an even row: the second, first = 32,
    // writes luma from byte 34,560 and chroma from 17,280 bytes into the chroma plane.
    if (nv12)
      vcam_core::bgra_to_nv12_planes({out.row(first), out.stride}, width, end - first,
                                     {nv12 + std::size_t{first} * width, width},
                                     {nv12 + std::size_t{width} * height + std::size_t{first / 2} * width, width});
  }
}

// False means there is nothing to draw; then, as on an error, both vectors stay as they were.
std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, frame::CameraLayer& layer) {
  FrameLayers layers;
  auto ready = layers.prepare(in, layer);
  if (!ready || !*ready) return ready;
  // Old contents need no clearing, as draw writes every pixel before it blends.
  bgra.resize(kBgraBytes);
  nv12.resize(kNv12Bytes);
  layers.draw(OutRows::packed(bgra), nv12.data());
  return true;
}

}  // namespace player::frame
