#include "help_app/window_generations.hpp"

#include <algorithm>

namespace help_app {

std::optional<std::uint64_t> WindowGenerations::begin_open(const std::function<bool()>& exists) {
  std::lock_guard lock(mutex_);
  if (exists()) {
    const bool all_closing =
        !standing_.empty() && std::ranges::all_of(standing_, [](const Standing& s) { return s.closing; });
    if (all_closing) waiting_ = true;
    return std::nullopt;
  }
  standing_.push_back({++opened_, false});
  return opened_;
}

void WindowGenerations::failed(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  std::erase_if(standing_, [&](const Standing& s) { return s.generation == generation; });
}

void WindowGenerations::closing() {
  std::lock_guard lock(mutex_);
  for (Standing& s : standing_) s.closing = true;
  waiting_ = false;
}

std::optional<WindowGenerations::Gone> WindowGenerations::destroyed() {
  std::lock_guard lock(mutex_);
  if (standing_.empty()) return std::nullopt;
  const Standing gone = standing_.front();
  standing_.pop_front();
  Gone answer{!gone.closing && gone.generation == opened_, waiting_ && standing_.empty()};
  if (answer.reopen) waiting_ = false;
  return answer;
}

std::uint64_t WindowGenerations::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace help_app
