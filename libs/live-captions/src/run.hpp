#pragma once
// The state and steps of one captions run (the run task's own object).
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "live_captions/client.hpp"
#include "live_captions/ws/client.hpp"

namespace live_captions {

// How a session ended.
enum class SessionEndKind : std::uint8_t {
  SourceDone,   // closing because the source ended, and the closing finished
  StopDone,     // closing because of a stop request, and the closing finished
  Reconnect,    // the connection broke or the service ended the stream itself
  KeyRejected,  // the service refused the key (401, 403)
  Fatal,        // the service's error `code` (400, 402) ends the run
};
struct SessionEnd {
  SessionEndKind kind;
  std::uint16_t code = 0;
};

struct Run {
  Run(Config config_in, std::unique_ptr<AudioSource> source_in, std::shared_ptr<KeyProvider> keys_in,
      base::WatchSender<CaptionState> captions_out, base::WatchSender<Status> status, base::WatchReceiver<bool> stop_in)
      : config(std::move(config_in)), source(std::move(source_in)), keys(std::move(keys_in)),
        captions(std::move(captions_out)), status_out(std::move(status)), stop(std::move(stop_in)) {}

  Config config;
  Assembler assembler;
  std::vector<float> samples;    // the pump's read buffer
  std::vector<float> resampled;  // at 16000 Hz
  std::vector<std::uint8_t> pcm;
  std::unique_ptr<AudioSource> source;
  std::shared_ptr<KeyProvider> keys;
  base::WatchSender<CaptionState> captions;
  base::WatchSender<Status> status_out;
  base::WatchReceiver<bool> stop;
  std::uint64_t samples_read = 0;
  std::uint32_t sessions = 0;
  bool source_ended = false;
  std::minstd_rand fairness{std::random_device{}()};

  boost::asio::awaitable<void> run();
  // One session on a connected WebSocket.
  boost::asio::awaitable<SessionEnd> session(std::shared_ptr<ws::Io> io);

  void status(Status status);
  void publish();
  template <typename Text>
  void record(Text text) {
    if (config.replay) config.replay->try_send(replay::Message{text(), config.clock->wall_ms()});
  }
  bool stop_requested();
  // True when the stop value changed (or its sender went) before `pause` passed.
  boost::asio::awaitable<bool> sleep_or_stop(std::chrono::milliseconds pause);
  // Reads the source once and discards what it captured.
  void drain_source();
  // Reads the source once into `samples`.
  void read_source();
};

}  // namespace live_captions
