#include "player/frame/kept_keys.hpp"

namespace player::frame {

void KeptKeys::begin(std::uint64_t clip, const vcam_core::DecodedFrame& frame, std::size_t distinct) {
  if (clip == 0) return forget();
  const Identity now{clip, frame.data.data(), frame.data.size(), frame.width, frame.height, frame.pts, distinct};
  if (held_ != now) {
    held_ = now;
    again_ = false;
  } else if (!again_) {  // the second time: from now on rows are kept (the room stays from frame to frame)
    again_ = true;
    kept_.assign(frame.height, 0);
    keys_.resize(std::size_t{frame.height} * distinct);
  }
}

const std::uint32_t* KeptKeys::row(std::uint32_t y) const {
  if (!again_ || y >= kept_.size() || !kept_[y]) return nullptr;
  return keys_.data() + std::size_t{y} * held_->distinct;
}

bool KeptKeys::prefetch(std::uint32_t y) const {
  const std::uint32_t* keys = row(y);
  if (!keys) return false;
  for (std::size_t k = 0; k < held_->distinct; k += 16) __builtin_prefetch(keys + k);
  return true;
}

void KeptKeys::keep(std::uint32_t y, std::span<const std::uint32_t> pixels, std::span<const std::uint8_t> alpha) {
  if (!again_ || y >= kept_.size() || pixels.size() != held_->distinct || alpha.size() != held_->distinct) return;
  std::uint32_t* keys = keys_.data() + std::size_t{y} * held_->distinct;
  for (std::size_t i = 0; i < pixels.size(); ++i) keys[i] = kept_key(pixels[i], alpha[i]);
  kept_[y] = 1;
}

void KeptKeys::forget() {
  held_.reset();
  again_ = false;
  kept_ = {};
  keys_ = {};
}

// Also built for AVX2 and AVX-512, picked at load time: the same steps on wider lanes.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
void put_back_key(std::uint32_t* pixels, std::uint8_t* alpha, const std::uint32_t* kept, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    pixels[i] = kept[i] | 0xFF000000u;
    alpha[i] = static_cast<std::uint8_t>(kept[i] >> 24);
  }
}

}  // namespace player::frame
