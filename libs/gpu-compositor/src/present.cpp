// Drawing the composed output into a surface the sink lends.
#include <fmt/format.h>

#include <algorithm>

#include "camcore/surface.hpp"
#include "objects.hpp"

namespace gpu_compositor {

// Draws the last composed output into `surface`. An imported target needs just a wait for the GPU;
// any other is mapped through its staging buffer and then delivered.
std::expected<void, std::string> Compositor::present(camcore::SharedSurface* surface) {
  if (!surface) return std::unexpected(std::string("camera frame has no surface"));
  auto cached = std::ranges::find_if(present_cache_, [&](const surface::Target& held) {
    // The identity is compared as well as the address, so a different surface at a reused address
    // is not taken for the old one.
    return held.surface == surface && held.identity == surface->identity();
  });
  if (cached == present_cache_.end()) {
    if (present_cache_.size() >= kPresentCacheSize) present_cache_.clear();
    auto target = surface::import_target(device_, surface, kOutW, kOutH);
    if (!target) return std::unexpected(target.error());
    present_cache_.push_back(std::move(*target));
    // `push_back` may move the elements, so the iterator is taken anew.
    cached = std::prev(present_cache_.end());
  }
  const surface::Target& target = *cached;

  auto encoder = device_.create_command_encoder("camera out");
  draw_full(encoder, "camera out", target.view, o_->pipeline(Pipeline::RgbaBgra), o_->output_group);
  target.copy_out(encoder);
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(fmt::format("GPU camera frame: {}", commands.error().message));
  auto submitted = queue_.submit(*commands);
  if (!submitted) return std::unexpected(fmt::format("GPU camera frame: {}", submitted.error().message));
  if (target.imported) {
    // Returning earlier would let the sink read a picture the GPU is still drawing.
    if (auto waited = device_.wait(*submitted, gpu_wait); !waited)
      return std::unexpected(fmt::format("GPU camera frame: {}", waited.error().message));
    return {};
  }
  if (auto mapped = read_back(target.staging); !mapped)
    return std::unexpected(fmt::format("GPU camera frame: {}", mapped.error()));
  // `read_back` left the staging buffer mapped, and the mapping has to last until delivery is
  // over.
  target.deliver();
  target.staging.unmap();
  return {};
}

}  // namespace gpu_compositor
