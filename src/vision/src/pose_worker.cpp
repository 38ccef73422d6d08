/*
 * Loads the net on the set-up call, from embedded or given weights, and returns a body that runs
 * it on each input.
 */
#include "vision/pose/pose_worker.hpp"

#include <memory>

#include "net_weights.hpp"
#include "tinynet_weights/embedded.hpp"

namespace vision::pose {
namespace {

using tinynet::nets::movenet::Movenet;

PoseWorker::SetUp set_up_on(nets::Weights weights) {
  return [weights = std::move(weights)]() -> PoseWorker::Body {
    auto net = nets::load("pose", weights, [](std::span<const std::byte> bytes) {
      return Movenet::create(bytes, tinynet::kernels::Isa::detect(), kNetThreads);
    });
    // A net that fails to load gives an empty body.
    if (!net) return {};
    auto shared = std::make_shared<Movenet>(std::move(*net));
    // Fit and time pass through so the keypoints can be mapped back and dated by their picture.
    return [shared](PoseInput& input) { return PoseResult{shared->run(input.rgb), input.fit, input.time}; };
  };
}

}  // namespace

PoseWorker::SetUp net_set_up() { return set_up_on(nets::embedded(&tinynet_weights::movenet)); }

PoseWorker::SetUp net_set_up(std::vector<std::byte> weights) {
  return set_up_on(nets::given(std::move(weights)));
}

}  // namespace vision::pose
