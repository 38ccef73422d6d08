// The scene source: the shown scene's widgets on either path; on the
// processor, the scene's front part comes later in the list.
#include "player/frame/output.hpp"
#include "studio_sources.hpp"

namespace player::compose {

// A drawing failure does not end the frame here: the other sources still
// draw, and then the frame goes to the processor.
std::expected<void, std::string> SceneSource::draw_gpu(GpuLayers& target) {
  if (!scene_) {
    target.gpu.scene_end(0);
    return {};
  }
  const Settled& camera = target.frame.settled;
  if (auto drawn = scene_->draw_gpu(target.gpu, pixels_of(camera.camera), named_cameras_, camera.scene_window); !drawn)
    target.failed = drawn.error();
  return {};
}

std::expected<void, std::string> SceneSource::draw_cpu(CpuLayers& target) {
  if (!scene_) return {};
  const CpuScene scene = scene_->draw_cpu(pixels_of(target.frame.settled.camera), named_cameras_);
  if (scene.back.size() == frame::kBgraBytes) target.add(frame::Layer::fill_of(scene.back).standing_in());
  front_ = scene.front;
  if (scene.layer) target.camera_layer = scene.layer;
  return {};
}

std::expected<void, std::string> SceneFrontSource::draw_cpu(CpuLayers& target) {
  const std::span<const std::uint8_t> front = back_.front();
  if (front.size() == frame::kBgraBytes) target.add(frame::Layer::over_of(front).standing_in());
  return {};
}

}  // namespace player::compose
