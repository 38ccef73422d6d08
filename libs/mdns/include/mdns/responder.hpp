#pragma once
// A multicast DNS responder (RFC 6762, RFC 6763), IPv4 only: it publishes
// service instances on every interface address that is up, can multicast and
// is not loopback, answers the queries for their PTR, SRV, TXT and host A
// records, announces each registration twice a second apart and says goodbye
// (TTL 0) when one is withdrawn. Probing and renaming on a name conflict are
// not done: a name is published as given. One thread of its own; every call
// here may come from any thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mdns/engine.hpp"

namespace mdns {

struct ServiceInfo {
  // "_zqlink._tcp.local."
  std::string service_type;
  // The instance label as people read it: "Studio One".
  std::string instance;
  // The host the SRV record points at: "Studio-One.local.". Its A record
  // carries the address of the interface each query came in on.
  std::string host_name;
  std::uint16_t port = 0;
  // TXT properties, each sent as "key=value" in this order.
  std::vector<std::pair<std::string, std::string>> properties;
};

struct ResponderOptions {
  // How often the interface list is read again.
  std::chrono::milliseconds interface_refresh{3000};
  // The gap between the two announcements of a registration.
  std::chrono::milliseconds announce_gap{1000};
};

// Every interface address that is not loopback (127.0.0.0/8).
bool not_loopback(std::string_view name, std::uint32_t address, bool point_to_point);

class Responder {
 public:
  // Starts the responder's thread; fails when it cannot start.
  static std::expected<std::shared_ptr<Responder>, std::string> start(InterfacePredicate accept = not_loopback,
                                                                      ResponderOptions options = {});
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // Publishes the instance and gives its full name ("Studio One._zqlink._tcp.local.").
  // Fails for a malformed type or host, an instance published already, or a
  // responder shut down.
  std::expected<std::string, std::string> register_service(const ServiceInfo& info);
  // Withdraws an instance by its full name without waiting for the goodbye
  // to be sent; an unknown name is no error.
  void unregister(std::string_view full_name);
  // Asks the responder to stop: what is still published gets its goodbye.
  // The future is ready once its thread has ended.
  std::shared_future<void> shutdown();

  struct State;

 private:
  explicit Responder(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace mdns
