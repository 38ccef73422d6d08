#pragma once
// The "person-pose" worker: its set-up builds the pose net on the worker's own
// thread with a thread count of 1, so every layer runs on that thread; its
// body runs the net on a 192 x 192 letterbox.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vision/person/letterbox.hpp"
#include "vision/worker/worker.hpp"
#include "tinynet/nets/movenet.hpp"

namespace vision::pose {

using Instant = std::chrono::steady_clock::time_point;

struct PoseInput {
  std::vector<std::uint8_t> rgb;  // 192 x 192 x 3
  person::Fit fit;
  Instant time;  // when the picture was offered; comes back with its keypoints
};

struct PoseResult {
  tinynet::nets::movenet::Keypoints keypoints;
  person::Fit fit;
  Instant time;
};

using PoseWorker = worker::Worker<PoseInput, PoseResult>;

// The threads the pose net spreads its larger layers over, the worker's own
// included: one, so the net starts no pool thread and every vision step keeps
// to its own worker's thread. (A split changes no value; the net's pool takes
// any count.)
inline constexpr std::size_t kNetThreads = 1;

// On the weights built into the program; while they are the generated
// placeholders the net counts as not loaded (one line on standard error, no
// results ever).
PoseWorker::SetUp net_set_up();
// On a weights file handed in (tests); the placeholder flag does not apply.
PoseWorker::SetUp net_set_up(std::vector<std::byte> weights);

}  // namespace vision::pose
