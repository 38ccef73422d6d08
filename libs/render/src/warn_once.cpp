#include "render/detail/warn_once.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "base/log.hpp"

namespace render {

void warn_once(std::string_view message) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> seen;
  const std::scoped_lock guard(lock);
  if (seen.contains(message)) return;
  seen.emplace(message);
  base::log_info(fmt::format("behaviour: {}; using none", message));
}

}  // namespace render
