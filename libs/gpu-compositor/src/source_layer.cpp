// The layer a probe or a thumbnail tile draws its source from.
#include "objects.hpp"

namespace gpu_compositor {

std::expected<void, std::string> Compositor::source_layer(const SourcePicture& picture, std::optional<Layer>& layer,
                                                          std::optional<std::uint64_t>& phone,
                                                          const gpu::Buffer& uniform) {
  if (const auto* frame = std::get_if<BgraFrame>(&picture)) {
    if (auto checked = check_frame(*frame); !checked) return checked;
    if (!layer || layer->width != frame->width || layer->height != frame->height || phone) {
      auto made = this->layer(frame->width, frame->height, gpu::TextureFormat::Bgra8Unorm, uniform);
      if (!made) return std::unexpected(made.error());
      layer = std::move(*made);
      phone.reset();
    }
    return write_pixels(*layer, *frame);
  }
  const PhoneFrame& surface = std::get<PhoneFrame>(picture);
  if (!layer || phone != surface.identity) {
    auto texture = surface::wrap(device_, surface);
    if (!texture) return std::unexpected(texture.error());
    auto made = layer_of(*texture, uniform);
    if (!made) return std::unexpected(made.error());
    layer = std::move(*made);
    phone = surface.identity;
  }
  // The surface's memory is not the texture's: its newest pixels are copied in at each use.
  return surface::copy_in(queue_, surface, layer->texture);
}

}  // namespace gpu_compositor
