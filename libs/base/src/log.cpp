#include "base/log.hpp"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace base {
namespace {

using Sinks = std::vector<std::pair<LogSinkId, LogSink>>;

// Never destroyed: lines may be logged while the process exits. The list is
// replaced, never changed, so `log` calls the sinks without holding the lock.
struct Registry {
  std::mutex mutex;
  std::shared_ptr<const Sinks> sinks = std::make_shared<const Sinks>();
  LogSinkId next_id = 1;
};

Registry& registry() {
  static auto* state = new Registry();
  return *state;
}

}  // namespace

void log(LogLevel level, std::string_view line) {
  std::shared_ptr<const Sinks> sinks;
  {
    std::lock_guard lock(registry().mutex);
    sinks = registry().sinks;
  }
  for (const auto& [id, sink] : *sinks) sink(level, line);
}

LogSinkId add_log_sink(LogSink sink) {
  auto& state = registry();
  std::lock_guard lock(state.mutex);
  auto sinks = std::make_shared<Sinks>(*state.sinks);
  const LogSinkId id = state.next_id++;
  sinks->emplace_back(id, std::move(sink));
  state.sinks = std::move(sinks);
  return id;
}

void remove_log_sink(LogSinkId id) {
  auto& state = registry();
  std::lock_guard lock(state.mutex);
  auto sinks = std::make_shared<Sinks>(*state.sinks);
  std::erase_if(*sinks, [id](const auto& entry) { return entry.first == id; });
  state.sinks = std::move(sinks);
}

std::string_view log_level_text(LogLevel level) { return level == LogLevel::error ? "error" : "info"; }

}  // namespace base
