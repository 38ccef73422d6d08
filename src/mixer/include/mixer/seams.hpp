#pragma once
// Where producers outside the mixer find a ring writer of the running full
// mix (stage sound above all). One studio keeps the record with the app's
// state (`seams_of`) and hands it to whoever produces; each test makes its
// own. The record has one lock, held only for the operation.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
