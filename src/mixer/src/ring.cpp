/*
 * A queue of floats between one writer and one reader, without a lock. Both indexes only grow, and
 * the mask turns them into a storage slot. Each side moves its own index with a release store
 * after touching the samples, and the other side loads it with acquire, so it never sees an index
 * ahead of its data.
 */
#include "mixer/ring.hpp"

#include <algorithm>
#include <bit>

namespace mixer::ring {

// A wanted size of 38,400 gives 65,536 slots and a mask of 65,535, while capacity stays 38,400 and
// limits what may wait.
Shared::Shared(std::uint64_t wanted)
    : storage(new float[std::bit_ceil(std::max<std::uint64_t>(wanted, 1))]()),
      mask(std::bit_ceil(std::max<std::uint64_t>(wanted, 1)) - 1),
      capacity(std::max<std::uint64_t>(wanted, 1)) {}

std::uint64_t Writer::free_room() const {
  // With a capacity of 38,400, 38,000 written and nothing read, 400 are free.
  return shared_->read_index.load(std::memory_order_acquire) + shared_->capacity - write_;
}

bool Writer::write(std::span<const float> samples) {
  if (free_room() < samples.size()) return false;
  for (std::size_t k = 0; k < samples.size(); ++k) shared_->storage[(write_ + k) & shared_->mask] = samples[k];
  write_ += samples.size();
  shared_->write_index.store(write_, std::memory_order_release);
  return true;
}

std::uint64_t Reader::unread() const { return shared_->write_index.load(std::memory_order_acquire) - read_; }

std::size_t Reader::read(std::span<float> out) {
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), unread()));
  for (std::size_t k = 0; k < count; ++k) out[k] = shared_->storage[(read_ + k) & shared_->mask];
  read_ += count;
  shared_->read_index.store(read_, std::memory_order_release);
  return count;
}

void Reader::drain() {
  read_ = shared_->write_index.load(std::memory_order_acquire);
  shared_->read_index.store(read_, std::memory_order_release);
}

void Reader::trim(std::uint64_t keep) {
  const std::uint64_t waiting = unread();
  if (waiting <= keep) return;
  // Skips the oldest samples: with 4,000 waiting and 1,920 to keep, read_ moves on by 2,080.
  read_ += waiting - keep;
  shared_->read_index.store(read_, std::memory_order_release);
}

std::pair<Writer, Reader> ring(std::uint64_t capacity) {
  auto shared = std::make_shared<Shared>(capacity);
  return {Writer(shared), Reader(shared)};
}

}  // namespace mixer::ring
