// The processor paths: the compose loop's two canvases (behind and in front
// of the cut-out host) and the editor's single canvas.
#include <algorithm>
#include <cstring>

#include "parts.hpp"
#include "player/scene/blit.hpp"
#include "player/scene/show.hpp"

namespace player::scene {
namespace {

bool usable(const vcam_core::DecodedFrame* frame) { return frame && frame->is_bgra() && !frame->data.empty(); }

// The result views the frame's bytes without copying, so the frame must outlive it. Rows are taken
// as tightly packed.
BgraPixels pixels_of(const vcam_core::DecodedFrame& frame) {
  return {frame.data, frame.width, frame.height, frame.width * 4};
}

void fill_opaque_black(std::vector<std::uint8_t>& canvas, PixelSize size) {
  canvas.resize(std::size_t{size.w} * size.h * 4);
  // The first pixel is written unconditionally below, so a canvas without room for it has to leave
  // here.
  if (canvas.empty()) return;
  constexpr std::uint8_t kBlack[4] = {0, 0, 0, 255};
  // For 24 bytes the filled part grows 4, 8, 16, and the last copy is cut to the 8 bytes that
  // remain.
  std::memcpy(canvas.data(), kBlack, 4);
  // Doubling copies: the pattern fills the canvas in a few dozen large copies.
  for (std::size_t filled = 4; filled < canvas.size(); filled *= 2)
    std::memcpy(canvas.data() + filled, canvas.data(), std::min(filled, canvas.size() - filled));
}

}  // namespace

// Where the processor paths take camera pictures and pictures kept on the GPU from.
struct SceneShow::CpuCameras {
  // May return null; the part is then left undrawn for this pass.
  std::function<const vcam_core::DecodedFrame*(const CameraSrc&)> camera;
  std::span<const SurfaceReadBack> read_backs;
};

compose::CpuScene SceneShow::draw_cpu(const vcam_core::DecodedFrame* camera,
                                     std::span<const compose::NamedCamera> named) {
  // An item naming a camera the loop holds shows that camera; any other shows the live one.
  const auto frame_for = [camera, named](const CameraSrc& item) -> const vcam_core::DecodedFrame* {
    // The live camera stands in only for a name that is not in the list. A listed camera whose
    // frame is null draws nothing.
    if (!item.source) return camera;
    const auto found = std::ranges::find_if(named, [&](const compose::NamedCamera& c) { return c.source == *item.source; });
    return found == named.end() ? camera : found->frame;
  };
  draw_cpu_parts(CpuCameras{frame_for, {}}, true, options_.clock->now());
  return {back_canvas_, front_canvas_, &layer_};
}

// Everything goes onto the back canvas, in item order. The returned span views that member, so the
// next draw overwrites what it shows.
std::span<const std::uint8_t> SceneShow::draw_cpu_by(std::span<const CameraView> views,
                                                     std::span<const SurfaceReadBack> read_backs) {
  const auto view_for = [views](const CameraSrc& camera) -> const vcam_core::DecodedFrame* {
    // Without this check, front() below would be called on an empty span. A source that matches no
    // view falls back to the first one.
    if (views.empty()) return nullptr;
    const auto view = std::ranges::find_if(views, [&](const CameraView& v) { return v.source == camera.source; });
    const CameraView& chosen = view == views.end() ? views.front() : *view;
    return chosen.frame ? &*chosen.frame : nullptr;
  };
  draw_cpu_parts(CpuCameras{view_for, read_backs}, false, options_.clock->now());
  return back_canvas_;
}

void SceneShow::draw_cpu_parts(const CpuCameras& cameras, bool split, Instant now) {
  fill_opaque_black(back_canvas_, size_);
  // The front canvas is filled only when a visible part belongs on it; otherwise it is left empty.
  // It starts fully transparent, while the back one starts opaque black.
  const bool front = split && std::ranges::any_of(parts_, [](const Part& p) { return !p.hidden && !p.host && !p.back; });
  if (front)
    front_canvas_.assign(back_canvas_.size(), 0);
  else
    front_canvas_.clear();

  // Held for the whole walk because widgets read the tally, and taken before any input's lock to
  // keep the one lock order shared with other threads.
  std::lock_guard feed_lock(options_.feed->mutex);
  for (Part& part : parts_) {
    // The host part is drawn on neither canvas here.
    if (part.hidden || part.host) continue;
    // When front is false, parts not marked back also land on the back canvas, in their item
    // order.
    std::vector<std::uint8_t>& canvas = front && !part.back ? front_canvas_ : back_canvas_;
    const auto draw = [&](const BgraPixels& picture, bool alpha) {
      blit(canvas, size_.w, size_.h, picture, part.place, alpha);
    };
    if (const auto* camera = std::get_if<CameraSrc>(&part.src)) {
      const vcam_core::DecodedFrame* frame = cameras.camera(*camera);
      if (usable(frame)) draw(pixels_of(*frame), false);
    } else if (auto* widget = std::get_if<Widget>(&part.src)) {
      // Refreshed before raster() is read, under the feed lock that refresh expects its caller to
      // hold. A raster that is still empty is turned away by blit.
      widget->refresh(options_.feed->feed, images_, now);
      draw({widget->raster(), widget->size().w, widget->size().h, widget->size().w * 4}, true);
    } else {
      SharedInput& shared = *std::get<InputSrc>(part.src).input;
      // Held until the end of this part's turn, since the picture's pixels belong to the input and
      // are still read by the draw below.
      std::lock_guard input_lock(shared.mutex);
      if (!shared.input || shared.input->gone()) continue;
      const std::uint32_t surface = shared.input->vram();
      const auto latest = shared.input->latest(now);
      if (!latest) continue;
      part.cpu_seq = latest->seq;
      BgraPixels picture{latest->pixels, latest->w, latest->h, latest->stride};
      // draw_cpu passes no read-backs, so such a picture is skipped there.
      if (latest->pixels.empty()) {
        // A picture kept on the GPU: drawn from the editor's read-back of its surface.
        const auto read = std::ranges::find_if(cameras.read_backs, [&](const SurfaceReadBack& r) {
          return r.number == surface && !r.frame.data.empty();
        });
        if (read == cameras.read_backs.end() || !read->frame.is_bgra()) continue;
        picture = pixels_of(read->frame);
      }
      // The placement depends on the content's aspect ratio, so it is worked out again before
      // drawing whenever the size changes, including at the first picture, when the stored size is
      // still 0. An empty picture leaves the stored size alone.
      if (part.fit && picture.w != 0 && picture.h != 0 &&
          (picture.w != part.content_w || picture.h != part.content_h)) {
        part.content_w = picture.w;
        part.content_h = picture.h;
        place_part(part);
      }
      draw(picture, part.alpha);
    }
  }
}

}  // namespace player::scene
