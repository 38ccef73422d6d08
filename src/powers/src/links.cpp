/*
 * Gives Links a refresh that does nothing and a wall clock in milliseconds, where times before
 * 1970 read as 0.
 */
#include "powers/links.hpp"

#include <chrono>

namespace powers {

boost::asio::awaitable<void> Links::refresh() { co_return; }

std::uint64_t Links::now_ms() const {
  const auto since = clock_->wall().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace powers
