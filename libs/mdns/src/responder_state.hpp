#pragma once
// What the responder's callers and its thread share: the commands waiting for
// the thread, the wake-up descriptor and the shutdown confirmation.
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "base/owned_fd.hpp"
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
  base::OwnedFd wake;  // an eventfd the thread polls with its sockets

  std::mutex mutex;
  std::deque<ResponderCommand> commands;
  std::set<std::string> published;  // `key_of` the instances' full names
  bool stopping = false;

  std::promise<void> done;
  std::shared_future<void> done_future = done.get_future().share();
  std::thread thread;

  void push(ResponderCommand command);
};

// The body of the responder's thread; returns when shutdown is asked, after
// the goodbyes.
void run_responder(Responder::State& state);

}  // namespace mdns
