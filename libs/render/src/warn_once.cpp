/*
 * Logs each distinct line once per Seen set; a null set, as quiet passes, makes log return at
 * once.
 */
#include "render/detail/warn_once.hpp"

#include <fmt/core.h>

#include <mutex>
#include <set>
#include <string>

#include "base/log.hpp"

namespace render {

struct OnceLog::Seen {
  std::mutex lock;
  std::set<std::string, std::less<>> lines;
};

OnceLog::OnceLog() : seen_(std::make_shared<Seen>()) {}

OnceLog::OnceLog(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}

OnceLog OnceLog::quiet() { return OnceLog(nullptr); }

void OnceLog::log(std::string_view line) const {
  if (!seen_) return;
  {
    // The lock covers just the set, so the logger itself runs after it is released.
    const std::scoped_lock guard(seen_->lock);
    if (!seen_->lines.emplace(line).second) return;
  }
  base::log_info(line);
}

void OnceLog::warn(std::string_view message) const { log(fmt::format("behaviour: {}; using none", message)); }

}  // namespace render
