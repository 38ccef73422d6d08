// The phone lanes' source: a camera frame held only as a lane's GPU picture
// is composed straight from that picture.
#include "studio_sources.hpp"

namespace player::compose {

std::expected<void, std::string> PhoneSource::draw_gpu(GpuLayers& target) {
  const vcam_core::DecodedFrame* camera = camera_.frame();
  if (camera_.layer_shown() && camera && camera->data.empty()) target.phone = GpuLayers::Phone{lanes_.get(), camera->lane};
  return {};
}

}  // namespace player::compose
