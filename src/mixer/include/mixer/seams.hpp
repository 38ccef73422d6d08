#pragma once
// Where producers outside the mixer find a ring writer of the running full
// mix (stage sound above all), and the chosen chat output device. One studio
// keeps each record with the app's state (`seams_of`, `chat_out_of`) and hands
// it to whoever produces or records; each test makes its own. Each record has
// one lock, held only for the operation.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "mixer/ring.hpp"

namespace shell {
class App;
}

namespace mixer::seams {

struct Seams {
  std::mutex mutex;
  std::optional<ring::Writer> first_input;
  std::optional<ring::Writer> stage;
  std::uint64_t detach_count = 0;
  std::optional<std::pair<ring::Writer, std::shared_ptr<std::atomic<bool>>>> flagged_input;
};

// The studio's record, made empty on first use.
std::shared_ptr<Seams> seams_of(shell::App& app);

// Queues 48 kHz stereo stage sound for the full mix (an odd last sample is
// dropped); false when no full mix takes stage sound or it has no room.
bool push_stage(Seams& seams, std::span<const float> samples);

// Empties the slots when a full mix stops.
void detach(Seams& seams);

}  // namespace mixer::seams

namespace mixer {

struct ChatOut {
  std::mutex mutex;
  std::optional<std::string> device_id;
};
std::shared_ptr<ChatOut> chat_out_of(shell::App& app);

// Records the chat output device's id (or none).
void note_chat_out(ChatOut& chat_out, std::optional<std::string_view> device_id);

}  // namespace mixer
