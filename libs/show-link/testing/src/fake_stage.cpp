/*
 * Plays the stage end of the link on a loopback socket, answering a studio as a StageScript
 * directs. One background thread accepts connections one after another and takes each through
 * handshake, hello and message loop, noting what arrives in seen_. Other threads queue messages,
 * drop the connection or wait for a condition over those notes. The mutex guards this shared state
 * and the eventfd wakes the thread out of poll, so callers change the state first and write to the
 * eventfd afterwards.
 */
#include "show_link/testing/fake_stage.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "show_link/crypto/x25519.hpp"
#include "show_link/frame/frame.hpp"
#include "show_link/net/socket.hpp"
#include "show_link/noise/session.hpp"

namespace show_link::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHandshakeTimeout = std::chrono::seconds(5);

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Polls the connection and the wake-up descriptor; true when the connection has input.
bool wait_for_input(int connection, int wake, std::optional<Clock::time_point> deadline) {
  pollfd fds[2] = {{connection, POLLIN, 0}, {wake, POLLIN, 0}};
  int timeout_ms = -1;
  if (deadline) {
    // Rounded up, so 0.3 ms left polls for 1 ms instead of spinning with a zero timeout until the
    // deadline. A deadline already past is clamped to 0, because poll takes a negative timeout as
    // no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }
  // A timeout and an interrupted poll both give false; serve then goes round its loop and works
  // out a new deadline.
  if (::poll(fds, 2, timeout_ms) <= 0) return false;
  if (fds[1].revents & POLLIN) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto drained = ::read(wake, &count, sizeof count);
  }
  // Hang-up and error count as input so that the caller's next read finds the end of the
  // connection.
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

FakeStage::FakeStage(StageScript script, std::uint16_t port) : script_(std::move(script)) {
  const auto public_key = crypto::x25519_public(script_.static_secret);
  if (!public_key) throw std::runtime_error("fake stage: bad static key");
  public_key_ = *public_key;
  listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto loopback = net::Address::loopback(port);
  if (!listener_ || ::bind(listener_.get(), loopback.sockaddr_ptr(), loopback.length()) < 0 ||
      ::listen(listener_.get(), 16) < 0)
    throw std::runtime_error("fake stage: cannot listen on loopback");
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  address_ = net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&bound), length);
  // Non-blocking, so draining it with no wake-up pending returns at once. Several writes add up,
  // and one read clears them together.
  wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  // Started last: run needs the listener and the eventfd, and a constructor that throws earlier
  // leaves no thread to join.
  thread_ = std::thread([this] { run(); });
}

