/*
 * Runs a TLS WebSocket server on loopback with blocking calls: one thread accepts, and each
 * connection gets a thread that handshakes, reads the upgrade request, then refuses it or runs a
 * script. Queued scripts and refusals go in from the test's thread; frames, authorizations and the
 * count of closed connections come out. One mutex guards this shared state, and a condition
 * variable wakes the waiting test when the results change. Destruction stops the accept loop first
 * and then joins the connection threads.
 */
#include "live_captions/testing/fake_speech.hpp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>

namespace live_captions::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

struct Connection::Stream : beast::websocket::stream<asio::ssl::stream<tcp::socket>> {
  using stream::stream;
};

struct FakeSpeech::Impl {
  // Port 0 lets the system choose a free port, which `url()` reads back. The thread starts last,
  // when the certificate and all members are ready for the first connection.
  Impl(FakeSpeech& owner, const TestCa& ca) : owner(owner), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}) {
    const auto issued = ca.issue("DNS:localhost");
    tls.use_certificate_chain(asio::buffer(issued.certificate_pem));
    tls.use_private_key(asio::buffer(issued.key_pem), asio::ssl::context::pem);
    acceptorThread = std::thread([this] { accept_loop(); });
  }

  // Ends the accept loop and every connection; their threads record frames
  // through the service until they have ended.
  void stop_all() {
    boost::system::error_code ignored;
    {
      std::lock_guard lock(mutex);
      // Stop and shutdown share one lock with the registration in `serve`: a connection is either
      // in `open` and shut down here, or sees the stop when it tries to register. The shutdown
      // wakes a blocked read but leaves the socket to its own thread.
      stop.request_stop();
      for (auto* socket : open) socket->shutdown(tcp::socket::shutdown_both, ignored);
    }
    // A connection of our own wakes the blocked accept, which then sees the stop.
    tcp::socket waker(io);
    waker.connect(acceptor.local_endpoint(), ignored);
    // The accept thread is the one that appends to `connections`, so once it is joined the vector
    // can be walked without the lock. Holding the mutex during the joins would deadlock, as ending
    // connections take it.
    acceptorThread.join();
    acceptor.close(ignored);
    for (auto& thread : connections) thread.join();
  }

  void accept_loop() {
    for (;;) {
      tcp::socket socket(io);
      boost::system::error_code error;
      acceptor.accept(socket, error);
      // Locked after the accept, which may block for long; `stop_all` needs the mutex meanwhile.
      std::lock_guard lock(mutex);
      if (error) return;
      if (stop.stop_requested()) return;
      const int index = static_cast<int>(connections.size());
      connections.emplace_back([this, index, socket = std::move(socket)]() mutable { serve(index, std::move(socket)); });
    }
  }

  // `open` points to a socket inside `ws`, so the entry has to be erased before this function
  // returns and destroys it.
  void serve(int index, tcp::socket socket) {
    Connection::Stream ws(std::move(socket), tls);
    tcp::socket& raw = beast::get_lowest_layer(ws);
    {
      std::lock_guard lock(mutex);
      if (stop.stop_requested()) return;
      open.push_back(&raw);
    }
    // Beast's throwing calls end up here when the connection breaks; an exception that left the
    // thread would terminate the process.
    try {
      talk(index, ws);
    } catch (const std::exception&) {
      // The client went away; what it sent is recorded.
    }
    boost::system::error_code ignored;
    raw.close(ignored);
    std::lock_guard lock(mutex);
    std::erase(open, &raw);
    ++closed;
    changed.notify_all();
  }

  // The upgrade request is read by hand, so that its authorization can be recorded and the upgrade
  // refused before Beast accepts it.
  void talk(int index, Connection::Stream& ws) {
    ws.next_layer().handshake(asio::ssl::stream_base::server);
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::http::read(ws.next_layer(), buffer, request);
    std::optional<unsigned> refusal;
    Script script;
    {
      std::lock_guard lock(mutex);
      // One entry per upgrade request, refused ones included, and empty when the header is absent;
      // `connections()` counts these entries.
      authorizations.push_back(std::string(request[beast::http::field::authorization]));
      // A refusal goes before a script and leaves it queued for the next connection.
      if (!refusals.empty()) {
        refusal = refusals.front();
        refusals.pop_front();
      } else if (!scripts.empty()) {
        script = std::move(scripts.front());
        scripts.pop_front();
      }
      changed.notify_all();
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
      if (kind == beast::websocket::frame_type::pong) owner.record({index, ws::opcode::kPong, std::string(payload)});
      if (kind == beast::websocket::frame_type::close) {
        // Stored as on the wire: 1000 becomes the bytes 0x03 and 0xE8.
        const auto code = ws.reason().code;
        owner.record({index, ws::opcode::kClose, {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}});
      }
    });
    ws.accept(request);
    Connection connection(owner, index, ws);
    if (script) script(connection);
    // Tested after the script, which may have cleared the flag. An empty text frame marks the end
    // of audio; if the script has already read it, this waits for another one or for the
    // connection's end.
    if (connection.answer_end_of_audio &&
        connection.read_until([](const Frame& frame) { return frame.opcode == ws::opcode::kText && frame.payload.empty(); }))
      connection.send(R"({"tokens":[],"finished":true})");
    // Keeps reading so that late frames are still recorded and the close is answered.
    while (auto frame = connection.read())
      if (frame->opcode == ws::opcode::kClose) break;
  }

  FakeSpeech& owner;
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor;
  std::thread acceptorThread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::thread> connections;
  std::vector<tcp::socket*> open;
  std::stop_source stop;  // asked under the mutex
  std::deque<Script> scripts;
  std::deque<unsigned> refusals;
  std::vector<Frame> frames;
  std::vector<std::string> authorizations;
  int closed = 0;
};

