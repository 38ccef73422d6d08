#pragma once
// What the GIF decoder promises for any bytes, checked by the libFuzzer
// target and by the test that replays its corpus.
#include <cstdint>
#include <span>
#include <string>

#include "scene_src/gif.hpp"

namespace scene_src_fuzz {

// Empty when decoding `bytes` kept every promise, else what broke.
inline std::string check_gif(std::span<const std::uint8_t> bytes) {
  using namespace scene_src::gif;
  const auto anim = decode_capped(bytes);
  if (!anim) {
    for (const char* message : {kNotAGif, kCutShort, kTooLarge, kDamaged, kNoColours, kTooManyFrames, kBadCodeSize,
                                kNoPictures})
      if (anim.error() == message) return {};
    return "unknown message: " + anim.error();
  }
  if (anim->frames.empty()) return "no frames";
  if (anim->width < 1 || anim->width > 4096 || anim->height < 1 || anim->height > 4096) return "bad size";
  if (anim->frames.size() * std::size_t{anim->width} * anim->height * 4 > (256u << 20)) return "over the cap";
  for (const GifFrame& frame : anim->frames) {
    if (frame.delay < 20) return "delay under 20 ms";
    if (frame.pixels.size() != std::size_t{anim->width} * anim->height * 4) return "frame of the wrong size";
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
      const bool drawn = frame.pixels[i + 3] == 255;
      const bool clear = frame.pixels[i] == 0 && frame.pixels[i + 1] == 0 && frame.pixels[i + 2] == 0 &&
                         frame.pixels[i + 3] == 0;
      if (!drawn && !clear) return "a pixel neither drawn nor clear";
    }
  }
  return {};
}

}  // namespace scene_src_fuzz
