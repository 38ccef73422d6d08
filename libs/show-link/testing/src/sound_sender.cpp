/*
 * Builds audio blocks and sealed media datagrams for tests and exchanges them over a real UDP
 * socket. A block from audio_block can be cut and sealed by fragments, and each resulting datagram
 * goes out through SoundSender::send. Building and sending are separate, so a test can reorder,
 * repeat or leave out datagrams in between.
 */
#include "show_link/testing/sound_sender.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace show_link::testing {
namespace {

// Appends the low bytes of value, lowest first: 48000 (0xBB80) in 4 bytes becomes 80 BB 00 00.
void put_le(Bytes& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// An 8-byte header, then 4 bytes for each sample. With 2 channels, 960 samples give a frame count
// of 480 (E0 01) and 3848 bytes in all. The format byte is written as given; the samples are
// stored as 32-bit floats whatever it says.
Bytes audio_block(std::uint32_t rate, std::uint8_t channels, std::span<const float> samples, std::uint8_t format) {
  Bytes out;
  put_le(out, rate, 4);
  out.push_back(channels);
  out.push_back(format);
  // Zero channels would divide by zero, so that block carries a frame count of 0.
  put_le(out, channels == 0 ? 0 : samples.size() / channels, 2);
  for (const float sample : samples) put_le(out, std::bit_cast<std::uint32_t>(sample), 4);
  return out;
}

Bytes sealed(const media::MediaKey& key, const media::Header& header, std::span<const std::uint8_t> plaintext) {
  std::array<std::uint8_t, media::kDatagramMax> buffer{};
  const auto datagram = media::Seal(key).seal(header, plaintext, buffer);
  if (!datagram) throw std::runtime_error(datagram.error());
  return Bytes(datagram->begin(), datagram->end());
}

std::vector<Bytes> fragments(const media::MediaKey& key, std::uint8_t kind, std::uint32_t seq,
                             std::span<const std::uint8_t> message) {
  // Rounds up, so one byte over kFragmentMax makes two fragments, the second of one byte. An empty
  // message still makes one fragment, with no payload.
  const std::size_t count = std::max<std::size_t>(1, (message.size() + media::kFragmentMax - 1) / media::kFragmentMax);
  std::vector<Bytes> out;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t at = index * media::kFragmentMax;
    const auto part = message.subspan(at, std::min(media::kFragmentMax, message.size() - at));
    out.push_back(sealed(key,
                         {.kind = kind,
                          .mark = 0,
                          .seq = seq,
                          .stamp = seq,
                          .index = static_cast<std::uint16_t>(index),
                          .count = static_cast<std::uint16_t>(count)},
                         part));
  }
  return out;
}

SoundSender::SoundSender(const media::MediaKey& key, const net::Address& to, const std::string& from_ip)
    : key_(key), to_(to), socket_(::socket(to.family(), SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  // Port 0 lets the system pick a free port, which local() reports. An IPv6 address needs brackets
  // to keep its colons apart from the port's.
  const auto from = net::Address::parse(to.family() == AF_INET6 ? "[" + from_ip + "]:0" : from_ip + ":0");
  if (!socket_ || !from || ::bind(socket_.get(), from->sockaddr_ptr(), from->length()) != 0)
    throw std::runtime_error("no sound sender socket on " + from_ip);
}

void SoundSender::send(std::span<const std::uint8_t> datagram) const {
  if (::sendto(socket_.get(), datagram.data(), datagram.size(), 0, to_.sockaddr_ptr(), to_.length()) < 0)
    throw std::runtime_error("sound sender: send failed");
}

std::optional<Bytes> SoundSender::receive(std::chrono::milliseconds timeout) const {
  pollfd readable{.fd = socket_.get(), .events = POLLIN, .revents = 0};
  if (::poll(&readable, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  // One byte more than the largest datagram, so an oversized one shows by its length instead of
  // being cut to a valid size.
  Bytes out(media::kDatagramMax + 1);
  const ssize_t got = ::recv(socket_.get(), out.data(), out.size(), 0);
  if (got < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(got));
  return out;
}

// Polls without waiting and leaves the datagram queued for receive.
bool SoundSender::pending() const {
  pollfd readable{.fd = socket_.get(), .events = POLLIN, .revents = 0};
  return ::poll(&readable, 1, 0) > 0;
}

net::Address SoundSender::local() const {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &length);
  return net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&local), length);
}

}  // namespace show_link::testing
