/*
 * Keeps one UDP socket per accepted IPv4 interface address and moves packets through these
 * sockets. A caller refreshes the links, waits on them together with its wake-up descriptor, and
 * reads the ones reported until nothing is left. Addresses stay in network byte order here; only
 * the accept predicate gets them in host order.
 */
#include "link_socket.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mdns {
namespace {

// Reads errno, so it must run straight after the failed call, before another call can overwrite
// it.
std::string system_error(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

std::vector<InterfaceAddress> multicast_interfaces() {
  std::vector<InterfaceAddress> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An entry may have no address at all, so the null test must come before the family is read.
    // An interface with two IPv4 addresses gives two entries.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_MULTICAST)) continue;
    out.push_back({.name = entry->ifa_name,
                   .index = if_nametoindex(entry->ifa_name),
                   .address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr,
                   .point_to_point = (entry->ifa_flags & IFF_POINTOPOINT) != 0});
  }
  freeifaddrs(list);
  return out;
}

// Erases first and appends afterwards, so the positions it returns stay right until `links` is
// changed again.
std::vector<std::size_t> refresh_links(std::vector<Link>& links, const InterfacePredicate& accept) {
  std::vector<InterfaceAddress> wanted;
  for (auto& address : multicast_interfaces())
    if (accept(address.name, ntohl(address.address), address.point_to_point)) wanted.push_back(address);
  // Equality covers name, index, address and the point-to-point flag: an interface that returns
  // with a new index loses its old socket and gets a new one.
  std::erase_if(links, [&](const Link& link) { return std::ranges::find(wanted, link.where) == wanted.end(); });
  std::vector<std::size_t> opened;
  for (const auto& address : wanted) {
    if (std::ranges::any_of(links, [&](const Link& link) { return link.where == address; })) continue;
    auto fd = open_link_socket(address);
    if (!fd) continue;
    opened.push_back(links.size());
    links.push_back({address, std::move(*fd)});
  }
  return opened;
}

void wait_links(int wake, const std::vector<Link>& links, std::chrono::steady_clock::time_point until,
                const std::function<void(const Link&)>& readable) {
  // Rounded up: with 0.4 ms left, a timeout of 0 would make the caller spin until the moment has
  // passed, while 1 sleeps through it. A moment already past gives a negative count, which the
  // clamp below turns into 0.
  const auto timeout =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
  // The wake-up descriptor takes slot 0, so slot i belongs to links[i - 1]. `readable` must
  // therefore leave `links` unchanged.
  std::vector<pollfd> fds{{wake, POLLIN, 0}};
  for (const auto& link : links) fds.push_back({link.fd.get(), POLLIN, 0});
  // A timeout and a failed or interrupted poll both return without a call to `readable`; the
  // caller's loop works out its next wait anew.
  if (poll(fds.data(), fds.size(), static_cast<int>(std::clamp<std::int64_t>(timeout, 0, 60'000))) <= 0) return;
  for (std::size_t i = 1; i < fds.size(); ++i)
    if (fds[i].revents & POLLIN) readable(links[i - 1]);
}

std::expected<base::OwnedFd, std::string> open_link_socket(const InterfaceAddress& link) {
  // Non-blocking, so that a reader can empty the socket and then get an error instead of hanging.
  base::OwnedFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(system_error("socket"));
  const int on = 1;
  const int off = 0;
  const int ttl = 255;
  // Has to come before bind, which would otherwise fail while another socket holds the port.
  if (setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(fd.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
    return std::unexpected(system_error("address reuse"));
  // Only the groups this socket joined, on the interface it joined them on:
  // the other sockets' interfaces are theirs.
  if (setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) != 0 ||
      setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
    return std::unexpected(system_error("receive options"));
  // Bound to the wildcard address because a socket bound to the interface's own address would not
  // get packets sent to the group.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(kPort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
    return std::unexpected(system_error("bind"));
  ip_mreqn join{};
  join.imr_multiaddr.s_addr = htonl(kGroup);
  join.imr_address.s_addr = link.address;
  join.imr_ifindex = static_cast<int>(link.index);
  if (setsockopt(fd.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0)
    return std::unexpected(system_error("join 224.0.0.251"));
  // Joining a group only governs what is received; the outgoing interface is a separate setting,
  // without which the routing table would choose it.
  ip_mreqn out_via{};
  out_via.imr_address.s_addr = link.address;
  out_via.imr_ifindex = static_cast<int>(link.index);
  if (setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_IF, &out_via, sizeof out_via) != 0 ||
      setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
    return std::unexpected(system_error("multicast interface"));
  return fd;
}

void send_to_group(int fd, std::span<const std::uint8_t> packet) { send_to(fd, packet, htonl(kGroup), kPort); }

void send_to(int fd, std::span<const std::uint8_t> packet, std::uint32_t address, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  // The address is already in network byte order and is copied as it is; only the port is
  // converted.
  to.sin_addr.s_addr = address;
  // A lost packet is sent again on the next query or announcement; errors are not kept.
  (void)sendto(fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::optional<Received> receive(int fd) {
  Received received;
  received.bytes.resize(9000);  // the largest mDNS packet (RFC 6762 17)
  iovec io{received.bytes.data(), received.bytes.size()};
  // Aligned for cmsghdr because the CMSG macros read headers in place; there is room for one
  // in_pktinfo.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  sockaddr_in source{};
  msghdr message{};
  message.msg_name = &source;
  message.msg_namelen = sizeof source;
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t length = recvmsg(fd, &message, 0);
  // Any failure gives none and ends the caller's read loop. A cut packet gives an empty value
  // instead, so the packets queued behind it are still read.
  if (length < 0) return std::nullopt;
  // A cut packet is dropped whole, like any other malformed one.
  if (message.msg_flags & MSG_TRUNC) return Received{};
  received.bytes.resize(static_cast<std::size_t>(length));
  received.source_address = source.sin_addr.s_addr;
  received.source_port = ntohs(source.sin_port);
  // Without this control message the index stays 0, which no interface has, so a comparison with a
  // link's index fails.
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
      received.interface_index = static_cast<unsigned>(reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c))->ipi_ifindex);
  }
  return received;
}

}  // namespace mdns
