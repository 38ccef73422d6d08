/*
 * Starts the engine's thread and turns calls from other threads into commands for it. The set of
 * browsed types and the command queue change together under the mailbox's mutex, so a type is
 * listed before the thread learns of it. Events return through the channel that browse hands to
 * both sides.
 */
#include "mdns/engine.hpp"

#include "engine_state.hpp"

namespace mdns {

std::expected<std::shared_ptr<Engine>, std::string> Engine::start(InterfacePredicate accept, EngineOptions options) {
  auto state = std::make_shared<State>();
  state->accept = std::move(accept);
  state->options = options;
  // The thread holds only a raw pointer to the state, so the destructor has to join it before
  // giving up its share.
  if (auto started = state->mailbox.start("mdns-engine", [raw = state.get()] { run_engine(*raw); }); !started)
    return std::unexpected(started.error());
  return std::shared_ptr<Engine>(new Engine(std::move(state)));
}

Engine::Engine(std::shared_ptr<State> state) : state_(std::move(state)) {}

Engine::~Engine() {
  shutdown();
  state_->mailbox.join();
}

std::expected<EventChannel, std::string> Engine::browse(std::string_view service_type) {
  const auto type = Name::from_text(service_type);
  if (!type || type->labels.size() < 2) return std::unexpected("not a service type: " + std::string(service_type));
  std::lock_guard lock(state_->mailbox.mutex());
  if (!state_->mailbox.open()) return std::unexpected(std::string("the mDNS engine has shut down"));
  // The key is lower case with a final dot, so "_HTTP._tcp.local" and "_http._tcp.local." count as
  // one type.
  if (!state_->browsing.insert(key_of(*type)).second)
    return std::unexpected("already browsing " + std::string(service_type));
  auto events = std::make_shared<base::Channel<BrowseEvent>>();
  state_->mailbox.push(BrowseCommand{*type, events});
  return events;
}

std::expected<void, std::string> Engine::stop_browse(std::string_view service_type) {
  const auto type = Name::from_text(service_type);
  std::lock_guard lock(state_->mailbox.mutex());
  if (!type || state_->browsing.erase(key_of(*type)) == 0)
    return std::unexpected("not browsing " + std::string(service_type));
  state_->mailbox.push(StopBrowseCommand{*type});
  return {};
}

std::shared_future<void> Engine::shutdown() { return state_->mailbox.stop(); }

}  // namespace mdns
