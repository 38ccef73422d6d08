#include "player/compose/gpu_frame.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "player/frame/card.hpp"

namespace player::compose {
namespace {

const BgraView* bgra_of(const GpuLayer& layer) { return std::get_if<BgraView>(&layer.picture); }

}  // namespace

std::expected<void, std::string> GpuFrame::compose(GpuCompositor& gpu, std::span<const GpuLayer> layers,
                                                   GpuFrameSettings settings, std::vector<std::uint8_t>& nv12,
                                                   std::vector<std::uint8_t>* preview) {
  // Without a first placed picture the compositor is asked for an empty camera, which it refuses.
  const GpuLayer* base = !layers.empty() && layers.front().place ? &layers.front() : nullptr;
  std::size_t next = base ? 1 : 0;
  std::optional<GpuClip> clip;
  if (next < layers.size() && !layers[next].place) {
    const GpuLayer& cover = layers[next++];
    const BgraView* picture = bgra_of(cover);
    if (!picture) return std::unexpected(std::string("a GPU frame's cover is a BGRA picture"));
    clip = GpuClip{*picture, cover.opacity};
    settings.clip_green = cover.key == frame::ClipKey::Green;
    settings.clip_light_on_black = cover.key == frame::ClipKey::LightOnBlack;
  }
  pictures_.clear();
  for (const GpuLayer& layer : layers.subspan(next)) {
    const BgraView* picture = bgra_of(layer);
    if (!picture || !layer.place)
      return std::unexpected(std::string("a GPU frame's pictures over the clip are placed BGRA pictures"));
    pictures_.push_back({*picture, *layer.place, layer.opacity});
  }
  gpu.set_frame_settings(settings);
  if (auto set = gpu.set_pictures(pictures_); !set) return set;
  if (base)
    if (const auto* lane = std::get_if<LanePicture>(&base->picture))
      return compose_lane(gpu, *lane, *base->place, clip, nv12, preview);
  const BgraView camera = base ? *bgra_of(*base) : BgraView{};
  return gpu.compose(camera, base ? *base->place : gpu_compositor::Transform{}, clip, nv12, preview);
}

std::expected<void, std::string> GpuFrame::compose_lane(GpuCompositor& gpu, const LanePicture& picture,
                                                        const gpu_compositor::Transform& place,
                                                        const std::optional<GpuClip>& clip,
                                                        std::vector<std::uint8_t>& nv12,
                                                        std::vector<std::uint8_t>* preview) {
  std::optional<std::expected<void, std::string>> drawn;
  if (picture.lanes && picture.lane < kPhoneLanes)
    picture.lanes->with_lane(picture.lane, [&](const gpu_compositor::PhoneFrame* phone) {
      if (!phone) return;
      auto composed = gpu.compose_shared(*phone, place, clip, nv12, preview);
      if (composed) {
        drawn = std::move(composed);
      } else if (!warned_) {
        warned_ = true;
        base::log_error(fmt::format("phone texture unavailable, showing the card: {}", composed.error()));
      }
    });
  if (drawn) return *drawn;
  const auto& card = frame::standby_card();
  return gpu.compose({card.data, card.width, card.height}, gpu_compositor::Transform{}, clip, nv12, preview);
}

}  // namespace player::compose
