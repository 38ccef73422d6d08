#pragma once
// The newest-picture hand-over between one producer thread (a decoder or a
// capture) and the one thread that draws. Pictures change hands by swapping
// whole buffers, so once each side holds one no pixel is copied or allocated.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace scene_src {

// One picture: B, G, R, A bytes, rows of `stride` bytes (always 4 x w here),
// top row first. seq 0 means no picture yet. Owns its buffer.
struct Pic {
  std::vector<std::uint8_t> pixels;
  std::uint64_t seq = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  std::uint32_t stride = 0;

  // Makes the buffer exactly 4 x w x h bytes (new bytes zeroed) and sets the
  // size and stride, keeping seq.
  void resize(std::uint32_t width, std::uint32_t height);
};

// A picture borrowed from an input; valid until the next call on that input.
struct PicView {
  std::span<const std::uint8_t> pixels;
  std::uint64_t seq = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  std::uint32_t stride = 0;
};

inline PicView view_of(const Pic& pic) { return {pic.pixels, pic.seq, pic.w, pic.h, pic.stride}; }

// Thread rules: `publish` from the one producer, `take` from the one consumer;
// each holds the lock only for the swap.
class Mailbox {
 public:
  // Stores `pic` as the newest picture, numbered one above the previous
  // (the n-th published picture carries seq n), and gives the caller the
  // slot's previous content in exchange, to reuse its buffer.
  void publish(Pic& pic);
  // When a picture newer than `pic.seq` was published, swaps it into `pic`
  // (the slot gets the caller's old buffer and seq) and answers true. Answers
  // false without locking when nothing new was published.
  bool take(Pic& pic);

 private:
  std::mutex mutex_;
  Pic slot_;
  std::atomic<std::uint64_t> published_{0};
};

}  // namespace scene_src
