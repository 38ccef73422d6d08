/*
 * Turns a flat list of layers into one draw on the GPU compositor. shape_of() splits the list into
 * a base, an optional cover and the pictures above, and both fits() and compose() rely on it, so a
 * list that fits is also one that compose() accepts. Settings and pictures are handed over before
 * the draw. A base from a phone lane takes its own route and falls back to the standby card.
 */
#include "player/compose/gpu_frame.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "player/frame/card.hpp"

namespace player::compose {
namespace {

const BgraView* bgra_of(const GpuLayer& layer) { return std::get_if<BgraView>(&layer.picture); }

}  // namespace

// Position and place decide the roles: placed, unplaced, placed, placed gives a base, a cover and
// two pictures. A second unplaced layer, or a first one without a place, gives no shape. The
// result points into the given list, which must outlive it.
std::optional<GpuFrame::Shape> GpuFrame::shape_of(std::span<const GpuLayer> layers) {
  if (layers.empty() || !layers.front().place) return std::nullopt;
  Shape shape{.base = &layers.front()};
  std::size_t next = 1;
  if (next < layers.size() && !layers[next].place) {
    shape.cover = &layers[next++];
    if (!bgra_of(*shape.cover)) return std::nullopt;
  }
  shape.pictures = layers.subspan(next);
  for (const GpuLayer& layer : shape.pictures)
    if (!bgra_of(layer) || !layer.place) return std::nullopt;
  return shape;
}

bool GpuFrame::fits(std::span<const GpuLayer> layers) { return shape_of(layers).has_value(); }

std::expected<void, std::string> GpuFrame::compose(GpuCompositor& gpu, std::span<const GpuLayer> layers,
                                                   GpuFrameSettings settings, std::vector<std::uint8_t>& nv12,
                                                   std::vector<std::uint8_t>* preview) {
  const std::optional<Shape> shape = shape_of(layers);
  if (!shape) return std::unexpected(std::string("the frame plan does not draw these layers"));
  std::optional<GpuClip> clip;
  if (const GpuLayer* cover = shape->cover) {
    clip = GpuClip{*bgra_of(*cover), cover->opacity};
    // settings is this call's own copy, so the key flags do not reach the caller's settings.
    settings.clip_green = cover->key == frame::ClipKey::Green;
    settings.clip_light_on_black = cover->key == frame::ClipKey::LightOnBlack;
  }
  pictures_.clear();
  for (const GpuLayer& layer : shape->pictures) pictures_.push_back({*bgra_of(layer), *layer.place, layer.opacity});
  gpu.set_frame_settings(settings);
  if (auto set = gpu.set_pictures(pictures_); !set) return set;
  const GpuLayer& base = *shape->base;
  if (const auto* lane = std::get_if<LanePicture>(&base.picture))
    return compose_lane(gpu, *lane, *base.place, clip, nv12, preview);
  return gpu.compose(*bgra_of(base), *base.place, clip, nv12, preview);
}

std::expected<void, std::string> GpuFrame::compose_lane(GpuCompositor& gpu, const LanePicture& picture,
                                                        const gpu_compositor::Transform& place,
                                                        const std::optional<GpuClip>& clip,
                                                        std::vector<std::uint8_t>& nv12,
                                                        std::vector<std::uint8_t>* preview) {
  // Stays empty if there are no lanes, the lane is out of range, it holds no phone frame or the
  // shared draw fails; each of these ends at the card.
  std::optional<std::expected<void, std::string>> drawn;
  if (picture.lanes && picture.lane < kPhoneLanes)
    picture.lanes->with_lane(picture.lane, [&](const gpu_compositor::PhoneFrame* phone) {
      if (!phone) return;
      auto composed = gpu.compose_shared(*phone, place, clip, nv12, preview);
      if (composed) {
        drawn = std::move(composed);
      } else if (!warned_) {
        // Logged once for this object, as a lasting failure would otherwise fill the log frame by
        // frame.
        warned_ = true;
        base::log_error(fmt::format("phone texture unavailable, showing the card: {}", composed.error()));
      }
    });
  if (drawn) return *drawn;
  const auto& card = frame::standby_card();
  // The card uses the default transform, not the phone picture's place, and still gets the clip.
  // An error from this draw goes to the caller.
  return gpu.compose({card.data, card.width, card.height}, gpu_compositor::Transform{}, clip, nv12, preview);
}

}  // namespace player::compose
