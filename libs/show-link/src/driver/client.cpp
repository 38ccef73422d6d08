/*
 * Owns the background thread that dials and the handles through which callers reach it. start
 * gives the thread the same Shared state and event queue that the Client keeps; messages and stop
 * requests go in through Shared, events come back through the queue. Destruction and move
 * assignment both stop the thread before joining it.
 */
#include "show_link/driver/client.hpp"

#include "base/thread.hpp"
#include "dial_loop.hpp"
#include "shared.hpp"

namespace show_link::driver {

Client::Client(std::shared_ptr<Shared> shared, std::shared_ptr<EventQueue> events)
    : shared_(std::move(shared)), events_(Events(std::move(events))) {}

Client::Client(Client&&) noexcept = default;

Client& Client::operator=(Client&& other) noexcept {
  // The old thread must be joined before dial_ is replaced: assigning over a joinable std::thread
  // terminates the program.
  if (this != &other) {
    stop();
    join();
    shared_ = std::move(other.shared_);
    events_ = std::move(other.events_);
    dial_ = std::move(other.dial_);
  }
  return *this;
}

Client::~Client() {
  stop();
  join();
}

Client Client::start(ClientConfig config) {
  auto shared = std::make_shared<Shared>(config.pinned);
  auto events = std::make_shared<EventQueue>(kEventQueue);
  Client client(shared, events);
  auto dial = base::spawn_thread("stagelink-dial", [config = std::move(config), shared, events]() mutable {
    dial_loop(std::move(config), shared, events);
  });
  // Without a thread the client is still returned, and its closed queue is what shows that nothing
  // will arrive.
  if (dial)
    client.dial_ = std::move(*dial);
  else
    events->close();
  return client;
}

bool Client::send(msg::Msg message) { return shared_ && shared_->send(std::move(message)); }

Events Client::take_events() {
  auto taken = std::move(*events_);
  // Leaves a closed queue behind, so events_ always holds a value and a second call gets a queue
  // that is already closed.
  auto empty = std::make_shared<EventQueue>(1);
  empty->close();
  events_.emplace(std::move(empty));
  return taken;
}

void Client::stop() {
  if (!shared_) return;
  shared_->request_stop();
  if (const auto lane = shared_->set_lane(nullptr)) lane->stop();
}

void Client::join() {
  if (dial_.joinable()) dial_.join();
}

std::optional<crypto::Key> Client::pinned() const { return shared_ ? shared_->pinned() : std::nullopt; }

std::optional<net::Address> Client::peer_addr() const { return shared_ ? shared_->peer() : std::nullopt; }

}  // namespace show_link::driver
