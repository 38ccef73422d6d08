/*
 * Hands the newest picture over by swapping Pics under a mutex; a picture still untaken when the
 * next one is published goes back to the publisher for reuse.
 */
#include "scene_src/mailbox.hpp"

#include <utility>

namespace scene_src {

void Pic::resize(std::uint32_t width, std::uint32_t height) {
  pixels.resize(std::size_t{width} * height * 4);
  w = width;
  h = height;
  stride = width * 4;
}

void Mailbox::publish(Pic& pic) {
  std::lock_guard lock(mutex_);
  pic.seq = published_.load(std::memory_order_relaxed) + 1;
  published_.store(pic.seq, std::memory_order_release);
  std::swap(pic, slot_);
}

bool Mailbox::take(Pic& pic) {
  // Skips the lock when nothing newer was published.
  if (published_.load(std::memory_order_acquire) <= pic.seq) return false;
  std::lock_guard lock(mutex_);
  if (slot_.seq <= pic.seq) return false;
  std::swap(pic, slot_);
  return true;
}

}  // namespace scene_src
