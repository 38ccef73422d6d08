/*
 * Builds the list of addresses to dial, best first. The function from make_targets copies the
 * browser's finds and the pinned key, reads the remembered addresses, looks up this computer's
 * IPv4 address and passes them all to order_targets. Loopback comes first, then the pinned
 * machine's addresses, the other machines' and the remembered ones. All of it is gathered anew at
 * each call, so a new find or key counts from the next call on.
 */
#include "stagelink/targets.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/owned_fd.hpp"
#include "show_link/peer/key_id.hpp"
#include "stagelink/remembered.hpp"

namespace stagelink {
namespace {

using show_link::advertise::Found;
using show_link::net::Address;

std::optional<show_link::net::IpAddress> ip_of(const Address& address) {
  if (address.family() == AF_INET)
    return show_link::net::IpAddress::v4(
        ntohl(reinterpret_cast<const sockaddr_in*>(address.sockaddr_ptr())->sin_addr.s_addr));
  if (address.family() == AF_INET6) {
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address.sockaddr_ptr())->sin6_addr, 16);
    return show_link::net::IpAddress::v6(bytes);
  }
  return std::nullopt;
}

int common_prefix(const Address& address, std::optional<std::uint32_t> own_v4) {
  const auto ip = ip_of(address);
  if (!own_v4 || !ip || !ip->is_v4()) return 0;
  return std::countl_zero(ip->v4_value() ^ *own_v4);
}

std::vector<Address> ordered_addresses(const Found& found, std::optional<std::uint32_t> own_v4) {
  std::vector<Address> addrs = found.addrs;
  const auto on_wifi = [&](const Address& address) {
    const auto ip = ip_of(address);
    return ip && std::ranges::find(found.wifi, *ip) != found.wifi.end();
  };
  std::ranges::stable_sort(addrs, [&](const Address& a, const Address& b) {
    const bool wifi_a = on_wifi(a);
    const bool wifi_b = on_wifi(b);
    // Being on the Wi-Fi list outweighs the prefix: an address off that list goes first even if it
    // shares fewer bits. The stable sort leaves ties in the order found.
    if (wifi_a != wifi_b) return !wifi_a;
    return common_prefix(a, own_v4) > common_prefix(b, own_v4);
  });
  return addrs;
}

}  // namespace

std::vector<Address> order_targets(const std::vector<Found>& found, const std::optional<show_link::crypto::Key>& pinned,
                                   std::optional<std::uint32_t> own_v4, const std::vector<Address>& remembered) {
  const std::string pinned_id = pinned ? show_link::peer::key_id(*pinned) : std::string();
  // Pointers into found, which outlives them. Two passes put the pinned machine in front and keep
  // the order within each group.
  std::vector<const Found*> in_order;
  for (const auto& f : found)
    if (pinned && f.id == pinned_id) in_order.push_back(&f);
  for (const auto& f : found)
    if (!pinned || f.id != pinned_id) in_order.push_back(&f);

  std::vector<Address> list{Address::loopback(kStagePort)};
  const auto add = [&](const Address& address) {
    // A repeated address keeps its first, better place.
    if (std::ranges::find(list, address) == list.end()) list.push_back(address);
  };
  for (const Found* f : in_order)
    for (const auto& address : ordered_addresses(*f, own_v4)) add(address);
  for (const auto& address : remembered) add(address);
  return list;
}

std::optional<std::uint32_t> own_ipv4() {
  base::OwnedFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  // A documentation address (TEST-NET-1): connecting a UDP socket only picks
  // the route and the source address; nothing is sent.
  sockaddr_in outside{};
  outside.sin_family = AF_INET;
  outside.sin_port = htons(9);
  inet_pton(AF_INET, "192.0.2.1", &outside.sin_addr);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&outside), sizeof outside) != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
  // A wildcard address means that no source address was picked.
  if (local.sin_addr.s_addr == htonl(INADDR_ANY)) return std::nullopt;
  // In host byte order, as common_prefix compares it.
  return ntohl(local.sin_addr.s_addr);
}

std::function<std::vector<Address>()> make_targets(std::optional<std::filesystem::path> remembered_file,
                                                   std::shared_ptr<FinderSlot> finder,
                                                   std::shared_ptr<StageKeySlot> stage_key) {
  return [remembered_file = std::move(remembered_file), finder = std::move(finder), stage_key = std::move(stage_key)] {
    std::vector<Found> found;
    {
      // Held only while copying; the two slots are locked one after the other, not together, so no
      // lock order arises between them.
      std::lock_guard lock(finder->mutex);
      if (finder->browser) found = finder->browser->found();
    }
    std::optional<show_link::crypto::Key> pinned;
    {
      std::lock_guard lock(stage_key->mutex);
      pinned = stage_key->key;
    }
    std::vector<Address> from_file;
    // Remembered addresses are looked up by the pinned key, so without a key there are none.
    if (remembered_file && pinned) from_file = remembered(*remembered_file, *pinned);
    return order_targets(found, pinned, own_ipv4(), from_file);
  };
}

}  // namespace stagelink
