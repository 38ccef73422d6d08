#include "stagelink/testing/link.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace stagelink::testing {

std::optional<show_link::crypto::Key> MemorySecrets::get(std::string_view account) {
  std::lock_guard lock(mutex_);
  const auto found = stored_.find(account);
  if (found == stored_.end()) return std::nullopt;
  return found->second;
}

std::expected<void, std::string> MemorySecrets::set(std::string_view account, const show_link::crypto::Key& value) {
  std::lock_guard lock(mutex_);
  // Counted before the failure check, so sets() includes failed tries; a failed one leaves the
  // stored key as it was.
  ++sets_[std::string(account)];
  if (fail_sets) return std::unexpected(std::string("could not reach the system credential store"));
  stored_[std::string(account)] = value;
  return {};
}

std::size_t MemorySecrets::sets(std::string_view account) const {
  std::lock_guard lock(mutex_);
  const auto found = sets_.find(account);
  return found == sets_.end() ? 0 : found->second;
}

void RecordedEvents::add(std::string_view name, const json::Value& payload) {
  {
    std::lock_guard lock(mutex_);
    entries_.emplace_back(std::string(name), payload);
  }
  // Notified after the lock is released, so a woken waiter need not block on it.
  changed_.notify_all();
}

std::vector<RecordedEvents::Entry> RecordedEvents::all() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<json::Value> RecordedEvents::named(std::string_view name) const {
  std::vector<json::Value> out;
  // Walks a copy from all(), so the lock is not held while payloads are compared and copied.
  for (const auto& [event, payload] : all())
    if (event == name) out.push_back(payload);
  return out;
}

namespace {

// An empty text when the payload is no object or has no "state" string; states_of still keeps a
// place for it.
std::string state_of(const json::Value& payload) {
  const auto* object = payload.if_object();
  const json::Value* state = object ? object->find("state") : nullptr;
  return state && state->if_string() ? std::string(state->if_string()->view()) : std::string();
}

std::vector<std::string> states_of(const std::vector<RecordedEvents::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& [event, payload] : entries)
    if (event == "stage-link://status") out.push_back(state_of(payload));
  return out;
}

}  // namespace

std::vector<std::string> RecordedEvents::states() const { return states_of(all()); }

bool RecordedEvents::wait_until(const std::function<bool(const std::vector<Entry>&)>& condition,
                                std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is checked before the first wait, so an event recorded earlier returns at once.
  // The result is false if it still fails at the timeout.
  return changed_.wait_for(lock, timeout, [&] { return condition(entries_); });
}

bool RecordedEvents::wait_for_state(std::string_view state, std::chrono::milliseconds timeout) const {
  // Any past status counts. After "connected" and then "lost", a wait for "connected" succeeds
  // here but not in wait_for_last_state.
  return wait_until([state](const std::vector<Entry>& entries) { return std::ranges::count(states_of(entries), state) > 0; },
                    timeout);
}

bool RecordedEvents::wait_for_last_state(std::string_view state, std::chrono::milliseconds timeout) const {
  return wait_until(
      [state](const std::vector<Entry>& entries) {
        const auto states = states_of(entries);
        return !states.empty() && states.back() == state;
      },
      timeout);
}

std::vector<std::string> threads_named(std::string_view name) {
  std::vector<std::string> ids;
  // Linux lists each thread of the process here. Its comm holds at most 15 characters, exactly the
  // length of "stagelink-sound"; a longer name would not match.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    // If the thread ends meanwhile, the read fails and comm stays empty.
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) ids.push_back(task.path().filename().string());
  }
  return ids;
}

std::shared_ptr<const Emit> recording(std::shared_ptr<RecordedEvents> events) {
  return std::make_shared<const Emit>(
      [events = std::move(events)](std::string_view name, const json::Value& payload) { events->add(name, payload); });
}

StartDeps deps_to(const show_link::net::Address& stage, std::shared_ptr<Secrets> secrets,
                  std::shared_ptr<const Emit> emit) {
  using std::chrono::milliseconds;
  StartDeps deps;
  deps.secrets = std::move(secrets);
  deps.emit = std::move(emit);
  deps.browse = []() -> std::expected<show_link::advertise::Browser, std::string> {
    return std::unexpected(std::string("no discovery in tests"));
  };
  // Ignores whatever it is given and captures the address by value, so the targets stay valid
  // after this call.
  deps.targets = [stage](auto&&...) { return std::function<std::vector<show_link::net::Address>()>([stage] {
                                        return std::vector<show_link::net::Address>{stage};
                                      }); };
  deps.timings.grace = milliseconds(0);
  deps.timings.handshake = milliseconds(2000);
  // First and later backoff are equal, so the retry delay does not grow from 20 ms.
  deps.timings.backoff_first = milliseconds(20);
  deps.timings.backoff = milliseconds(20);
  return deps;
}

}  // namespace stagelink::testing
