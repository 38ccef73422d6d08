/*
 * Passes an optional value between threads, copied out and moved in under one mutex.
 */
#include "player/compose/shown.hpp"

namespace player::compose {

std::optional<Shown> ShownSlot::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void ShownSlot::set(std::optional<Shown> value) {
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
}

}  // namespace player::compose
