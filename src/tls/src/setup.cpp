#include "tls/setup.hpp"

namespace tls {

std::pair<ActionSender, ActionReceiver> action_channel() {
  auto channel = std::make_shared<base::Channel<flow::Action>>();
  return {ActionSender(channel), ActionReceiver(channel)};
}

bool Setup::send(flow::Action action) {
  const auto held = sender.lock();
  return *held && (*held)->send(std::move(action));
}

}  // namespace tls
