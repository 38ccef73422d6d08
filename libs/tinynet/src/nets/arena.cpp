/*
 * Hands out numbered float buffers, one slot per tensor, and checks each access against the slots
 * allocated so far.
 */
#include "tinynet/nets/arena.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"

namespace tinynet::nets::selfie {

TensorRef Arena::alloc(std::size_t h, std::size_t w, std::size_t c) {
  // A buffer already at this slot is resized and reused, so old values may remain and the output
  // must be fully written.
  if (next_ == bufs_.size()) bufs_.emplace_back();
  bufs_[next_].resize(h * w * c);
  return {next_++, h, w, c};
}

std::span<const float> Arena::input(const TensorRef& tensor, const TensorRef& output) const {
  // Requiring an earlier slot keeps a layer from reading the buffer it writes.
  if (tensor.slot >= output.slot)
    base::panic(fmt::format("input slot {} is not before output slot {}", tensor.slot, output.slot));
  return view(tensor);
}

std::span<float> Arena::output(const TensorRef& tensor) {
  if (tensor.slot >= next_) base::panic(fmt::format("slot {} is not allocated", tensor.slot));
  return bufs_[tensor.slot];
}

std::span<const float> Arena::view(const TensorRef& tensor) const {
  if (tensor.slot >= next_) base::panic(fmt::format("slot {} is not allocated", tensor.slot));
  return bufs_[tensor.slot];
}

}  // namespace tinynet::nets::selfie
