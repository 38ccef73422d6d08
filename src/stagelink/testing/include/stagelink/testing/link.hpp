#pragma once
// A show link for tests: started against one address (a test Stage on
// loopback), without discovery, with secrets kept in memory and every event
// of the link recorded.
//
//   auto secrets = std::make_shared<MemorySecrets>();
//   auto events = std::make_shared<RecordedEvents>();
//   stagelink::Service service;
//   stagelink::follow_with(service, true, [&] { return deps_to(stage.address(), secrets, events); });
//   ASSERT_TRUE(events->wait_for_state("connected"));
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "stagelink/secrets.hpp"
#include "stagelink/service.hpp"
#include "test_support/hang_wait.hpp"

namespace stagelink::testing {

class MemorySecrets final : public Secrets {
 public:
  std::optional<show_link::crypto::Key> get(std::string_view account) override;
  std::expected<void, std::string> set(std::string_view account, const show_link::crypto::Key& value) override;

  bool fail_sets = false;  // every `set` fails, as without a keychain
  std::size_t sets(std::string_view account) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, show_link::crypto::Key, std::less<>> stored_;
  std::map<std::string, std::size_t, std::less<>> sets_;
};

// Every event the link emits, in order, with a wait for the one a test needs.
class RecordedEvents {
 public:
  using Entry = std::pair<std::string, json::Value>;

  void add(std::string_view name, const json::Value& payload);
  std::vector<Entry> all() const;
  // The payloads of one event name, in order.
  std::vector<json::Value> named(std::string_view name) const;
  // The "state" texts of the "stage-link://status" events, in order.
  std::vector<std::string> states() const;
  // `condition` runs under the record's lock: it reads only its argument.
  bool wait_until(const std::function<bool(const std::vector<Entry>&)>& condition,
                  std::chrono::milliseconds timeout = test_support::kHangWait) const;
  // Waits for a "stage-link://status" event with this state.
  bool wait_for_state(std::string_view state, std::chrono::milliseconds timeout = test_support::kHangWait) const;
  // Waits until the latest "stage-link://status" event has this state.
  bool wait_for_last_state(std::string_view state, std::chrono::milliseconds timeout = test_support::kHangWait) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Entry> entries_;
};

// The ids of this process's threads named `name` ("stagelink-sound").
std::vector<std::string> threads_named(std::string_view name);
// The threads of the sound pass that run.
inline std::vector<std::string> sound_thread_ids() { return threads_named("stagelink-sound"); }
inline std::size_t sound_threads() { return sound_thread_ids().size(); }

// An emit that records into `events`.
std::shared_ptr<const Emit> recording(std::shared_ptr<RecordedEvents> events);

// A start that dials only `stage`, without discovery or a remembered-address
// file, with the link's times shortened for tests.
StartDeps deps_to(const show_link::net::Address& stage, std::shared_ptr<Secrets> secrets,
                  std::shared_ptr<const Emit> emit);

}  // namespace stagelink::testing
