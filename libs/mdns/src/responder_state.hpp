#pragma once
// What the responder's callers and its thread share.
#include <set>
#include <string>
#include <variant>

#include "mailbox.hpp"
#include "mdns/responder.hpp"
#include "published.hpp"

namespace mdns {

struct RegisterCommand {
  Published service;
};
struct UnregisterCommand {
  Name instance;
};
using ResponderCommand = std::variant<RegisterCommand, UnregisterCommand>;

struct Responder::State {
  InterfacePredicate accept;
  ResponderOptions options;
  std::set<std::string> published;  // `key_of` the instances' full names, under the mailbox's mutex
  Mailbox<ResponderCommand> mailbox;
};

// The body of the responder's thread; returns when shutdown is asked, after
// the goodbyes.
void run_responder(Responder::State& state);

}  // namespace mdns
