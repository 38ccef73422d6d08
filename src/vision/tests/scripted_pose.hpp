#pragma once
// A pose body for tests: answers every picture with the keypoints it is told,
// passing the picture's fit and time stamp through, and counts the pictures.
#include <atomic>
#include <memory>
#include <mutex>

#include "vision/pose/pose_worker.hpp"

namespace vision::testing {

class ScriptedPose {
 public:
  void answer(const tinynet::nets::movenet::Keypoints& keypoints) {
    std::lock_guard lock(state_->mutex);
    state_->keypoints = keypoints;
  }
  int pictures() const { return state_->pictures; }

  vision::pose::PoseWorker::SetUp set_up() const {
    return [state = state_] {
      return vision::pose::PoseWorker::Body([state](vision::pose::PoseInput input) {
        std::lock_guard lock(state->mutex);
        ++state->pictures;
        return vision::pose::PoseResult{state->keypoints, input.fit, input.time};
      });
    };
  }

 private:
  struct State {
    std::mutex mutex;
    tinynet::nets::movenet::Keypoints keypoints{};
    std::atomic<int> pictures = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vision::testing
