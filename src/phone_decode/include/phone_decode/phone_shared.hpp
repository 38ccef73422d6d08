#pragma once
// The hand-off point between a phone lane's video decoder and everything that
// shows its pictures: one store per lane, four lanes, kept together in one
// object the studio's state owns for its run and hands to every writer and
// reader. The decoder is the only writer of pictures; lane set-up and close
// empty a store.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "camcore/surface.hpp"
#include "phone_rx/lane_stats.hpp"

namespace phone_decode {

inline constexpr std::uint32_t kLanes = 4;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A stored picture: the decoder's BGRA surface, held once for as long as the
// store keeps the picture.
struct PhoneFrame {
  camcore::SurfaceLease surface;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What a `with_frame` closure sees; valid only inside the closure. `seq`
// names the picture: a reader that imported `seq` already has these pixels.
struct PhoneFrameView {
  const camcore::SharedSurface* surface = nullptr;
  std::uint64_t seq = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Guarded by the store's lock.
struct Published {
  std::optional<PhoneFrame> frame;
  // When the newest picture was stored.
  std::optional<std::chrono::steady_clock::time_point> at;
  // One more for every stored picture; never reset, not even by `clear`.
  std::uint64_t seq = 0;
  // Of the newest stored picture; `clear` keeps it.
  Size size;
};

struct Newer {
  std::uint64_t seq = 0;
  Size size;
};

class PhoneShared {
 public:
  PhoneShared() = default;
  PhoneShared(const PhoneShared&) = delete;
  PhoneShared& operator=(const PhoneShared&) = delete;

  // Runs `use(std::optional<PhoneFrameView>)` under the lock and returns its
  // result; the picture cannot be replaced or released meanwhile. Keep it
  // short: the decoder waits for the same lock. The compositor may hold the
  // locks of several stores at once, always in its list order.
  template <typename Use>
  auto with_frame(Use&& use) const -> std::invoke_result_t<Use, std::optional<PhoneFrameView>> {
    std::lock_guard lock(mutex_);
    std::optional<PhoneFrameView> view;
    if (published_.frame)
      view = PhoneFrameView{published_.frame->surface.get(), published_.seq, published_.frame->width,
                            published_.frame->height};
    return std::forward<Use>(use)(view);
  }

  // When the newest picture was stored: a liveness test, not the picture.
  std::optional<std::chrono::steady_clock::time_point> last_frame() const;

  // The sequence number and size as soon as the sequence number differs from
  // `last_seq` (at once when it already does); nothing once `timeout` passed
  // without a change.
  std::optional<Newer> wait_newer(std::uint64_t last_seq, std::chrono::nanoseconds timeout) const;

  // Empties the store; the picture is let go after the lock is released.
  // The sequence number, size, counters and key-frame flag stay.
  void clear();

  // The decoder's output: stores `surface` as the newest picture and wakes
  // every waiter; the picture it replaces is let go after the lock is released.
  void store(camcore::SurfaceLease surface, Size size);

  // The lane's receive counters; atomics, used without the lock.
  phone_rx::LaneStats stats;
  // Set by the decoder side when it needs a key frame; the packet reader
  // takes it (exchange with false) on every video packet.
  std::atomic<bool> want_key{false};

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  Published published_;
};

// The four lanes' stores.
class PhoneStores {
 public:
  // The store of `lane`; lanes above 3 use store 3.
  PhoneShared& lane(std::uint32_t lane) { return stores_[std::min(lane, kLanes - 1)]; }
  const PhoneShared& lane(std::uint32_t lane) const { return stores_[std::min(lane, kLanes - 1)]; }

 private:
  std::array<PhoneShared, kLanes> stores_;
};

// The store of `lane` as a share of all four, for a holder that may outlast
// its caller (a decoder thread).
std::shared_ptr<PhoneShared> lane_share(const std::shared_ptr<PhoneStores>& stores, std::uint32_t lane);

}  // namespace phone_decode
