#pragma once
// What the engine's callers and its thread share.
#include <set>
#include <string>
#include <variant>

#include "mailbox.hpp"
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
  std::set<std::string> browsing;  // `key_of` the types browsed, under the mailbox's mutex
  Mailbox<Command> mailbox;
};

// The body of the engine's thread; returns when shutdown is asked.
void run_engine(Engine::State& state);

}  // namespace mdns
