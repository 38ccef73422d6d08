#pragma once
// Software pictures (the overlay, the hint) into composite layer textures.
#include <expected>
#include <string>

#include "gpu/gpu.hpp"
#include "renderer/composite.hpp"
#include "renderer/overlay/overlay_request.hpp"

namespace renderer {

// Writes `picture` into `texture`. When `texture` is empty or of another
// size, first makes a new one labelled `label` and binds it to `slot`
// instead of the old one.
std::expected<void, std::string> upload_picture(const gpu::Gpu& gpu, Composite& composite, LayerSlot slot,
                                                const char* label, const overlay::OverlayPicture& picture,
                                                gpu::Texture& texture);

}  // namespace renderer
