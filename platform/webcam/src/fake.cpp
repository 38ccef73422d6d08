/*
 * Keeps pretend cameras in one State that the backend and its captures share, guarded by a single
 * mutex. Test calls change a camera and wake the waiting captures, which then look at the camera
 * again. Feeds and breaks are counters: a capture compares them with the values it last saw, so
 * one change reaches each open capture without a list of captures. The shared pointer lets a
 * capture outlive the backend.
 */
#include "webcam/fake.hpp"

#include <algorithm>

namespace webcam {
namespace {

constexpr auto kRepeatEvery = std::chrono::milliseconds(5);

class FakeCapture final : public Capture {
 public:
  FakeCapture(std::shared_ptr<FakeBackend::State> state, std::string id, std::uint64_t breaks)
      : state_(std::move(state)), id_(std::move(id)), breaks_(breaks) {}
  ~FakeCapture() override {
    std::lock_guard lock(state_->mutex);
    --state_->cameras[id_].open_now;
  }

  // Disconnection and breaks are tested before frames, so a failure wins over a frame that is also
  // waiting. The state is examined before the deadline, so a timeout of 0 still delivers a frame
  // that is ready.
  std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame(
      std::chrono::milliseconds timeout) override {
    std::unique_lock lock(state_->mutex);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      Camera& camera = state_->cameras[id_];
      if (!camera.attached) return std::unexpected(std::string("webcam disconnected"));
      // Remembering the count makes the failure happen once. Two breaks between calls also give a
      // single failure, with the later text.
      if (camera.breaks != breaks_) {
        breaks_ = camera.breaks;
        return std::unexpected(camera.break_error);
      }
      const bool due = camera.repeat && std::chrono::steady_clock::now() >= next_repeat_;
      // seen_ starts at 0 and the first feed makes seq 1, so a capture opened after a feed still
      // gets that frame.
      if (camera.frame && (camera.seq != seen_ || due)) {
        seen_ = camera.seq;
        next_repeat_ = std::chrono::steady_clock::now() + kRepeatEvery;
        return std::optional(*camera.frame);
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return std::nullopt;
      // A repeating camera has to wake for its next copy without any notification; others sleep
      // until a change or the deadline. The loop repeats all checks, so a spurious wake-up does no
      // harm.
      state_->changed.wait_until(lock, camera.repeat && camera.frame ? std::min(deadline, next_repeat_) : deadline);
    }
  }

  void recycle(std::vector<std::uint8_t>) override {
    std::lock_guard lock(state_->mutex);
    ++state_->cameras[id_].recycled;
  }

 private:
  using Camera = FakeBackend::Camera;
  std::shared_ptr<FakeBackend::State> state_;
  std::string id_;
  std::uint64_t breaks_;
  std::uint64_t seen_ = 0;
  std::chrono::steady_clock::time_point next_repeat_{};
};

}  // namespace

FakeBackend::FakeBackend() : state_(std::make_shared<State>()) {}

void FakeBackend::attach(Device device) {
  {
    std::lock_guard lock(state_->mutex);
    const std::string id = device.id;
    // Attaching a known id again replaces its device data but keeps its place in the list.
    if (std::find(state_->order.begin(), state_->order.end(), id) == state_->order.end()) state_->order.push_back(id);
    Camera& camera = state_->cameras[id];
    camera.device = std::move(device);
    camera.attached = true;
  }
  state_->changed.notify_all();
}

void FakeBackend::detach(const std::string& id) {
  {
    std::lock_guard lock(state_->mutex);
    // Only the list entry goes. The camera record stays, so its counters and last frame survive,
    // and open captures can still find it.
    std::erase(state_->order, id);
    state_->cameras[id].attached = false;
  }
  state_->changed.notify_all();
}

void FakeBackend::refuse(const std::string& id, std::optional<OpenError> error) {
  std::lock_guard lock(state_->mutex);
  state_->cameras[id].refusal = std::move(error);
}

void FakeBackend::feed(const std::string& id, vcam_core::DecodedFrame frame, bool repeat) {
  {
    std::lock_guard lock(state_->mutex);
    Camera& camera = state_->cameras[id];
    camera.frame = std::move(frame);
    camera.repeat = repeat;
    ++camera.seq;
  }
  state_->changed.notify_all();
}

void FakeBackend::break_captures(const std::string& id, std::string error) {
  {
    std::lock_guard lock(state_->mutex);
    Camera& camera = state_->cameras[id];
    camera.break_error = std::move(error);
    ++camera.breaks;
  }
  state_->changed.notify_all();
}

void FakeBackend::on_open(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(state_->mutex);
  state_->on_open = std::move(hook);
}

int FakeBackend::opens(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  // Uses find so that asking about an unknown id does not create a camera.
  const auto it = state_->cameras.find(id);
  return it == state_->cameras.end() ? 0 : it->second.opens;
}

int FakeBackend::open_now(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->cameras.find(id);
  return it == state_->cameras.end() ? 0 : it->second.open_now;
}

int FakeBackend::recycled(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->cameras.find(id);
  return it == state_->cameras.end() ? 0 : it->second.recycled;
}

std::expected<std::vector<Device>, std::string> FakeBackend::devices() {
  std::lock_guard lock(state_->mutex);
  std::vector<Device> list;
  for (const auto& id : state_->order) list.push_back(state_->cameras.at(id).device);
  return list;
}

std::expected<std::unique_ptr<Capture>, OpenError> FakeBackend::open(const std::string& id) {
  std::function<void(const std::string&)> hook;
  std::unique_ptr<Capture> capture;
  {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->cameras.find(id);
    if (it == state_->cameras.end() || !it->second.attached)
      return std::unexpected(OpenError{Fault::NotConnected, "no webcam found"});
    Camera& camera = it->second;
    if (camera.refusal) return std::unexpected(*camera.refusal);
    ++camera.opens;
    ++camera.open_now;
    // The capture starts from the current break count, so breaks made before this open do not fail
    // it.
    capture = std::make_unique<FakeCapture>(state_, id, camera.breaks);
    hook = state_->on_open;
  }
  // Runs after the lock is released, because a hook that calls feed or another backend method
  // would otherwise deadlock on the mutex.
  if (hook) hook(id);
  return capture;
}

}  // namespace webcam
