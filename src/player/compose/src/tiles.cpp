/*
 * Draws small pictures of several camera frames in one compositor pass. Frames with bytes are
 * passed as views, while those held only in a phone lane are first gathered, and the drawing runs
 * inside the nested lane callbacks. Each finished tile is returned with the index of its job,
 * since jobs without a picture are left out.
 */
#include "player/compose/tiles.hpp"

#include <algorithm>

#include "studio_parts.hpp"

namespace player::compose {
namespace {

using LaneFrames = std::map<std::uint32_t, gpu_compositor::PhoneFrame>;

// Recursion opens one with_lane call inside another: for lanes 1 and 3, use runs within the
// callback of 3, itself within that of 1. Collecting the frames in a plain loop would leave each
// callback before the drawing starts.
void hold_from(PhoneLanes& phones, std::span<const std::uint32_t> lanes, LaneFrames& held,
               const std::function<void(const LaneFrames&)>& use) {
  if (lanes.empty()) {
    use(held);
    return;
  }
  phones.with_lane(lanes.front(), [&](const gpu_compositor::PhoneFrame* frame) {
    // A lane without a picture is left out of the map, and the recursion still goes on.
    if (frame) held[lanes.front()] = *frame;
    hold_from(phones, lanes.subspan(1), held, use);
  });
}

}  // namespace

void with_frames(PhoneLanes* phones, std::span<const std::uint32_t> lanes,
                 const std::function<void(const LaneFrames&)>& use) {
  LaneFrames held;
  // Without lanes, use still runs once, with an empty map.
  if (!phones) {
    use(held);
    return;
  }
  hold_from(*phones, lanes, held, use);
}

std::expected<DrawnTiles, std::string> Studio::thumbnail_pass(gpu_compositor::ThumbSize size,
                                                              std::span<const TileJob> jobs) {
  GpuCompositor* gpu = composer_.gpu();
  if (!gpu) return std::unexpected(std::string("no GPU compositor"));
  std::vector<std::uint32_t> lanes;
  for (const TileJob& job : jobs)
    if (job.frame && job.frame->data.empty()) lanes.push_back(job.frame->lane);
  // Because the callbacks nest, a repeated lane would be entered again inside itself. Sorting also
  // gives a fixed order: 3, 1, 3 becomes 1, 3.
  std::ranges::sort(lanes);
  const auto [first, last] = std::ranges::unique(lanes);
  lanes.erase(first, last);

  std::expected<DrawnTiles, std::string> result;
  with_frames(parts_->phones.lanes(), lanes, [&](const LaneFrames& pictures) {
    std::vector<gpu_compositor::Thumb> sources;
    std::vector<std::size_t> drawn;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const vcam_core::DecodedFrame* frame = jobs[i].frame;
      if (!frame) continue;
      if (!frame->data.empty()) {
        sources.push_back({BgraView{frame->data, frame->width, frame->height}, jobs[i].place});
      } else if (const auto picture = pictures.find(frame->lane); picture != pictures.end()) {
        sources.push_back({picture->second, jobs[i].place});
      } else {
        continue;  // a phone lane without a picture
      }
      // Keeps sources and drawn in step: if job 1 of 0, 1, 2 has no picture, drawn is 0, 2 and the
      // second tile belongs to job 2.
      drawn.push_back(i);
    }
    std::vector<std::vector<std::uint8_t>> tiles;
    if (auto made = gpu->thumbs(size, sources, tiles); !made) {
      result = std::unexpected(made.error());
      return;
    }
    for (std::size_t t = 0; t < tiles.size() && t < drawn.size(); ++t) result->emplace_back(drawn[t], std::move(tiles[t]));
  });
  return result;
}

void Studio::drop_thumbs(gpu_compositor::ThumbSize size) {
  if (GpuCompositor* gpu = composer_.gpu()) gpu->drop_thumbs(size);
}

std::optional<gpu_compositor::Transform> Studio::on_air_framing(const look::Look& look) {
  CameraSource& camera = parts_->camera;
  // The transform is given only while the camera's own follow is on and the look asked about
  // equals the layer's.
  if (!camera.effects().own_follow().on || !(camera.layer().look() == look)) return std::nullopt;
  return camera.layer().transform();
}

}  // namespace player::compose
