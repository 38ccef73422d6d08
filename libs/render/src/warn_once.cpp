#include "render/detail/warn_once.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "base/log.hpp"

namespace render {

void log_once(std::string_view line) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> seen;
  {
    const std::scoped_lock guard(lock);
    if (!seen.emplace(line).second) return;
  }
  base::log_info(line);
}

void warn_once(std::string_view message) { log_once(fmt::format("behaviour: {}; using none", message)); }

}  // namespace render
