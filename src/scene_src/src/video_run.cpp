#include <algorithm>
#include <chrono>
#include <cstring>

#include "player/frame/yuv.hpp"
#include "scene_src/video.hpp"

namespace scene_src::video {
namespace {

using namespace std::chrono_literals;
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 100 ns

// Times from a file are clamped far beyond any real video (about 114 years),
// so that no sum of them overflows.
constexpr std::uint64_t kMaxTicks = 1ull << 55;
constexpr std::uint64_t kFirstFrameDuration = 333'333;  // 33.3333 ms
constexpr auto kLongestSleep = 20ms;
constexpr auto kRebaseAfter = 1s;

std::uint64_t clamped_sum(std::uint64_t a, std::uint64_t b) { return std::min(a + std::min(b, kMaxTicks), kMaxTicks); }

// The decoder's frame as packed BGRA in `pic`; false when it cannot be used.
bool to_picture(const vcam_core::DecodedFrame& frame, Pic& pic) {
  if (frame.is_bgra()) {
    if (!frame.is_full_bgra()) return false;
    pic.resize(frame.width, frame.height);
    std::memcpy(pic.pixels.data(), frame.data.data(), pic.pixels.size());
    return true;
  }
  if (!player::frame::nv12_to_bgra(frame.data, frame.width, frame.height, pic.pixels)) return false;
  pic.resize(frame.width, frame.height);
  return true;
}

}  // namespace

void run(vcam_core::VideoDecoder& decoder, Shared& shared, bool loop, const std::shared_ptr<base::Clock>& clock) {
  Instant start = clock->now();
  Pic pic;
  std::uint64_t offset = 0, duration = kFirstFrameDuration, previous_pts = 0;
  bool handled = false;  // a frame since the start or the last loop
  bool looping = false;  // only once a picture was published
  // A decoder failure ends the video for good, unless the input is going anyway.
  auto fail = [&] {
    if (!shared.stop.stop_requested()) shared.gone = true;
  };

  while (!shared.stop.stop_requested()) {
    auto next = decoder.next_frame();
    if (!next) return fail();
    if (!*next) {
      if (!looping) return;
      const std::uint64_t length = handled ? clamped_sum(previous_pts, duration) : 0;
      if (!decoder.seek(0)) return fail();
      offset = clamped_sum(offset, length);
      handled = false;
      continue;
    }

    vcam_core::DecodedFrame frame = std::move(**next);
    const bool usable = to_picture(frame, pic);
    const Instant now = clock->now();
    const std::uint64_t pts = std::min(frame.pts, kMaxTicks);
    if (handled && pts > previous_pts) duration = pts - previous_pts;
    previous_pts = pts;
    handled = true;
    const auto at = std::chrono::duration_cast<Instant::duration>(Ticks(clamped_sum(offset, pts)));
    Instant due = start + at;
    if (now - due > kRebaseAfter) {
      start = now - at;
      due = now;
    }
    decoder.recycle(std::move(frame));
    if (!usable) continue;

    for (Instant t = clock->now(); t < due; t = clock->now()) {
      if (shared.stop.stop_requested()) return;
      (void)clock->sleep_for(std::min<Instant::duration>(due - t, kLongestSleep), shared.stop.get_token());
    }
    if (shared.stop.stop_requested()) return;
    shared.mailbox.publish(pic);
    looping = loop;
  }
}

}  // namespace scene_src::video
