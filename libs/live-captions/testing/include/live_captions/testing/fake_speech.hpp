#pragma once
// A fake speech service on loopback: a Boost.Beast WebSocket server over wss
// with a certificate from the test's authority. Each connection is served on
// a thread of its own by the next scripted handler; every frame the client
// sends is recorded.
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "live_captions/ws/frame.hpp"
#include "live_captions/testing/test_ca.hpp"

namespace live_captions::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

struct Frame {
  int connection = 0;
  std::uint8_t opcode = 0;  // 1 text, 2 binary, 8 close (payload: the code's two bytes), 10 pong
  std::string payload;
  friend bool operator==(const Frame&, const Frame&) = default;
};

class FakeSpeech;

// One accepted connection, as its script sees it.
class Connection {
 public:
  using Ws = beast::websocket::stream<asio::ssl::stream<tcp::socket>>;
  Connection(FakeSpeech& service, int index, Ws& ws) : service_(service), index_(index), ws_(ws) {}

  // The next data frame or close, recorded; none once the connection is gone.
  std::optional<Frame> read();
  // Reads until a frame `matches`; false when the connection ends first.
  bool read_until(const std::function<bool(const Frame&)>& matches);
  void send(const std::string& text);
  void ping(const std::string& payload);
  // Drops the TCP connection without a closing handshake.
  void drop();

  // After the script: answer the end of audio with "finished" (the default).
  bool answer_end_of_audio = true;

 private:
  FakeSpeech& service_;
  int index_;
  Ws& ws_;
};

using Script = std::function<void(Connection&)>;

class FakeSpeech {
 public:
  explicit FakeSpeech(const live_captions::testing::TestCa& ca) : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    const auto issued = ca.issue("DNS:localhost");
    tls_.use_certificate_chain(asio::buffer(issued.certificate_pem));
    tls_.use_private_key(asio::buffer(issued.key_pem), asio::ssl::context::pem);
    acceptor_thread_ = std::thread([this] { accept_loop(); });
  }
  ~FakeSpeech() {
    boost::system::error_code ignored;
    {
      std::lock_guard lock(mutex_);
      stop_.request_stop();
      for (auto* socket : open_) socket->shutdown(tcp::socket::shutdown_both, ignored);
    }
    // A connection of our own wakes the blocked accept, which then sees the stop.
    tcp::socket waker(io_);
    waker.connect(acceptor_.local_endpoint(), ignored);
    acceptor_thread_.join();
    acceptor_.close(ignored);
    for (auto& thread : connections_) thread.join();
  }

  std::string url() const { return "wss://localhost:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }

  // The handler of each next connection, in order. Without one a connection
  // is upgraded and read, and its end of audio answered with "finished".
  void script(Script script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
  }
  // Refuses the next upgrade with this HTTP status.
  void refuse_next(unsigned status) {
    std::lock_guard lock(mutex_);
    refusals_.push_back(status);
  }

  std::vector<Frame> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::vector<std::string> authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(authorizations_.size());
  }
  int closed_connections() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Waits (at most 20 s) until `done(frames)` holds.
  bool wait_frames(const std::function<bool(const std::vector<Frame>&)>& done) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(frames_); });
  }
  bool wait_closed(int count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return closed_ >= count; });
  }

  void record(Frame frame) {
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
    changed_.notify_all();
  }

 private:
  void accept_loop() {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      std::lock_guard lock(mutex_);
      if (error) return;
      if (stop_.stop_requested()) return;
      const int index = static_cast<int>(connections_.size());
      connections_.emplace_back([this, index, socket = std::move(socket)]() mutable { serve(index, std::move(socket)); });
    }
  }

  void serve(int index, tcp::socket socket) {
    Connection::Ws ws(std::move(socket), tls_);
    tcp::socket& raw = beast::get_lowest_layer(ws);
    {
      std::lock_guard lock(mutex_);
      if (stop_.stop_requested()) return;
      open_.push_back(&raw);
    }
    try {
      talk(index, ws);
    } catch (const std::exception&) {
      // The client went away; what it sent is recorded.
    }
    boost::system::error_code ignored;
    raw.close(ignored);
    std::lock_guard lock(mutex_);
    std::erase(open_, &raw);
    ++closed_;
    changed_.notify_all();
  }

  void talk(int index, Connection::Ws& ws) {
    ws.next_layer().handshake(asio::ssl::stream_base::server);
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::http::read(ws.next_layer(), buffer, request);
    std::optional<unsigned> refusal;
    Script script;
    {
      std::lock_guard lock(mutex_);
      authorizations_.push_back(std::string(request[beast::http::field::authorization]));
      if (!refusals_.empty()) {
        refusal = refusals_.front();
        refusals_.pop_front();
      } else if (!scripts_.empty()) {
        script = std::move(scripts_.front());
        scripts_.pop_front();
      }
      changed_.notify_all();
    }
    if (refusal) {
      beast::http::response<beast::http::string_body> response(static_cast<beast::http::status>(*refusal), 11);
      response.prepare_payload();
      beast::http::write(ws.next_layer(), response);
      return;
    }
    // Control frames are recorded as they arrive: a close is recorded even
    // when the client is gone before Beast could answer it.
    ws.control_callback([this, index, &ws](beast::websocket::frame_type kind, beast::string_view payload) {
      if (kind == beast::websocket::frame_type::pong) record({index, ws::opcode::kPong, std::string(payload)});
      if (kind == beast::websocket::frame_type::close) {
        const auto code = ws.reason().code;
        record({index, ws::opcode::kClose, {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}});
      }
    });
    ws.accept(request);
    Connection connection(*this, index, ws);
    if (script) script(connection);
    if (connection.answer_end_of_audio &&
        connection.read_until([](const Frame& frame) { return frame.opcode == ws::opcode::kText && frame.payload.empty(); }))
      connection.send(R"({"tokens":[],"finished":true})");
    while (auto frame = connection.read())
      if (frame->opcode == ws::opcode::kClose) break;
  }

  asio::io_context io_;
  asio::ssl::context tls_{asio::ssl::context::tls_server};
  tcp::acceptor acceptor_;
  std::thread acceptor_thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::thread> connections_;
  std::vector<tcp::socket*> open_;
  std::stop_source stop_;  // asked under the mutex
  std::deque<Script> scripts_;
  std::deque<unsigned> refusals_;
  std::vector<Frame> frames_;
  std::vector<std::string> authorizations_;
  int closed_ = 0;
};

inline std::optional<Frame> Connection::read() {
  beast::flat_buffer buffer;
  boost::system::error_code error;
  ws_.read(buffer, error);
  if (error == beast::websocket::error::closed) return Frame{index_, ws::opcode::kClose, {}};  // recorded on arrival
  if (error) return std::nullopt;
  Frame frame{index_, ws_.got_text() ? ws::opcode::kText : ws::opcode::kBinary, beast::buffers_to_string(buffer.data())};
  service_.record(frame);
  return frame;
}

inline bool Connection::read_until(const std::function<bool(const Frame&)>& matches) {
  while (auto frame = read()) {
    if (matches(*frame)) return true;
    if (frame->opcode == ws::opcode::kClose) return false;
  }
  return false;
}

inline void Connection::send(const std::string& text) {
  ws_.text(true);
  ws_.write(asio::buffer(text));
}

inline void Connection::ping(const std::string& payload) {
  ws_.ping(beast::websocket::ping_data(payload.c_str()));
}

inline void Connection::drop() {
  boost::system::error_code ignored;
  beast::get_lowest_layer(ws_).close(ignored);
}

}  // namespace live_captions::testing
