#include "base/log.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace base {
namespace {

// One installed sink and the calls into it now running. Its own small lock is
// never held while the sink runs, so a sink that logs (and so reaches this and
// other entries again) cannot deadlock on it.
struct Entry {
  LogSinkId id;
  LogSink sink;
  std::mutex mutex;
  std::condition_variable calls_ended;
  int calls = 0;
  bool removed = false;
};

using Sinks = std::vector<std::shared_ptr<Entry>>;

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

// The sink calls the current thread is inside, innermost first, kept on the
// stack: a removal from inside a sink must not wait for its own caller. A
// plain pointer, so it stays usable while the thread's other locals are torn
// down at its exit.
struct Call {
  const Entry* entry;
  const Call* outer;
};
thread_local const Call* innermost_call = nullptr;

int calls_on_this_thread(const Entry& entry) {
  int calls = 0;
  for (const Call* call = innermost_call; call != nullptr; call = call->outer) calls += call->entry == &entry;
  return calls;
}

// Counts the call in while the sink runs and out again, however it ends.
class SinkCall {
 public:
  explicit SinkCall(Entry& entry) : entry_(entry), call_{&entry, innermost_call} { innermost_call = &call_; }
  ~SinkCall() {
    innermost_call = call_.outer;
    std::lock_guard lock(entry_.mutex);
    --entry_.calls;
    if (entry_.removed) entry_.calls_ended.notify_all();
  }
  SinkCall(const SinkCall&) = delete;
  SinkCall& operator=(const SinkCall&) = delete;

 private:
  Entry& entry_;
  Call call_;
};

void call_sink(Entry& entry, LogLevel level, std::string_view line) {
  {
    std::lock_guard lock(entry.mutex);
    if (entry.removed) return;
    ++entry.calls;
  }
  const SinkCall call(entry);
  entry.sink(level, line);
}

}  // namespace

void log(LogLevel level, std::string_view line) {
  std::shared_ptr<const Sinks> sinks;
  {
    std::lock_guard lock(registry().mutex);
    sinks = registry().sinks;
  }
  for (const auto& entry : *sinks) call_sink(*entry, level, line);
}

LogSinkId add_log_sink(LogSink sink) {
  auto& state = registry();
  std::lock_guard lock(state.mutex);
  auto sinks = std::make_shared<Sinks>(*state.sinks);
  auto entry = std::make_shared<Entry>();
  entry->id = state.next_id++;
  entry->sink = std::move(sink);
  sinks->push_back(entry);
  state.sinks = std::move(sinks);
  return entry->id;
}

void remove_log_sink(LogSinkId id) {
  std::shared_ptr<Entry> entry;
  {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto sinks = std::make_shared<Sinks>(*state.sinks);
    for (auto it = sinks->begin(); it != sinks->end(); ++it) {
      if ((*it)->id != id) continue;
      entry = *it;
      sinks->erase(it);
      break;
    }
    if (!entry) return;
    state.sinks = std::move(sinks);
  }
  // The registry's lock is let go first: a sink still running may log.
  const int own_calls = calls_on_this_thread(*entry);
  LogSink gone;
  {
    std::unique_lock lock(entry->mutex);
    entry->removed = true;
    entry->calls_ended.wait(lock, [&] { return entry->calls == own_calls; });
    // The sink's captures go here, on the remover's thread, unless this thread
    // is still inside the sink.
    if (own_calls == 0) gone = std::move(entry->sink);
  }
}

std::string_view log_level_text(LogLevel level) { return level == LogLevel::error ? "error" : "info"; }

}  // namespace base
