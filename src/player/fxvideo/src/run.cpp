#include <algorithm>
#include <chrono>

#include "player/fxvideo/video.hpp"

namespace player::fxvideo {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 100 ns

// One sixtieth of a second between the last frame and the first of the next pass.
constexpr std::uint64_t kRewindGap = 166'667;
// Times from a file are clamped far beyond any real video (about 114 years),
// so that no sum of them overflows.
constexpr std::uint64_t kMaxTicks = 1ull << 55;

std::uint64_t clamped_sum(std::uint64_t a, std::uint64_t b) {
  return std::min(std::min(a, kMaxTicks) + std::min(b, kMaxTicks), kMaxTicks);
}

// To the sink when it takes the frame, else into the frame slot.
void deliver(Frame frame, FrameSlot& frames, SinkSlot& sinks, std::uint64_t& seq) {
  {
    std::lock_guard lock(sinks.mutex);
    if (sinks.sink && sinks.sink(frame)) return;
  }
  std::lock_guard lock(frames.mutex);
  frames.seq = ++seq;
  frames.frame = std::move(frame);
}

}  // namespace

std::expected<void, std::string> run(const std::filesystem::path& path, const Opener& opener, FrameSlot& frames,
                                     SinkSlot& sinks, std::stop_token stop, const std::shared_ptr<base::Clock>& clock) {
  auto opened = opener(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  vcam_core::VideoDecoder& decoder = **opened;
  const base::Clock::Instant start = clock->now();
  if (stop.stop_requested()) return {};

  std::uint64_t loop_base = 0, last_pts = 0, seq = 0;
  std::uint32_t delivered = 0;  // since the start or the last rewind
  while (true) {
    auto next = decoder.next_frame();
    if (!next) return std::unexpected(std::move(next.error()));
    if (!*next) {
      if (delivered == 0) return std::unexpected(std::string("no frames"));
      if (auto rewound = decoder.seek(0); !rewound) return std::unexpected(std::move(rewound.error()));
      loop_base = clamped_sum(loop_base, clamped_sum(last_pts, kRewindGap));
      last_pts = 0;
      delivered = 0;
    } else {
      last_pts = (*next)->pts;
      const auto due = start + std::chrono::duration_cast<base::Clock::Duration>(
                                   Ticks(static_cast<std::int64_t>(clamped_sum(loop_base, last_pts))));
      // A late frame goes at once; the pace never moves. A stop cuts the
      // wait short, and the frame still goes before the thread ends.
      (void)clock->sleep_until(due, stop);
      ++delivered;
      deliver(std::move(**next), frames, sinks, seq);
    }
    if (stop.stop_requested()) return {};
  }
}

}  // namespace player::fxvideo
