#include "render/warn_once.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace render::visuals {

void warn_once(std::string_view message) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> seen;
  const std::scoped_lock guard(lock);
  if (seen.contains(message)) return;
  seen.emplace(message);
  fmt::print(stderr, "behaviour: {}; using none\n", message);
}

}  // namespace render::visuals
