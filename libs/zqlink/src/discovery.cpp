/*
 * Registers one mDNS service and owns the daemon that announces it, so the advert lasts as long as
 * the object. The full name returned by registration is kept because withdrawing needs it.
 */
#include "zqlink/discovery.hpp"

namespace zqlink::discovery {
namespace {

bool ascii_alphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::expected<std::shared_ptr<mdns::Responder>, std::string> default_daemon() { return mdns::Responder::start(); }

// "Cam é1" gives "Cam--1": the space and the lead byte of é each add a dash, and its second byte,
// 0xA9, is skipped.
std::string sanitize(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (ascii_alphanumeric(c)) out += c;
    else if (!continuation_byte(c)) out += '-';
  }
  return out.empty() ? "zqlink" : out;
}

std::expected<Advert, std::string> Advert::start(const std::string& name, std::uint16_t port,
                                                 const Properties& properties, const Daemon& daemon) {
  auto started = daemon();
  if (!started) return std::unexpected(std::string("mDNS daemon"));
  // Only the host name is sanitized; the instance name is passed unchanged.
  const mdns::ServiceInfo info{std::string(kServiceType), name, sanitize(name) + ".local.", port, properties};
  // A DNS label holds at most 63 bytes.
  if (name.empty() || name.size() > 63) return std::unexpected(std::string("service info"));
  auto full_name = (*started)->register_service(info);
  if (!full_name) return std::unexpected(std::string("register mDNS service"));
  return Advert(std::move(*started), std::move(*full_name));
}

Advert& Advert::operator=(Advert&& other) noexcept {
  if (this != &other) {
    // Must come before the members are overwritten, while the old daemon and name are still
    // paired.
    withdraw();
    daemon_ = std::move(other.daemon_);
    full_name_ = std::move(other.full_name_);
  }
  return *this;
}

Advert::~Advert() { withdraw(); }

void Advert::withdraw() {
  // Null after a move, so destroying a moved-from advert withdraws nothing.
  if (!daemon_) return;
  daemon_->unregister(full_name_);
  // The goodbye goes out as the daemon's thread ends.
  daemon_->shutdown();
  daemon_.reset();
}

}  // namespace zqlink::discovery
