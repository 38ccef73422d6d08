#pragma once
// An effect video for tests: the same picture over and over at 30 frames a second.
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "vcam_core/decoder.hpp"

namespace player::compose::testing {

class LoopingVideo final : public vcam_core::VideoDecoder {
 public:
  explicit LoopingVideo(vcam_core::DecodedFrame picture) : picture_(std::move(picture)) {}
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {picture_.width, picture_.height}; }
  std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame() override {
    vcam_core::DecodedFrame f = picture_;
    f.pts = next_++ * 333'333;
    return f;
  }
  std::expected<void, std::string> seek(std::uint64_t) override {
    next_ = 0;
    return {};
  }

 private:
  vcam_core::DecodedFrame picture_;
  std::uint64_t next_ = 0;
};

}  // namespace player::compose::testing
