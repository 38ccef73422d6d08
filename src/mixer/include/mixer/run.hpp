#pragma once
// The mixer engine: one thread, "mixer-mix", that every 5 ms makes the audio
// due on an absolute 48 kHz clock and writes it into the virtual-microphone
// ring file. The first phone microphone packet starts it (`push_phone_pcm`),
// and it stops by itself once the phone has been quiet for the idle limit.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "mixer/fader.hpp"
#include "mixer/people.hpp"
#include "mixer/ring.hpp"
#include "vmic/attach.hpp"
#include "vmic/ring.hpp"

namespace shell {
class App;
}

namespace mixer::run {

using mixer::Fader;
using mixer::Faders;
using Ducking = mixer::duck::Ducking;

// Shared by the mix thread and the control operations, without a lock.
struct Live {
  struct FaderCell {
    std::atomic<std::uint8_t> level;
    std::atomic<bool> muted{false};
  };

  explicit Live(std::chrono::steady_clock::time_point started) : start(started) {}

  const std::chrono::steady_clock::time_point start;
  // Milliseconds from start to the latest phone packet.
  std::atomic<std::uint64_t> last_packet{0};
  // Float peak levels as bits, raised by the full mix.
  std::array<std::atomic<std::uint32_t>, 7> peaks{};
  std::array<FaderCell, 5> faders{{{60}, {100}, {80}, {100}, {80}}};
  std::atomic<bool> voice_music{true};
  std::atomic<bool> voice_effects{true};
  std::atomic<bool> effects_music{true};
  std::stop_source stop;  // asks the mix thread to end
  std::atomic<bool> ended{false};
};

// The capture side of a full mix, which mixes one 5 ms block into the ring
// per call (mixer/full_mix.hpp). Nothing in this build makes one: the engine
// runs the phone mix.
class FullMix {
 public:
  virtual ~FullMix() = default;
  // `phone`: the engine's phone bus; `live`: its faders, switches and peaks.
  virtual void block(vmic::Ring& ring, people::PhoneBus& phone, Live& live) = 0;
};

// The device choice of a full mix.
struct Plan {
  bool main_mic = false;
  std::size_t extra_mics = 0;
  std::vector<std::string> devices;
};

// Owned by the mix thread.
struct Engine {
  people::PhoneBus phone;
  std::shared_ptr<Live> live;
  std::unique_ptr<FullMix> full_mix;
  // An extra feed mixed over the phone bus, soft-clipped.
  std::optional<ring::Reader> tap;
  std::shared_ptr<base::Clock> clock;
  std::chrono::milliseconds idle_limit;
};

// The body of "mixer-mix": 60 ms of silence into the ring, then every 5 ms
// the frames due, until stop is requested or (phone mix) the last packet is
// older than the idle limit; at the end the data area is silenced and the
// ended flag of `Live` set.
void run(vmic::Ring& ring, Engine& engine);

// How `push_phone_pcm` starts an engine; tests give their own ring folder,
// clock and idle limit.
struct Settings {
  std::function<std::optional<vmic::Ring>()> open_ring = [] { return vmic::open(); };
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // Quiet for longer than this ends the phone mix.
  std::chrono::milliseconds idle_limit{29'999};
};

struct Status {
  std::vector<std::string> devices;
  bool problem = false;
};

// What a running engine leaves with its runner (run.cpp).
struct Running;

// One studio's mixing: the engine that runs (at most one), the settings new
// engines start with, and the people tables they read and fill. Kept with the
// app's state (`runner_of`); the phone lanes, the voice switcher and the mixer
// service are handed it at start-up. Its end stops the engine and joins it.
class Runner {
 public:
  Runner();
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  people::Tables& people() { return people_; }
  const people::Tables& people() const { return people_; }

  // Applies to engines started from now on.
  void configure(Settings settings);

  // One level per microphone of a full mix; empty without one.
  std::vector<std::optional<float>> mic_levels();

  // The full mix's devices; nothing without a full mix.
  std::optional<Status> status();

  // Stops a full mix; a phone mix keeps running.
  void stop_on();

  // Hands the settings' faders and ducking switches to the running engine, if
  // any.
  void set_faders(const Faders& faders, const Ducking& ducking);

  // Stops whatever engine runs and joins its thread; at exit, so that nothing
  // mixes while the studio's state goes.
  void shutdown();

  // Takes one decoded phone microphone packet for `lane` (0 the streamer's
  // phone, 1 to 3 guests): interleaved 48 kHz samples with `channels` channels.
  // Records the lane's level, starts the engine when none runs, and queues the
  // packet (as stereo) on the lane; audio that does not fit is dropped. Never
  // fails toward the caller.
  void push_phone_pcm(unsigned lane, std::span<const float> samples, unsigned channels);

 private:
  // Declared first: the engine's thread reads the tables until it is joined.
  people::Tables people_;
  std::mutex mutex_;
  std::unique_ptr<Running> running_;
  Settings settings_;
};
std::shared_ptr<Runner> runner_of(shell::App& app);

}  // namespace mixer::run
