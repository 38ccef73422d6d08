#pragma once
// A small multicast DNS engine (RFC 6762, RFC 6763), IPv4 only: it browses
// service types on the interface addresses its predicate accepts and reports
// instances as they are found, resolved, changed and removed. It has one
// thread of its own; every call here may come from any thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "mdns/events.hpp"

namespace mdns {

// Whether an interface address (name, IPv4 address as a number, point-to-point
// flag) may be used. Called on the engine's thread.
using InterfacePredicate = std::function<bool(std::string_view name, std::uint32_t address, bool point_to_point)>;

using EventChannel = std::shared_ptr<base::Channel<BrowseEvent>>;

struct EngineOptions {
  // How often the interface list is read again.
  std::chrono::milliseconds interface_refresh{3000};
  // How long a resolved instance waits for its host's addresses.
  std::chrono::milliseconds address_wait{1000};
  // Records kept at most.
  std::size_t cache_capacity = 1024;
};

class Engine {
 public:
  // Starts the engine's thread; fails when it cannot start.
  static std::expected<std::shared_ptr<Engine>, std::string> start(InterfacePredicate accept,
                                                                   EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts browsing a type such as "_stagelink._tcp.local."; the channel gets
  // its events and closes when browsing stops. Fails for a malformed type, one
  // browsed already, or an engine shut down.
  std::expected<EventChannel, std::string> browse(std::string_view service_type);
  // Stops browsing the type: its channel gets "search stopped" and closes.
  std::expected<void, std::string> stop_browse(std::string_view service_type);
  // Asks the engine to stop; the future is ready once its thread has ended
  // and every channel is closed. Calling it again gives the same future.
  std::shared_future<void> shutdown();

  struct State;

 private:
  explicit Engine(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace mdns