FakeStage::~FakeStage() {
  {
    std::lock_guard lock(mutex_);
    stop_.request_stop();
    // Ends a read blocked in serve, which the eventfd cannot interrupt; the write below covers a
    // thread waiting in poll.
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto woken = ::write(wake_.get(), &one, sizeof one);
  thread_.join();
}

// Takes effect from the next connection, since serve copies the script once at its start. The
// public key stays the one derived in the constructor.
void FakeStage::set_script(StageScript script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

void FakeStage::send(msg::Msg message) {
  {
    std::lock_guard lock(mutex_);
    // Messages queued while no connection is up stay here and go out on the next one to finish its
    // handshake, after its hello and after_hello messages.
    outbox_.push_back(std::move(message));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto woken = ::write(wake_.get(), &one, sizeof one);
}

void FakeStage::drop() {
  {
    std::lock_guard lock(mutex_);
    drop_ = true;
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto woken = ::write(wake_.get(), &one, sizeof one);
}

FakeStage::Seen FakeStage::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

// Returns false if the condition still fails at the timeout. The condition runs with the mutex
// held, so it should look at its argument and not call back into this object.
bool FakeStage::wait_until(const std::function<bool(const Seen&)>& condition, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return condition(seen_); });
}

void FakeStage::record(const std::function<void(SeenConnection&)>& change) {
  {
    std::lock_guard lock(mutex_);
    // Connections are served one at a time, so the last entry is the current one; run adds it
    // before calling serve.
    change(seen_.back());
  }
  changed_.notify_all();
}

bool FakeStage::leaving() {
  std::lock_guard lock(mutex_);
  // Reading the drop request clears it, so one drop ends one connection and not the one after it.
  return stop_.stop_requested() || std::exchange(drop_, false);
}

void FakeStage::run() {
  for (;;) {
    // Checked before polling: serving a connection may have drained the wake-up.
    {
      std::lock_guard lock(mutex_);
      if (stop_.stop_requested()) return;
      drop_ = false;  // a drop asked between connections has nothing to end
    }
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    ::poll(fds, 2, -1);
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto drained = ::read(wake_.get(), &count, sizeof count);
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      connection_ = fd;
      seen_.emplace_back();
    }
    changed_.notify_all();
    serve(fd);
    {
      std::lock_guard lock(mutex_);
      connection_ = -1;
    }
    record([](SeenConnection& seen) { seen.ended = true; });
  }
}

void FakeStage::serve(int fd) {
  net::Socket socket(fd);
  StageScript script;
  {
    std::lock_guard lock(mutex_);
    script = script_;
  }
  socket.set_read_timeout(kHandshakeTimeout);
  const auto first = frame::read_frame(socket);
  if (!first || first->empty()) return;
  record([&](SeenConnection& seen) {
    seen.mode = first->front();
    seen.frame_sizes.push_back(first->size());
  });
  if (script.silent_handshake) {
    // Sit on the connection until the studio gives up on it.
    while (!leaving()) {
      if (!wait_for_input(fd, wake_.get(), std::nullopt)) continue;
      std::uint8_t byte = 0;
      if (socket.read_some({&byte, 1}).value_or(0) == 0) return;
    }
    return;
  }

  const std::uint8_t mode = first->front();
  // Without an override the studio's mode byte picks the pattern. An override can answer with a
  // pattern the studio did not ask for.
  const auto pattern = script.answer_pattern.value_or(mode == noise::kModeIK ? noise::Pattern::IK : noise::Pattern::XX);
  auto handshake = noise::HandshakeState::start({.pattern = pattern,
                                                 .role = noise::Role::Responder,
                                                 .static_secret = script.static_secret,
                                                 .remote_static = std::nullopt,
                                                 .prologue = script.prologue.value_or(noise::prologue(mode))});
  // The mode byte is not part of the handshake message, so a frame of n bytes hands over its last
  // n - 1.
  if (!handshake || !handshake->read_message(std::span(*first).subspan(1))) return;
  const auto second = handshake->write_message(script.handshake_payload);
  if (!second || !frame::write_frame(socket, *second)) return;
  // IK is complete after two messages; XX needs a third, which brings the studio's static key.
  if (!handshake->finished()) {
    const auto third = frame::read_frame(socket);
    if (!third) return;
    record([&](SeenConnection& seen) { seen.frame_sizes.push_back(third->size()); });
    if (!handshake->read_message(*third)) return;
  }
  auto transport = handshake->split();
  if (!transport) return;
  record([&](SeenConnection& seen) {
    seen.handshaken = true;
    seen.studio_key = handshake->remote_static();
  });
  socket.set_read_timeout(std::nullopt);

  auto last_sent = Clock::now();
  const auto start = last_sent;
  const auto send = [&](const std::optional<msg::Msg>& message) {
    // No message becomes an empty plaintext, which the receiving code below likewise counts as a
    // keep-alive.
    const std::string text = message ? message->to_json() : std::string();
    const auto sealed = transport->send.encrypt_with_ad({}, bytes_of(text));
    last_sent = Clock::now();
    return sealed && frame::write_frame(socket, *sealed);
  };
  if (script.hello_v && !send(msg::Msg{msg::Hello{*script.hello_v, "stage", "1.0.0", "Test Stage", {}}})) return;
  for (const auto& message : script.after_hello)
    if (!send(message)) return;

  std::vector<std::pair<Clock::time_point, std::uint64_t>> acks;  // due instant, cue sequence number
  for (;;) {
    std::vector<msg::Msg> outgoing;
    {
      std::lock_guard lock(mutex_);
      if (stop_.stop_requested() || std::exchange(drop_, false)) return;
      outgoing.swap(outbox_);
    }
    for (const auto& message : outgoing)
      if (!send(message)) return;

    const auto now = Clock::now();
    for (auto due = acks.begin(); due != acks.end();) {
      if (due->first > now) {
        ++due;
        continue;
      }
      if (!send(msg::Msg{msg::Ack{.seq = due->second, .ok = true}})) return;
      due = acks.erase(due);
    }
    // Each send moves last_sent, so an ack or queued message written just above puts the
    // keep-alive off by a whole interval.
    if (script.keep_alive_every && now - last_sent >= *script.keep_alive_every && !send(std::nullopt)) return;
    if (script.drop_after && now - start >= *script.drop_after) return;

    std::optional<Clock::time_point> deadline;
    // Keeps the earliest instant: an ack due in 30 ms and a keep-alive due in 100 ms make poll
    // wait 30 ms. With nothing scheduled the deadline stays empty and poll waits for input or a
    // wake-up.
    const auto sooner = [&](Clock::time_point at) { deadline = deadline ? std::min(*deadline, at) : at; };
    for (const auto& ack : acks) sooner(ack.first);
    if (script.keep_alive_every) sooner(last_sent + *script.keep_alive_every);
    if (script.drop_after) sooner(start + *script.drop_after);
    if (!wait_for_input(fd, wake_.get(), deadline)) continue;

    const auto payload = frame::read_frame(socket);
    if (!payload) return;
    const auto read_at = Clock::now();
    const auto plaintext = transport->receive.decrypt_with_ad({}, *payload);
    if (!plaintext) return;
    // Two levels: the outer optional is empty for a keep-alive, the inner result is false for text
    // that does not parse. Such text leaves only its frame size in the notes, and the connection
    // goes on.
    auto message = plaintext->empty() ? std::nullopt : std::optional(msg::Msg::from_json(std::span(*plaintext)));
    record([&](SeenConnection& seen) {
      seen.frame_sizes.push_back(payload->size());
      if (!message) seen.keep_alives.push_back(read_at);
      if (message && *message) {
        seen.messages.push_back(**message);
        seen.message_times.push_back(read_at);
      }
    });
    // The ack is scheduled, not slept for, so other traffic continues until it is due.
    if (script.ack_cues_after && message && *message)
      if (const auto* cue = std::get_if<msg::Cue>(&(*message)->body))
        acks.emplace_back(read_at + *script.ack_cues_after, cue->seq);
  }
}

}  // namespace show_link::testing
