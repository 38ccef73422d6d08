#include "mdns/engine.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include "base/thread.hpp"
#include "engine_state.hpp"

namespace mdns {

void Engine::State::push(Command command) {
  commands.push_back(std::move(command));
  poke();
}

void Engine::State::poke() const {
  const std::uint64_t one = 1;
  (void)write(wake.get(), &one, sizeof one);
}

std::expected<std::shared_ptr<Engine>, std::string> Engine::start(InterfacePredicate accept, EngineOptions options) {
  auto state = std::make_shared<State>();
  state->accept = std::move(accept);
  state->options = options;
  state->wake.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!state->wake) return std::unexpected(std::string("could not make the engine's wake-up descriptor"));
  auto thread = base::spawn_thread("mdns-engine", [raw = state.get()] {
    run_engine(*raw);
    raw->done.set_value();
  });
  if (!thread) return std::unexpected(thread.error());
  state->thread = std::move(*thread);
  return std::shared_ptr<Engine>(new Engine(std::move(state)));
}

Engine::Engine(std::shared_ptr<State> state) : state_(std::move(state)) {}

Engine::~Engine() {
  shutdown();
  if (state_->thread.joinable()) state_->thread.join();
}

std::expected<EventChannel, std::string> Engine::browse(std::string_view service_type) {
  const auto type = Name::from_text(service_type);
  if (!type || type->labels.size() < 2) return std::unexpected("not a service type: " + std::string(service_type));
  std::lock_guard lock(state_->mutex);
  if (state_->stopping) return std::unexpected(std::string("the mDNS engine has shut down"));
  if (!state_->browsing.insert(key_of(*type)).second)
    return std::unexpected("already browsing " + std::string(service_type));
  auto events = std::make_shared<base::Channel<BrowseEvent>>();
  state_->push(BrowseCommand{*type, events});
  return events;
}

std::expected<void, std::string> Engine::stop_browse(std::string_view service_type) {
  const auto type = Name::from_text(service_type);
  std::lock_guard lock(state_->mutex);
  if (!type || state_->browsing.erase(key_of(*type)) == 0)
    return std::unexpected("not browsing " + std::string(service_type));
  state_->push(StopBrowseCommand{*type});
  return {};
}

std::shared_future<void> Engine::shutdown() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->poke();
  return state_->done_future;
}

}  // namespace mdns
