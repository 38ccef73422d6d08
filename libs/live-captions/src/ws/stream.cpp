// The connection's stream and its two halves.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "live_captions/ws/client.hpp"
#include "live_captions/ws/frame.hpp"
#include "random.hpp"

namespace live_captions::ws {
namespace {

// Runs `task` on the connection's strand, so that the reading and the writing
// half never touch the stream from two threads at once.
template <typename T>
asio::awaitable<T> on_strand(Io& io, asio::awaitable<T> task) {
  // An awaitable does nothing until it is awaited, so `task` starts on the strand and the caller
  // resumes on its own executor with the result.
  co_return co_await asio::co_spawn(io.strand(), std::move(task), asio::use_awaitable);
}

// The first byte is the most significant: 0x01 0x00 gives 256. More than eight bytes would shift
// the first ones out.
std::uint64_t big_endian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::uint8_t b : bytes) value = value << 8 | b;
  return value;
}

}  // namespace

Io::Io(Tcp tcp) : strand_(tcp.get_executor()), stream_(std::move(tcp)) {}

// The TLS stream is built from `*context_`, so `context_` has to be initialised before `stream_`.
Io::Io(Tcp tcp, std::shared_ptr<asio::ssl::context> tls)
    : strand_(tcp.get_executor()), context_(std::move(tls)), stream_(std::in_place_type<Tls>, std::move(tcp), *context_) {}

// Completes when the whole span is filled or on an error, which includes a stream that ends
// midway. redirect_error stores the error instead of throwing it.
asio::awaitable<std::error_code> Io::read_exact(std::span<std::uint8_t> bytes) {
  boost::system::error_code error;
  auto token = asio::redirect_error(asio::use_awaitable, error);
  const auto buffer = asio::buffer(bytes.data(), bytes.size());
  if (Tls* secure = tls()) co_await asio::async_read(*secure, buffer, token);
  else co_await asio::async_read(std::get<Tcp>(stream_), buffer, token);
  co_return error;
}

asio::awaitable<std::error_code> Io::write_all(std::span<const std::uint8_t> bytes) {
  boost::system::error_code error;
  auto token = asio::redirect_error(asio::use_awaitable, error);
  const auto buffer = asio::buffer(bytes.data(), bytes.size());
  std::size_t written = 0;
  if (Tls* secure = tls()) written = co_await asio::async_write(*secure, buffer, token);
  else written = co_await asio::async_write(std::get<Tcp>(stream_), buffer, token);
  // A short count without an error is reported as a failure, since the peer would be left with a
  // cut frame.
  if (!error && written != bytes.size()) co_return std::make_error_code(std::errc::io_error);
  co_return error;
}

std::pair<Reader, Writer> split(std::shared_ptr<Io> io) { return {Reader(io), Writer(io)}; }

// Each frame gets a fresh mask. The write reads from `buf_` while this coroutine is suspended, so
// a second send must not start before the first has finished.
asio::awaitable<std::expected<void, WsError>> Writer::send(std::uint8_t opcode, std::span<const std::uint8_t> payload) {
  const auto mask = random_bytes<4>();
  if (!mask) co_return std::unexpected(WsError::protocol(kNoRandomness));
  buf_.clear();
  encode_frame(opcode, payload, *mask, buf_);
  const std::error_code error = co_await on_strand(*io_, io_->write_all(buf_));
  if (error) co_return std::unexpected(WsError::transport(error));
  co_return std::expected<void, WsError>{};
}

// The strand is free while a read waits for bytes, so a send can run in between.
asio::awaitable<std::expected<Message, WsError>> Reader::next() { return on_strand(*io_, read_message()); }

// Reads frames until one completes a message. Control frames are returned at once, even between
// two fragments; `partial_` is a member so that the fragments survive until the next call.
asio::awaitable<std::expected<Message, WsError>> Reader::read_message() {
  for (;;) {
    std::uint8_t head[2];
    if (auto error = co_await io_->read_exact(head)) co_return std::unexpected(WsError::transport(error));
    const bool fin = head[0] & 0x80;
    const std::uint8_t code = head[0] & 0x0F;
    const bool masked = head[1] & 0x80;
    std::uint64_t length = head[1] & 0x7F;
    // 126 announces a two-byte length and 127 an eight-byte one: 126 followed by 0x01 0x00 means
    // 256 bytes.
    if (length >= 126) {
      std::uint8_t extended[8];
      const std::span<std::uint8_t> bytes(extended, length == 126 ? 2 : 8);
      if (auto error = co_await io_->read_exact(bytes)) co_return std::unexpected(WsError::transport(error));
      length = big_endian(bytes);
      // Checked before the payload is allocated, as the length is the peer's word.
      if (length > kMaxMessage) co_return std::unexpected(WsError::too_large());
    }
    std::array<std::uint8_t, 4> key{};
    if (masked) {
      if (auto error = co_await io_->read_exact(key)) co_return std::unexpected(WsError::transport(error));
    }
    std::vector<std::uint8_t> payload(length);
    if (auto error = co_await io_->read_exact(payload)) co_return std::unexpected(WsError::transport(error));
    if (masked)
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= key[i % 4];

    switch (code) {
      case opcode::kText:
      case opcode::kBinary:
        if (partial_) co_return std::unexpected(WsError::protocol(kNewMessageInFragmented));
        if (fin) co_return finish(code == opcode::kText, std::move(payload));
        // The first opcode is kept because continuation frames do not say whether the message is
        // text or binary.
        partial_.emplace(code, std::move(payload));
        break;
      case opcode::kContinuation: {
        if (!partial_) co_return std::unexpected(WsError::protocol(kContinuationWithoutStart));
        auto& [first, data] = *partial_;
        // Each fragment may be within the limit while their sum is not.
        if (data.size() + payload.size() > kMaxMessage) {
          partial_.reset();
          co_return std::unexpected(WsError::too_large());
        }
        data.insert(data.end(), payload.begin(), payload.end());
        if (fin) {
          // `first` and `data` refer into `partial_`, so the message is built before the reset.
          auto message = finish(first == opcode::kText, std::move(data));
          partial_.reset();
          co_return message;
        }
        break;
      }
      case opcode::kClose:
        // The code is big-endian: 0x03 0xE8 gives 1000. Any reason text after it is dropped.
        if (payload.size() >= 2) co_return Close{static_cast<std::uint16_t>(payload[0] << 8 | payload[1])};
        co_return Close{};
      // No pong is sent from here; the caller gets the payload.
      case opcode::kPing: co_return Ping{std::move(payload)};
      case opcode::kPong: co_return Pong{std::move(payload)};
      default: co_return std::unexpected(WsError::protocol(kUnknownOpcode));
    }
  }
}

}  // namespace live_captions::ws
