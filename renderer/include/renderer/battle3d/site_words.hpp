#pragma once
// The battle scene's words as lit 3-D text: each word a text layer of the
// renderer, drawn in the site style into the words target and its depth.
#include <expected>
#include <memory>
#include <string>

#include "renderer/battle3d/word_layer.hpp"

namespace renderer::battle3d {

std::expected<std::unique_ptr<WordText>, std::string> make_site_word_text(const gpu::Gpu& gpu);

}  // namespace renderer::battle3d
