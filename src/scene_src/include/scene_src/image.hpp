#pragma once
// A still picture (PNG, JPEG or WebP) as a scene input: decoded once at
// open, never changing, with no thread.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "scene_src/input.hpp"

namespace scene_src::image {

inline constexpr const char* kTooBig = "This picture is too big to show (over 64 MB).";
inline constexpr const char* kCannotShow = "This picture cannot be shown: use PNG, JPEG or WebP up to 4096 x 4096.";

class ImageInput final : public SceneInput {
 public:
  // Fails with "cannot open {path}: {reason}", kTooBig for a file over
  // 64 MiB, or kCannotShow for anything but a PNG, JPEG or WebP of at most
  // 4096 x 4096 pixels in all (the limit is on w x h, not on each side).
  static std::expected<std::unique_ptr<ImageInput>, std::string> open(const std::filesystem::path& path);

  // Always the picture, seq 1.
  std::optional<PicView> latest(Instant) override { return view_of(pic_); }
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {pic_.w, pic_.h}; }

 private:
  explicit ImageInput(Pic pic) : pic_(std::move(pic)) {}
  Pic pic_;
};

}  // namespace scene_src::image
