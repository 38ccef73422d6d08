#pragma once
// A backend of pretend webcams for tests: cameras come and go, refuse to open,
// deliver the frames a test feeds them, and fail on request.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "webcam/backend.hpp"

namespace webcam {

class FakeBackend final : public Backend {
 public:
  FakeBackend();

  void attach(Device device);
  // Removes the camera; its open captures fail with "webcam disconnected".
  void detach(const std::string& id);
  // Every later open of `id` fails with `error` (nothing: opens again).
  void refuse(const std::string& id, std::optional<OpenError> error);
  // The camera's newest frame, handed once to each open capture. With
  // `repeat`, open captures get a copy every few milliseconds, as a running
  // camera does.
  void feed(const std::string& id, vcam_core::DecodedFrame frame, bool repeat = false);
  // The open captures of `id` fail once with `error`.
  void break_captures(const std::string& id, std::string error);
  // Called with the id on every open that succeeds, before it returns.
  void on_open(std::function<void(const std::string&)> hook);

  int opens(const std::string& id) const;       // successful opens so far
  int open_now(const std::string& id) const;    // captures not yet dropped
  int recycled(const std::string& id) const;    // buffers given back

  std::expected<std::vector<Device>, std::string> devices() override;
  std::expected<std::unique_ptr<Capture>, OpenError> open(const std::string& id) override;

  struct Camera {
    Device device;
    bool attached = true;
    std::optional<OpenError> refusal;
    std::optional<vcam_core::DecodedFrame> frame;
    bool repeat = false;
    std::uint64_t seq = 0;
    std::uint64_t breaks = 0;
    std::string break_error;
    int opens = 0;
    int open_now = 0;
    int recycled = 0;
  };
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> order;
    std::map<std::string, Camera> cameras;
    std::function<void(const std::string&)> on_open;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace webcam
