#pragma once
// The renderer's 3-D text layer as far as the renderer drives it: the text
// set it shows and the worker that builds its word meshes. Its compute passes
// and drawing join with the cinematic path; until then the layer draws nothing.
#include <optional>
#include <span>

#include "core/text.hpp"
#include "render_text/worker.hpp"

namespace render::visuals::text {

class TextLayer {
 public:
  TextLayer() : worker_(render_text::mesh::Worker::spawn()) {}

  // Replaces the cue set (none: nothing to show) and asks for its word mesh
  // ahead of need, without waiting.
  void set(std::optional<core::text::Text> text) {
    text_ = std::move(text);
    if (text_) render_text::mesh::poll_text_meshes(worker_, *text_);
  }
  const std::optional<core::text::Text>& text() const { return text_; }

  // Returns once the word meshes of `texts` and of the text shown now are built.
  void wait(std::span<const core::text::Text> texts) {
    for (const auto& t : texts) render_text::mesh::wait_text_meshes(worker_, t);
    if (text_) render_text::mesh::wait_text_meshes(worker_, *text_);
  }
  // The shown text's word mesh when it is built; never waits.
  render_text::mesh::SharedWordMesh word() { return text_ ? render_text::mesh::poll_text_meshes(worker_, *text_) : nullptr; }

  // Whether the last update found something to draw.
  bool draws() const { return false; }

 private:
  render_text::mesh::Worker worker_;
  std::optional<core::text::Text> text_;
};

}  // namespace render::visuals::text
