#include "player_engine/clips/clip_preview.hpp"

#include <algorithm>
#include <chrono>

#include "base/channel.hpp"
#include "base/thread.hpp"
#include "player/frame/cover.hpp"

namespace player_engine::clip_preview {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kStopLook = 20ms;
constexpr std::uint64_t kMostTicks = (std::uint64_t{1} << 62) / 100;  // 100 ns units, far beyond any clip

}  // namespace

ClipPreview::ClipPreview(Opener opener, std::shared_ptr<const api::NoKeys> no_keys)
    : opener_(std::move(opener)), no_keys_(std::move(no_keys)) {}

ClipPreview::~ClipPreview() { stop(); }

std::expected<void, std::string> ClipPreview::play(const std::filesystem::path& clip) {
  std::lock_guard lock(run_mutex_);
  stop_locked();

  std::stop_source stop;
  auto opened = std::make_shared<base::Channel<std::expected<void, std::string>>>(1);
  const bool key = !no_keys_->contains(clip);
  const std::uint64_t run = ++runs_;
  playing_ = run;
  std::thread thread = base::spawn_thread_or_panic(
      "clip preview", [opener = opener_, clip, slot = slot_, token = stop.get_token(), key, opened, run,
                       playing = &playing_] {
        // However the thread ends, the readers waiting for pictures learn that no more come.
        struct Over {
          std::atomic<std::uint64_t>& playing;
          std::uint64_t run;
          FrameSlot& slot;
          ~Over() {
            std::uint64_t expected = run;
            playing.compare_exchange_strong(expected, 0);
            slot.published.notify();
          }
        } over{*playing, run, *slot};
        auto decoder = opener(clip);
        if (!decoder) {
          opened->send(std::unexpected(std::move(decoder.error())));
          opened->close();
          return;
        }
        opened->send({});
        opened->close();
        play_frames(**decoder, *slot, token, key);
      });

  std::optional<std::expected<void, std::string>> result = opened->recv();
  run_ = Run{std::move(stop), std::move(thread)};
  if (!result) return std::unexpected(std::string("preview stopped"));
  return *result;
}

void ClipPreview::stop() {
  std::lock_guard lock(run_mutex_);
  stop_locked();
}

void ClipPreview::stop_locked() {
  if (run_) {
    run_->stop.request_stop();
    if (run_->thread.joinable()) run_->thread.join();
    run_.reset();
  }
  playing_ = 0;
  slot_->with([](SeqBytes& s) { s.bytes.clear(); });
  slot_->published.notify();
}

std::optional<std::vector<std::uint8_t>> ClipPreview::frame_after(std::uint64_t seen) const {
  return slot_->with([&](const SeqBytes& s) -> std::optional<std::vector<std::uint8_t>> {
    if (s.bytes.size() != kPreviewBytes || s.seq == seen) return std::nullopt;
    std::vector<std::uint8_t> wire(kWireBytes);
    for (std::size_t i = 0; i < 8; ++i) wire[i] = static_cast<std::uint8_t>(s.seq >> (8 * i));
    std::ranges::copy(s.bytes, wire.begin() + 8);
    return wire;
  });
}

std::optional<std::vector<std::uint8_t>> ClipPreview::next_frame(std::uint64_t seen,
                                                                 std::chrono::milliseconds wait) const {
  // A picture drawn between the look and the wait leaves the signal pending,
  // so the wait returns at once and the next look finds it.
  const std::uint64_t run = playing();
  if (run == 0) return frame_after(seen);  // nothing more comes
  const auto deadline = SteadyClock::now() + wait;
  for (;;) {
    if (auto wire = frame_after(seen)) return wire;
    const auto now = SteadyClock::now();
    if (now >= deadline || playing() != run || !slot_->published.wait(deadline - now)) break;
  }
  return frame_after(seen);
}

void play_frames(vcam_core::VideoDecoder& decoder, FrameSlot& slot, std::stop_token stop, bool key) {
  const SteadyClock::time_point start = SteadyClock::now();
  std::vector<std::uint8_t> picture(kPreviewBytes, 0);
  if (stop.stop_requested()) return;
  std::optional<std::uint64_t> base;
  for (;;) {
    auto next = decoder.next_frame();
    if (!next || !*next) return;  // the end of the clip, or an error that ends the preview
    vcam_core::DecodedFrame frame = std::move(**next);
    if (!base) base = frame.pts;
    const std::uint64_t ticks = std::min(std::max(frame.pts, *base) - *base, kMostTicks);
    const auto due = start + std::chrono::nanoseconds(static_cast<std::int64_t>(ticks) * 100);
    for (;;) {
      if (stop.stop_requested()) return;
      const auto now = SteadyClock::now();
      if (now >= due) break;
      std::this_thread::sleep_for(std::min<SteadyClock::duration>(due - now, kStopLook));
    }
    if (player::frame::key_cover_rgba(picture, kPreviewWidth, kPreviewHeight, frame, key)) {
      slot.with([&](SeqBytes& s) {
        ++s.seq;
        s.bytes.assign(picture.begin(), picture.end());
      });
      slot.published.notify();
    }
    decoder.recycle(std::move(frame));
    if (stop.stop_requested()) return;
  }
}

}  // namespace player_engine::clip_preview
