#pragma once
// A face detector for tests: answers every picture with the faces it is told
// and counts the pictures it saw.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "vision/follow/follower.hpp"

namespace vision::testing {

class ScriptedDetector {
 public:
  void answer(std::vector<vision::face::Face> faces) {
    std::lock_guard lock(state_->mutex);
    state_->faces = std::move(faces);
  }
  int pictures() const { return state_->pictures; }

  vision::follow::FaceWorker::SetUp set_up() const {
    return [state = state_] {
      return vision::follow::FaceWorker::Body([state](vision::face::Gray) {
        std::lock_guard lock(state->mutex);
        ++state->pictures;
        return state->faces;
      });
    };
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<vision::face::Face> faces;
    std::atomic<int> pictures = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vision::testing
