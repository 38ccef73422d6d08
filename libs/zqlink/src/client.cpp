// One receiver's thread: greeting it, then writing the frames it is given.
#include <fmt/format.h>

#include "zqlink/sender.hpp"

namespace zqlink::sender {
namespace {

std::expected<void, std::string> write(show_link::net::Socket& connection, std::span<const std::uint8_t> bytes) {
  if (auto wrote = show_link::net::write_all(connection, bytes); !wrote) return std::unexpected(wrote.error().message());
  return {};
}

// Closes the channel when the receiver ends, so that `send` drops it.
struct ChannelCloser {
  std::shared_ptr<FrameChannel> channel;
  ~ChannelCloser() { channel->close(); }
};

}  // namespace

std::expected<void, std::string> serve_client(show_link::net::Socket& connection, ClientList& clients) {
  // Options that fail leave the connection as it is: it still works.
  (void)connection.set_no_delay(true);
  (void)connection.set_read_timeout(clients.io_timeout);
  (void)connection.set_write_timeout(clients.io_timeout);

  const auto hello = protocol::read_client_hello(connection);
  if (!hello) return std::unexpected(std::string("read client hello"));
  const bool accepted = hello->version == protocol::kVersion;
  if (auto replied = write(connection, protocol::hello_reply(accepted)); !replied) return replied;
  if (!accepted) return std::unexpected(fmt::format("unsupported client version {}", hello->version));

  const ChannelCloser closer{std::make_shared<FrameChannel>(1)};
  {
    std::lock_guard lock(clients.mutex);
    if (clients.closed) return {};
    clients.senders.push_back(closer.channel);
  }
  while (const auto frame = closer.channel->recv()) {
    if (auto wrote = write(connection, protocol::encode_header((*frame)->header)); !wrote) return wrote;
    if (auto wrote = write(connection, (*frame)->bytes); !wrote) return wrote;
  }
  return {};
}

}  // namespace zqlink::sender
