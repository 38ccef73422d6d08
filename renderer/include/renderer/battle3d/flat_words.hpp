#pragma once
// The stage's words until its 3-D text layer meshes and lights them: each
// word painted flat by the overlay painter in its palette colour and drawn
// as one quad, bright, at the word's site in the words target.
#include <expected>
#include <memory>
#include <string>

#include "renderer/battle3d/word_layer.hpp"

namespace renderer::battle3d {

std::expected<std::unique_ptr<WordText>, std::string> make_flat_word_text(const gpu::Gpu& gpu);

}  // namespace renderer::battle3d
