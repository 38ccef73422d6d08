#pragma once
// The scratch memory of one net: one float buffer per intermediate tensor,
// taken in the same order every run and kept between runs.
#include <cstddef>
#include <span>
#include <vector>

namespace tinynet::nets::selfie {

// A handle to one intermediate tensor (height x width x channels) in an
// arena slot. It owns nothing.
struct TensorRef {
  std::size_t slot = 0;
  std::size_t h = 0;
  std::size_t w = 0;
  std::size_t c = 0;
  std::size_t size() const { return h * w * c; }
};

class Arena {
 public:
  // The next slot, resized to h * w * c floats (growth is zero-filled, the
  // capacity is kept). Contents are not cleared: every operation writes all
  // of its output.
  TensorRef alloc(std::size_t h, std::size_t w, std::size_t c);

  // Starts a run: the next allocation takes slot 0 again.
  void reset() { next_ = 0; }

  // An input of the operation writing `output`; it must lie in an earlier
  // slot, as every operation's output is the newest.
  std::span<const float> input(const TensorRef& tensor, const TensorRef& output) const;
  std::span<float> output(const TensorRef& tensor);
  std::span<const float> view(const TensorRef& tensor) const;

  // Allocations since the last reset.
  std::size_t allocations() const { return next_; }

 private:
  std::vector<std::vector<float>> bufs_;
  std::size_t next_ = 0;
};

}  // namespace tinynet::nets::selfie
