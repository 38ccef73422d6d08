#pragma once
// The captions client: one live-captions run, from start until it is stopped,
// its audio source ends or a service ends it for good. It fetches a
// short-lived key, streams the audio to the speech service in sessions,
// reconnects after a growing pause, and publishes two watched values: the
// assembled captions and the run's status.
//
// The run is one task on the asynchronous runtime (on a strand of the
// executor it is given), plus one reader task per session.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/watch.hpp"
#include "live_captions/assembly.hpp"
#include "live_captions/key_provider.hpp"
#include "live_captions/soniox.hpp"

namespace live_captions {

namespace replay {
struct Message {
  std::string text;
  std::uint64_t at_ms = 0;  // wall clock
  friend bool operator==(const Message&, const Message&) = default;
};
struct SessionMarker {
  std::uint64_t at_ms = 0;     // wall clock
  std::uint64_t audio_ms = 0;  // audio read from the source before the session
  friend bool operator==(const SessionMarker&, const SessionMarker&) = default;
};
using Event = std::variant<Message, SessionMarker>;
}  // namespace replay

struct Config {
  // When set, every received text and a marker at each session start are
  // copied here (a full channel drops them). The application never sets it.
  std::shared_ptr<base::Channel<replay::Event>> replay;
  std::string endpoint;  // the speech service's wss address
  soniox::Options options;
  std::chrono::milliseconds tick{20};        // period of the audio pump
  std::chrono::milliseconds retry_base{500};  // first pause before reconnecting
  std::chrono::milliseconds retry_max{30'000};  // longest pause before reconnecting
  // Monotonic time for the ticks, keep-alives, deadlines and back-off; wall
  // time for keys and caption stamps.
  std::shared_ptr<base::Clock> clock = base::system_clock();

  // The built-in endpoint and the values above.
  static Config default_config();
};

enum class EndKind : std::uint8_t {
  Stopped,       // stop requested or the handle dropped
  NotEnabled,    // the account does not have live captions
  SignedOut,     // the device token was refused
  ServiceError,  // the speech service's error `code`
};
struct EndReason {
  EndKind kind = EndKind::Stopped;
  std::uint16_t code = 0;  // ServiceError only
  friend bool operator==(const EndReason&, const EndReason&) = default;
};

enum class StatusKind : std::uint8_t { Connecting, Live, Retrying, SourceEnded, Ended };
// The run's state as published. SourceEnded and Ended are final.
struct Status {
  StatusKind kind = StatusKind::Connecting;
  std::uint64_t in_ms = 0;  // Retrying: the pause before the next attempt
  EndReason reason;         // Ended

  static Status connecting() { return {StatusKind::Connecting, 0, {}}; }
  static Status live() { return {StatusKind::Live, 0, {}}; }
  static Status retrying(std::uint64_t in_ms) { return {StatusKind::Retrying, in_ms, {}}; }
  static Status source_ended() { return {StatusKind::SourceEnded, 0, {}}; }
  static Status ended(EndReason reason) { return {StatusKind::Ended, 0, reason}; }
  bool is_final() const { return kind == StatusKind::SourceEnded || kind == StatusKind::Ended; }
  friend bool operator==(const Status&, const Status&) = default;
};

// The audio input. Called on the asynchronous runtime every tick: it must not block.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // In Hz; may be 0 (the client then divides by 1).
  virtual std::uint32_t sample_rate() const = 0;
  // Appends every mono sample captured since the last call; false once the
  // source has ended and will deliver nothing more.
  virtual bool read(std::vector<float>& samples) = 0;
};

// The handle of a running run. Dropping it without `shutdown` counts as a stop
// request; the run then ends at its next stop check.
class Captions {
 public:
  Captions(base::WatchReceiver<CaptionState> captions, base::WatchReceiver<Status> status,
           base::WatchSender<bool> stop, base::WatchReceiver<bool> finished);

  base::WatchReceiver<CaptionState> captions;  // starts with the empty state
  base::WatchReceiver<Status> status;          // starts at Connecting

  // Asks the run to stop and waits until its task has finished.
  boost::asio::awaitable<void> shutdown() &&;

 private:
  std::optional<base::WatchSender<bool>> stop_;
  base::WatchReceiver<bool> finished_;  // true (or closed) once the run task is gone
};

namespace client {

// Starts a run on a strand of `executor`. Does no input or output itself.
Captions spawn(boost::asio::any_io_executor executor, Config config, std::unique_ptr<AudioSource> source,
               std::shared_ptr<KeyProvider> keys);

}  // namespace client
}  // namespace live_captions
