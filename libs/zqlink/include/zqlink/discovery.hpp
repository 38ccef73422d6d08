#pragma once
// The frame sender's mDNS advert: "_zqlink._tcp.local." with the instance
// name as given, a host name made from it, the listener's port and TXT v=1.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mdns/responder.hpp"

namespace zqlink::discovery {

inline constexpr std::string_view kServiceType = "_zqlink._tcp.local.";

using Properties = std::vector<std::pair<std::string, std::string>>;
// Starts the mDNS daemon the advert registers with.
using Daemon = std::function<std::expected<std::shared_ptr<mdns::Responder>, std::string>()>;

// A responder on every interface address that is up, multicast-capable and
// not loopback.
std::expected<std::shared_ptr<mdns::Responder>, std::string> default_daemon();

// Every character that is not an ASCII letter or digit becomes one "-" (a
// character outside ASCII counts once, however many bytes it takes); letter
// case is kept; an empty result is "zqlink".
std::string sanitize(std::string_view name);

class Advert {
 public:
  // Fails with "mDNS daemon", "service info" or "register mDNS service".
  static std::expected<Advert, std::string> start(const std::string& name, std::uint16_t port,
                                                  const Properties& properties, const Daemon& daemon = default_daemon);
  Advert(Advert&& other) noexcept = default;
  Advert& operator=(Advert&& other) noexcept;
  // Withdraws the advert without waiting and shuts the daemon down.
  ~Advert();

  const std::string& full_name() const { return full_name_; }

 private:
  Advert(std::shared_ptr<mdns::Responder> daemon, std::string full_name)
      : daemon_(std::move(daemon)), full_name_(std::move(full_name)) {}
  void withdraw();

  std::shared_ptr<mdns::Responder> daemon_;
  std::string full_name_;
};

}  // namespace zqlink::discovery
