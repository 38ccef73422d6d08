#pragma once
// The full mix: the streamer's microphones with the phone bus, music, effects,
// chat and stage sound, mixed through the faders with ducking into the
// virtual microphone, plus the chat output, the monitor and a tap. The
// capture side that would open the devices and build these ends is not part
// of this system, so nothing switches the full mix on; its block is complete.
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "mixer/duck.hpp"
#include "mixer/jitter.hpp"
#include "mixer/mix_stream.hpp"
#include "mixer/people.hpp"
#include "mixer/ring.hpp"
#include "mixer/run.hpp"

namespace mixer::run {

// The chat source runs on a clock of its own: its backlog is watched and cut
// back when it keeps growing.
struct ChatDrift {
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  bool flowing = false;
  std::uint64_t delivered = 0;  // samples since the last trim check
  std::uint64_t smallest_backlog = kNone;
};

// Energy sums of the main microphone and extra microphones 1 to 3.
struct Meter {
  std::array<float, 4> energy{};
  std::uint64_t blocks = 0;
};

// The capture ends of a full mix, owned by the engine.
struct OnEnds {
  std::optional<ring::Reader> main_mic;
  std::vector<ring::Reader> extra_mics;  // only the first three are metered and take a gain
  ring::Reader music;
  ring::Reader effects;
  ring::Reader chat;
  ChatDrift chat_drift{};
  ring::Reader stage;
  jitter::Jitter stage_jitter{};
  ring::Writer chat_out;
  ring::Writer tap;
  std::shared_ptr<std::atomic<bool>> tap_on;  // shared with whoever asked for the tap
  std::optional<ring::Writer> monitor{};
  bool stage_to_chat = false;
  Meter meter{};
  duck::State ducking{};
};

// One 5 ms block from the ends into `mixed`, the virtual microphone's block;
// the chat output, monitor and tap are written, the meter and `live`'s peak
// cells updated. Reads the faders and switches from `live` first, the
// microphones' gains from `people`, where it leaves their levels. Allocates
// nothing.
void mix_block(OnEnds& ends, people::PhoneBus& phone, Live& live, people::Tables& people, core::Block mixed);

// The engine's full mix over its capture ends.
class OnEndsMix final : public FullMix {
 public:
  OnEndsMix(OnEnds ends, people::Tables& people) : ends_(std::move(ends)), people_(people) {}
  void block(vmic::Ring& ring, people::PhoneBus& phone, Live& live) override;

 private:
  OnEnds ends_;
  people::Tables& people_;
};

}  // namespace mixer::run
