#include "player/compose/shown.hpp"

#include <mutex>

namespace player::compose {
namespace {

std::mutex shown_mutex;
std::optional<Shown> shown_value;

}  // namespace

std::optional<Shown> shown() {
  std::lock_guard lock(shown_mutex);
  return shown_value;
}

void set_shown(std::optional<Shown> value) {
  std::lock_guard lock(shown_mutex);
  shown_value = std::move(value);
}

}  // namespace player::compose
