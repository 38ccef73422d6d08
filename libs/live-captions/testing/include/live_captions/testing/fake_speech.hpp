#pragma once
// A fake speech service on loopback: a Boost.Beast WebSocket server over wss
// with a certificate from the test's authority. Each connection is served on
// a thread of its own by the next scripted handler; every frame the client
// sends is recorded. Beast and Asio stay in its source file: their server
// templates under the sanitizers cost more to compile than the tests that
// use the fake.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live_captions/ws/frame.hpp"
#include "live_captions/testing/test_ca.hpp"

namespace live_captions::testing {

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
  struct Stream;  // its WebSocket over TLS
  Connection(FakeSpeech& service, int index, Stream& stream) : service_(service), index_(index), stream_(stream) {}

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
  Stream& stream_;
};

using Script = std::function<void(Connection&)>;

class FakeSpeech {
 public:
  explicit FakeSpeech(const TestCa& ca);
  ~FakeSpeech();
  FakeSpeech(const FakeSpeech&) = delete;
  FakeSpeech& operator=(const FakeSpeech&) = delete;

  std::string url() const;

  // The handler of each next connection, in order. Without one a connection
  // is upgraded and read, and its end of audio answered with "finished".
  void script(Script script);
  // Refuses the next upgrade with this HTTP status.
  void refuse_next(unsigned status);

  std::vector<Frame> frames() const;
  std::vector<std::string> authorizations() const;
  int connections() const;
  int closed_connections() const;
  // Waits (at most 20 s) until `done(frames)` holds.
  bool wait_frames(const std::function<bool(const std::vector<Frame>&)>& done) const;
  bool wait_closed(int count) const;

  void record(Frame frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace live_captions::testing
