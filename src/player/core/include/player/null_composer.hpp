#pragma once
// A composer that never has anything to draw: the loop runs, stays idle and
// keeps the sink told so. It stands in until the frame composition is wired in.
#include "player/loop/composer.hpp"

namespace player {

class NullComposer final : public LoopComposer {
 public:
  std::expected<bool, std::string> compose(const ComposeInput&) override { return false; }
  void set_loop_flags(bool, bool) override {}
  void live_source(const std::optional<std::string>&, bool) override {}
  void apply_settings(const CameraControl&) override {}
  void drop_transition() override {}
  bool scene_shown() const override { return false; }
  void show_scene(const SceneRef&) override {}
  bool gpu_frame_drawn() const override { return false; }
  std::expected<void, std::string> present_surface(vcam_core::SurfaceHandle) override {
    return std::unexpected(std::string("no GPU frame to draw into camera surface"));
  }
  std::expected<void, std::string> prepare_bytes(bool, vcam_core::PixelFormat) override { return {}; }
  void release_gpu() override {}
  std::span<const std::uint8_t> nv12() const override { return {}; }
  std::span<const std::uint8_t> bgra() const override { return {}; }
  std::span<const std::uint8_t> preview() const override { return {}; }
  std::expected<std::string, std::string> preview_jpeg_base64() override {
    return std::unexpected(std::string("no frame"));
  }
  ShotResult shot(const vcam_core::DecodedFrame&) override {
    return std::unexpected(std::string("no camera picture"));
  }
  std::span<const std::uint8_t> standby_preview() override { return {}; }
};

}  // namespace player
