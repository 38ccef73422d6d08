#pragma once
// The inputs of the compose benchmarks: one steady frame's camera, clip and
// overlay, the camera's green key on.
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/frame/output.hpp"

namespace compose_bench {

// A camera picture with a noisy key-green wall behind a person-sized block,
// so that the key's slow path runs on part of the frame, as it does live.
inline vcam_core::DecodedFrame camera_frame() {
  vcam_core::DecodedFrame f;
  f.width = 1920;
  f.height = 1080;
  f.data.resize(std::size_t{f.width} * f.height * 4);
  std::uint32_t noise = 12345;
  auto jitter = [&noise](int v) {  // +-6, as a camera's sensor noise
    noise = noise * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(std::clamp(v + static_cast<int>(noise >> 28) - 6, 0, 255));
  };
  for (std::uint32_t y = 0; y < f.height; ++y)
    for (std::uint32_t x = 0; x < f.width; ++x) {
      std::uint8_t* p = f.data.data() + (std::size_t{y} * f.width + x) * 4;
      const bool person = x > 700 && x < 1200 && y > 200;
      p[0] = jitter(person ? 90 : 51), p[1] = jitter(person ? 110 : 217), p[2] = jitter(person ? 180 : 0);
      p[3] = 255;
    }
  return f;
}

inline vcam_core::DecodedFrame clip_frame() {
  vcam_core::DecodedFrame f;
  f.width = 720;
  f.height = 1280;
  f.data.assign(std::size_t{f.width} * f.height * 4, 0);
  for (std::size_t i = 0; i < f.data.size(); i += 4) f.data[i + 1] = (i / 4) % 3 == 0 ? 217 : 40, f.data[i + 3] = 255;
  return f;
}

// Two frames of one clip, each in its own buffer with its own time, handed
// out in turn: each output frame shows another clip frame than the last.
class ClipFrames {
 public:
  ClipFrames() { frames_[1].pts = frames_[0].pts + 333'333; }
  const vcam_core::DecodedFrame& next() const { return frames_[turn_++ % 2]; }

 private:
  vcam_core::DecodedFrame frames_[2] = {clip_frame(), clip_frame()};
  mutable unsigned turn_ = 0;
};

// The camera's look: a little brighter, the green key on or off.
inline player::look::Look camera_look(bool keyed) {
  player::look::Look look;
  look.green.on = keyed;
  look.brightness = 10;
  return look;
}

// The processor frame's composer: the camera's green key and a painted overlay band.
inline void set_up(player::compose::Composer& composer, player::compose::Studio& studio) {
  composer.update(player::compose::CameraLook{camera_look(true)});
  {
    auto& overlay = *studio.overlay();
    std::lock_guard lock(overlay.mutex);
    overlay.seq = 1;
    overlay.rgba.assign(player::frame::kBgraBytes, 0);
    for (std::size_t i = 0; i < 200 * 1080 * 4; i += 4) overlay.rgba[i] = overlay.rgba[i + 3] = 200;
  }
}

}  // namespace compose_bench
