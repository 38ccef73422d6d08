#pragma once
// The renderer's 3-D text layer as far as the renderer drives it: the text
// set it shows. Its word meshes, compute passes and drawing join with the
// cinematic path; until then the layer holds its text and draws nothing.
#include <optional>

#include "core/text.hpp"

namespace show_render::visuals::text {

class TextLayer {
 public:
  // Replaces the cue set (none: nothing to show).
  void set(std::optional<show_core::text::Text> text) { text_ = std::move(text); }
  const std::optional<show_core::text::Text>& text() const { return text_; }
  // Whether the last update found something to draw.
  bool draws() const { return false; }

 private:
  std::optional<show_core::text::Text> text_;
};

}  // namespace show_render::visuals::text
