#pragma once
// What the engine's callers and its thread share: the commands waiting for
// the thread, the wake-up descriptor and the shutdown confirmation.
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

#include "base/owned_fd.hpp"
#include "mdns/engine.hpp"
#include "mdns/message.hpp"

namespace mdns {

struct BrowseCommand {
  Name type;
  EventChannel events;
};
struct StopBrowseCommand {
  Name type;
};
using Command = std::variant<BrowseCommand, StopBrowseCommand>;

struct Engine::State {
  InterfacePredicate accept;
  EngineOptions options;
  base::OwnedFd wake;  // an eventfd the thread polls with its sockets

  std::mutex mutex;
  std::deque<Command> commands;
  std::set<std::string> browsing;  // `key_of` the types browsed
  bool stopping = false;

  std::promise<void> done;
  std::shared_future<void> done_future = done.get_future().share();
  std::thread thread;

  void push(Command command);
  void poke() const;
};

// The body of the engine's thread; returns when shutdown is asked.
void run_engine(Engine::State& state);

}  // namespace mdns