FakeSpeech::FakeSpeech(const TestCa& ca) : impl_(std::make_unique<Impl>(*this, ca)) {}
// The threads use `impl_`, so they are joined before it is freed.
FakeSpeech::~FakeSpeech() { impl_->stop_all(); }

std::string FakeSpeech::url() const {
  // The host must be the name in the certificate issued above, or the client's host check would
  // fail.
  return "wss://localhost:" + std::to_string(impl_->acceptor.local_endpoint().port()) + "/";
}

void FakeSpeech::script(Script script) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts.push_back(std::move(script));
}

void FakeSpeech::refuse_next(unsigned status) {
  std::lock_guard lock(impl_->mutex);
  impl_->refusals.push_back(status);
}

std::vector<Frame> FakeSpeech::frames() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->frames;
}

std::vector<std::string> FakeSpeech::authorizations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->authorizations;
}

int FakeSpeech::connections() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->authorizations.size());
}

int FakeSpeech::closed_connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->closed;
}

// `done` runs with the mutex held and must not call back into this service, or it would deadlock.
// It is tested at once, and a last time when the wait expires.
bool FakeSpeech::wait_frames(const std::function<bool(const std::vector<Frame>&)>& done) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return done(impl_->frames); });
}

bool FakeSpeech::wait_closed(int count) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return impl_->closed >= count; });
}

// Takes the mutex itself, so callers must not hold it.
void FakeSpeech::record(Frame frame) {
  std::lock_guard lock(impl_->mutex);
  impl_->frames.push_back(std::move(frame));
  impl_->changed.notify_all();
}

// Pongs are handled inside this read by the control callback and are not returned. A close comes
// back with an empty payload, its code being in the recorded frame.
std::optional<Frame> Connection::read() {
  beast::flat_buffer buffer;
  boost::system::error_code error;
  stream_.read(buffer, error);
  if (error == beast::websocket::error::closed) return Frame{index_, ws::opcode::kClose, {}};  // recorded on arrival
  if (error) return std::nullopt;
  Frame frame{index_, stream_.got_text() ? ws::opcode::kText : ws::opcode::kBinary,
              beast::buffers_to_string(buffer.data())};
  service_.record(frame);
  return frame;
}

bool Connection::read_until(const std::function<bool(const Frame&)>& matches) {
  while (auto frame = read()) {
    // Tested before the close check, so a script can also wait for the close itself.
    if (matches(*frame)) return true;
    if (frame->opcode == ws::opcode::kClose) return false;
  }
  return false;
}

void Connection::send(const std::string& text) {
  stream_.text(true);
  stream_.write(asio::buffer(text));
}

void Connection::ping(const std::string& payload) { stream_.ping(beast::websocket::ping_data(payload.c_str())); }

// Later reads fail and return none, which also ends the loops in `talk`.
void Connection::drop() {
  boost::system::error_code ignored;
  beast::get_lowest_layer(stream_).close(ignored);
}

}  // namespace live_captions::testing
